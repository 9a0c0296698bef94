// A desktop without a sound server and without a notification service: each
// missing part is named in a clear message, and nothing crashes.
#include "Platform/Desktop/DBusNotifications.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/PulseMicrophone.h"
#include "Platform/Desktop/PulseSounds.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "TessivarCore/Services/NotificationManager.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace testing_support;
using platform::DesktopError;

// Returns the DesktopError the action threw, or nothing if it finished. Other exceptions are not
// caught here.
template <typename Action> std::optional<DesktopError> errorOf(Action action)
{
    try {
        action();
    } catch (const DesktopError& error) {
        return error;
    }
    return std::nullopt;
}

class WithoutServices : public testing::Test {
protected:
    void SetUp() override
    {
        // A display has to be present, so that only the sound server and the notification service
        // are missing.
        if (!onTestDesktop() || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop run --without sound-server --without notifications";
    }
    LogRecorder log;
};

TEST_F(WithoutServices, TheMicrophoneSaysThereIsNoSoundServer)
{
    platform::PulseMicrophone microphone;
    // Construction lies outside the action: the error is expected from start, not from creating
    // the microphone.
    const auto error = errorOf([&] {
        microphone.start([](platform::MicrophoneFormat) { return platform::Microphone::BlockHandler(); }, nullptr);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DesktopError::Kind::noSoundServer);
    EXPECT_STRNE(error->what(), "");
    // rfind with position 0 tests for a prefix, so the reason after the colon may vary.
    EXPECT_EQ(std::string(error->what()).rfind("No sound server: ", 0), 0u) << error->what();
    // Without a server the permission is undetermined, not denied, since nobody has refused it.
    EXPECT_EQ(platform::PulseMicrophonePermission().recordPermission(), platform::RecordPermission::undetermined);
}

TEST_F(WithoutServices, SoundsFinishSilently)
{
    platform::PulseSounds sounds;
    std::atomic<bool> finished = false;
    // play still returns true and the completion still runs, so a caller waiting for the end of a
    // sound is not left hanging. Only the log tells that nothing was heard.
    EXPECT_TRUE(sounds.play("Glass", [&] { finished = true; }));
    EXPECT_TRUE(spinUntil([&] { return finished.load(); }));
    EXPECT_TRUE(log.contains("No sound server"));
}

TEST_F(WithoutServices, NotificationsAreRefusedWithAReason)
{
    tessivar::NotificationManager manager(std::make_unique<platform::DBusNotifications>());
    // waitFor runs the event loop until the coroutine ends; the missing service must come out as
    // false, not as an exception.
    EXPECT_FALSE(QCoro::waitFor(manager.requestPermissions()));
    EXPECT_TRUE(
        log.contains("[NotificationManager] ❌ Failed to request notification permissions: No notification service"));
    // Sending after the refusal must be harmless: the notification is dropped and the log gives
    // the reason.
    manager.sendNotification("Transcription stopped", "body", "silence-timeout");
    EXPECT_TRUE(
        spinUntil([&] { return log.contains("Cannot send notification - permissions not granted (status: 0)"); }));
}

} // namespace
