// The keychain on the desktop's Secret Service (GNOME Keyring, KWallet and
// others) through libsecret: one item per service and account in the default
// collection. There is no fallback to a file. Every call has a time limit, so
// that a keyring which waits for a password prompt nobody can answer fails
// instead of hanging its worker.
#pragma once

#include <chrono>

#include "Platform/Desktop/Keychain.h"

namespace platform {

class SecretServiceKeychain final : public Keychain {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(10);

    explicit SecretServiceKeychain(std::chrono::milliseconds timeLimit = defaultTimeLimit);

    void store(std::string_view service, std::string_view account, std::string_view secret) override;
    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    Outcome<DesktopError> remove(std::string_view service, std::string_view account) override;

private:
    std::chrono::milliseconds m_timeLimit;
};

} // namespace platform
