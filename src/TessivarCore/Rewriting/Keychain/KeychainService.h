// The keychain store of API keys: one keyring item per provider, under the
// service "com.tessivar.Tessivar" and the account "api-key-" followed by the
// provider's identifier. The keyring is called on the store's own worker, one
// call at a time in the order they came, so the main thread never waits for
// it. The key itself is never printed or logged.
#pragma once

#include <memory>

#include "Platform/Desktop/Keychain.h"
#include "TessivarCore/Rewriting/Keychain/KeychainServiceProtocol.h"
#include "TessivarCore/SerialWorker.h"

namespace tessivar {

class KeychainService final : public KeychainServiceProtocol {
public:
    static constexpr std::string_view serviceName = "com.tessivar.Tessivar";

    explicit KeychainService(std::shared_ptr<platform::Keychain> keychain);

    // The store on the desktop's Secret Service.
    static KeychainService& shared();

    QCoro::Task<bool> saveAPIKey(std::string key, std::string providerId) override;
    QCoro::Task<std::optional<std::string>> getAPIKey(std::string providerId) override;
    QCoro::Task<APIKeyLookup> lookUpAPIKey(std::string providerId) override;
    QCoro::Task<void> deleteAPIKey(std::string providerId) override;
    QCoro::Task<bool> hasAPIKey(std::string providerId) override;

    static std::string account(const std::string& providerId) { return "api-key-" + providerId; }

private:
    std::shared_ptr<platform::Keychain> m_keychain;
    SerialWorker m_worker; // last: its jobs use the keychain
};

} // namespace tessivar
