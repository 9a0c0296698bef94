// Keeps one API key per AI provider in the user's keyring. Every call is
// awaited and none throws: a key that cannot be read is no key, and a save
// says whether the key is stored. A look-up tells the two apart, so that a
// stored key behind a locked keyring is not taken for no key.
#pragma once

#include <optional>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

namespace tessivar {

// What a look-up found: the key, or no key, or a keyring that could not be
// asked (locked, stopped or too slow to answer), with the keyring's reason.
struct APIKeyLookup {
    std::optional<std::string> key;
    std::optional<std::string> keyringProblem;
};

class KeychainServiceProtocol {
public:
    virtual ~KeychainServiceProtocol() = default;

    // True when the key is stored. A failed save keeps the earlier key.
    virtual QCoro::Task<bool> saveAPIKey(std::string key, std::string providerId) = 0;
    virtual QCoro::Task<std::optional<std::string>> getAPIKey(std::string providerId) = 0;
    virtual QCoro::Task<APIKeyLookup> lookUpAPIKey(std::string providerId) = 0;
    virtual QCoro::Task<void> deleteAPIKey(std::string providerId) = 0;
    // True when a key is stored, an empty one included.
    virtual QCoro::Task<bool> hasAPIKey(std::string providerId) = 0;
};

} // namespace tessivar
