// The user's keyring: small secrets kept for this user and this machine under
// a service name and an account, never in a file of ours. Calls block while
// the keyring answers, so they belong on a worker, never the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Keychain {
public:
    virtual ~Keychain() = default;

    // Stores the secret, replacing any earlier one of that service and
    // account in one step: a failure leaves the earlier one as it was.
    // Throws DesktopError(noKeyring) when the keyring cannot be reached,
    // is locked, or does not answer in time.
    virtual void store(std::string_view service, std::string_view account, std::string_view secret) = 0;
    // The secret, or nothing when there is none. Throws as store does, also
    // when the secret is there but locked away.
    virtual std::optional<std::string> read(std::string_view service, std::string_view account) = 0;
    // True when a secret was removed. Throws as store does.
    virtual bool remove(std::string_view service, std::string_view account) = 0;
};

} // namespace platform
