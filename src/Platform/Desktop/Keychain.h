// The user's keyring: small secrets kept for this user and this machine under
// a service name and an account, never in a file of ours. Calls block while
// the keyring answers, so they belong on a worker, never the main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/Outcome.h"
#include "Platform/Desktop/DesktopError.h"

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
    // Succeeds when a secret was removed. Never throws: says noSecret when
    // there was none, and noKeyring for every reason store would throw.
    virtual Outcome<DesktopError> remove(std::string_view service, std::string_view account) = 0;
};

} // namespace platform
