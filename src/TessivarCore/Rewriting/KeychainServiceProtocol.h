// Keeps one API key per AI provider in the user's keyring. Every call is
// awaited and none throws: a key that cannot be read is no key, and a save
// says whether the key is stored.
#pragma once

#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

namespace tessivar {

class KeychainServiceProtocol {
public:
    virtual ~KeychainServiceProtocol() = default;

    // True when the key is stored. A failed save keeps the earlier key.
    virtual QCoro::Task<bool> saveAPIKey(std::string key, std::string providerId) = 0;
    virtual QCoro::Task<std::optional<std::string>> getAPIKey(std::string providerId) = 0;
    virtual QCoro::Task<void> deleteAPIKey(std::string providerId) = 0;
    // True when a key is stored, an empty one included.
    virtual QCoro::Task<bool> hasAPIKey(std::string providerId) = 0;
};

} // namespace tessivar
