// A login item whose status and failures a test sets, counting the calls.
#pragma once

#include "Platform/Base/FileError.h"
#include "Platform/Desktop/LoginItem.h"

namespace testing_support {

// Holds a status in a plain field that registering and unregistering change, unless the test has
// chosen failure, in which case both throw. The fields are public and unguarded, for use from one
// thread.
class FakeLoginItem final : public platform::LoginItem {
public:
    enum class Outcome { succeeds, fails };

    platform::LoginItemStatus status() const override { return currentStatus; }
    void registerItem() override
    {
        // Counted before the change that may throw, so failed attempts count as well.
        ++registrations;
        change(platform::LoginItemStatus::enabled);
    }
    void unregisterItem() override
    {
        ++unregistrations;
        change(platform::LoginItemStatus::notRegistered);
    }

    platform::LoginItemStatus currentStatus = platform::LoginItemStatus::notRegistered;
    Outcome outcome = Outcome::succeeds;
    int registrations = 0;
    int unregistrations = 0;

private:
    void change(platform::LoginItemStatus status)
    {
        // Throwing first leaves currentStatus untouched, and the failure repeats until the test
        // resets outcome.
        if (outcome == Outcome::fails)
            throw platform::FileError(
                platform::FileError::Kind::writeNoPermission, "autostart", "The autostart folder is read-only");
        currentStatus = status;
    }
};

} // namespace testing_support
