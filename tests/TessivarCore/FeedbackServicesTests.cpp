/*
 * Checks asking for and posting notifications, tracking sounds that are still playing, and
 * following the frontmost application, with fakes in place of the desktop. Each test sets the
 * state of a fake, calls the service, then compares what the fake recorded, what the service
 * publishes and what was logged. Results that arrive through the Qt event loop show only after the
 * test has turned it, so those checks come after processEvents or settle.
 */
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using platform::NotificationAuthorization;

class NotificationManagerTest : public testing::Test {
protected:
    // Each turn handles the events that are pending and returns without waiting for more. Several
    // turns let a step that queues another one run through.
    void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    testing_support::LogRecorder log;
    // The manager's unique_ptr owns this object; the raw pointer is kept only to steer and inspect
    // it. It must stay declared above the manager, since members are initialised in order of
    // declaration.
    testing_support::FakeNotifications* notifications = new testing_support::FakeNotifications;
    tessivar::NotificationManager manager { std::unique_ptr<platform::Notifications>(notifications) };
};

TEST_F(NotificationManagerTest, AsksOnlyWhenNothingIsDecided)
{
    const std::tuple<NotificationAuthorization, bool, int> cases[] = {
        { NotificationAuthorization::authorized, true, 0 },
        { NotificationAuthorization::denied, false, 0 },
        { NotificationAuthorization::notDetermined, true, 1 },
    };
    for (const auto& [status, expected, requests] : cases) {
        notifications->status = status;
        // One fake and one manager serve all the rows, so the count has to start again for each.
        notifications->requests = 0;
        EXPECT_EQ(QCoro::waitFor(manager.requestPermissions()), expected);
        EXPECT_EQ(notifications->requests, requests);
    }
}

TEST_F(NotificationManagerTest, PostsOnlyWhileAuthorised)
{
    // Sending does not post while the decision is still open, and the refusal is logged with the
    // status as a number, here 0.
    notifications->status = NotificationAuthorization::notDetermined;
    manager.sendNotification("Transcription stopped", "body", "silence-timeout");
    settle();
    EXPECT_TRUE(notifications->posted.empty());
    EXPECT_TRUE(log.contains("Cannot send notification - permissions not granted (status: 0)"));

    notifications->status = NotificationAuthorization::authorized;
    manager.sendNotification("Transcription stopped", "body", "silence-timeout");
    // Without an identifier of its own, each notification gets a fresh one: 36 characters, which
    // is 32 hex digits and 4 hyphens.
    manager.sendNotification("One", "body");
    manager.sendNotification("Two", "body");
    settle();
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_EQ(notifications->posted.size(), 3u);
    EXPECT_EQ(notifications->posted[0].identifier, "silence-timeout");
    EXPECT_EQ(notifications->posted[1].identifier.size(), 36u) << "a UUID";
    EXPECT_NE(notifications->posted[1].identifier, notifications->posted[2].identifier);
    EXPECT_TRUE(log.contains("[NotificationManager] ✅ Notification sent: Transcription stopped"));
}

TEST(SoundManager, KeepsASoundUntilItHasFinished)
{
    auto* sounds = new testing_support::FakeSounds;
    tessivar::SoundManager manager { std::unique_ptr<platform::Sounds>(sounds) };
    manager.playStartRecording();
    manager.playStartRecording();
    manager.playTranscriptionComplete();
    // The names form a set, so two running "Purr" sounds count as one entry.
    EXPECT_EQ(manager.playingSounds(), (std::set<std::string> { "Glass", "Purr" }));
    // Index 2 is the third sound started, "Glass". Its name stays in the set until the event loop
    // has run.
    sounds->unfinished.at(2)(); // finishes on another thread in life: removal waits for the main thread
    EXPECT_EQ(manager.playingSounds().count("Glass"), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.playingSounds(), std::set<std::string> { "Purr" });
    EXPECT_EQ(sounds->played, (std::vector<std::string> { "Purr", "Purr", "Glass" }));
}

class AppDetectionServiceTest : public testing::Test {
protected:
    // The default process differs from the 42 given to the service, so a row matches by process
    // only when it passes 42 itself.
    static platform::RunningApplication application(
        std::string identifier, std::optional<std::string> name, int process = 100)
    {
        return { std::move(identifier), std::move(name), {}, process };
    }

    testing_support::LogRecorder log;
    std::shared_ptr<testing_support::FakeWorkspace> workspace = std::make_shared<testing_support::FakeWorkspace>();
};

TEST_F(AppDetectionServiceTest, FollowsActivationsAndIgnoresItself)
{
    workspace->front = application("org.xfce.mousepad", "Mousepad");
    tessivar::AppDetectionService service(workspace, "com.tessivar.Tessivar", 42);
    ASSERT_TRUE(service.currentApp.get());
    EXPECT_EQ(service.currentApp.get()->bundleId, "org.xfce.mousepad");

    int changes = 0;
    auto subscription = service.currentApp.subscribe([&](const auto&) { ++changes; });
    // The first row is ignored for its identifier although its process is 100, the second for its
    // process although its identifier differs. Both clear the current application.
    const std::pair<platform::RunningApplication, std::optional<std::string>> cases[] = {
        { application("com.tessivar.Tessivar", "Tessivar"), std::nullopt },
        { application("tessivar", "Tessivar", 42), std::nullopt },
        { application("XTerm", std::nullopt), "XTerm" },
        { application("XTerm", std::nullopt), "XTerm" },
        { application("", "Nameless"), std::nullopt },
    };
    for (const auto& [front, expected] : cases) {
        workspace->activate(front);
        const auto& current = service.currentApp.get();
        EXPECT_EQ(current ? std::optional(current->bundleId) : std::nullopt, expected);
    }
    EXPECT_EQ(service.currentApp.get(), std::nullopt);
    // One call on subscribing plus one for each of the five rows makes 6; the repeated "XTerm"
    // counts too.
    EXPECT_EQ(changes, 6) << "the current value, then every detection, equal or not";
    EXPECT_TRUE(log.contains("[AppDetection] Tessivar is frontmost, ignoring"));
    EXPECT_TRUE(log.contains("[AppDetection] Frontmost app has no bundle identifier"));
    workspace->activate(std::nullopt);
    EXPECT_TRUE(log.contains("[AppDetection] No frontmost application detected"));
}

TEST_F(AppDetectionServiceTest, AnApplicationWithoutANameIsUnknown)
{
    // Set before the service is built, which reads the front application on construction.
    workspace->front = application("XTerm", std::nullopt);
    tessivar::AppDetectionService service(workspace, "com.tessivar.Tessivar", 42);
    EXPECT_EQ(service.currentApp.get()->name, "Unknown App");
}

TEST_F(AppDetectionServiceTest, IconsBecomeSquarePngs)
{
    EXPECT_FALSE(tessivar::AppDetectionService::getIconData({ "XTerm", "XTerm", std::nullopt }));
    QImage wide(64, 32, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const auto png = tessivar::AppDetectionService::getIconData({ "XTerm", "XTerm", wide });
    ASSERT_TRUE(png);
    const QImage decoded = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
    EXPECT_EQ(decoded.size(), QSize(128, 128));
    // The far corner shows that the picture is stretched: 64 by 32 fitted in proportion would
    // cover only 128 by 64 and leave a margin.
    EXPECT_EQ(decoded.pixelColor(127, 127), QColor(Qt::red));
}

} // namespace
