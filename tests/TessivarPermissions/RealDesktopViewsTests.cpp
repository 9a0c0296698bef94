// The onboarding window and the popover on the test desktop's real services
// with the real recognition models (TESSIVAR_REAL_MODELS): the onboarding
// loads the models and reads the real permissions, and the popover, pressed
// with the real pointer, records speech played into the sound server's
// microphone, shows its level, and lists what the recogniser made of it.
// Screenshots go to TESSIVAR_SCREENSHOTS when it is set.
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "Support/DesktopSession.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/RealModels.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarPermissions/CompletionCard.h"
#include "TessivarPermissions/MicrophonePermissionCard.h"
#include "TessivarPermissions/ModelDownloadCard.h"
#include "TessivarPermissions/OnboardingView.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Popover/MenuBarView.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QCoroTask>
#include <QDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

const fs::path speech = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";

// Captures the root window, so whatever else is on the desktop appears in the picture as well. A
// variable that is set but empty counts as unset and nothing is run.
void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
}

// The window is on the screen where the window manager placed it.
bool shownOnScreen(QWidget& view)
{
    // A widget has no window handle until its native window exists, so the handle is tested before
    // it is asked whether it is exposed.
    return spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }, 10s);
}

// The members are built in the order they are declared, and later ones take earlier ones: the app
// state needs the defaults and the login item, the engine needs the app state and the clock, and
// the permission manager needs the trust, the settings and the clock. Keep that order when adding
// one.
class RealDesktopViewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so neither test has to ask again
        // whether the desktop or the models are there.
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        const auto installed = installRealModels();
        if (!installed)
            GTEST_SKIP() << "TESSIVAR_REAL_MODELS names no converted models";
        // No value meant skip; a value is an error text, and only the empty text lets the test go
        // on. A failed installation therefore fails the test instead of skipping it.
        ASSERT_EQ(*installed, "");
        QCoro::waitFor(permissions.checkPermissions());
    }

    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    std::shared_ptr<tessivar::AppState> appState = std::make_shared<tessivar::AppState>(defaults, loginItem);
    tessivar::QtClock& clock = tessivar::QtClock::shared();
    tessivar::EngineCoordinatorViewModel engine { { appState, tessivar::SoundManager::shared(),
                                                      tessivar::NotificationManager::shared(), clock },
        tessivar::EngineCoordinatorViewModel::RecognizerParts::real() };
    platform::X11AccessibilityTrust trust;
    platform::DesktopSettingsLinks settings;
    tessivar::PermissionManager permissions { std::make_shared<platform::PulseMicrophonePermission>(), trust, settings,
        clock };
    platform::QtPasteboard pasteboard;
};

// The pages are visited in the order 0, 1, 2, 3, 5, 4, 5: with the models ready, Next on page 3
// jumps over the download page, while Back from page 5 still stops there.
TEST_F(RealDesktopViewsTest, OnboardingLoadsTheModelsAndReadsThePermissions)
{
    // Declared before the window because the completion callback holds a reference to it.
    bool completed = false;
    tessivar::OnboardingView onboarding(permissions, engine, *appState, [&] { completed = true; },
        { tessivar::NotificationManager::shared(), clock, [] { return std::optional<platform::KeyCombination>(); } });
    onboarding.show();
    ASSERT_TRUE(shownOnScreen(onboarding));
    // Loading real models takes time, hence the limit of two minutes. On failure the engine's own
    // error text is printed, or nothing when it has none.
    ASSERT_TRUE(spinUntil([&] { return onboarding.flow().isModelDownloadComplete(); }, 120s))
        << engine.engineError->value_or("");
    EXPECT_TRUE(engine.isModelsReady.get());

    // Makes the condition that a click waits for. The step is captured by value because the
    // returned lambda is used after the call that received it has ended.
    const auto onPage
        = [&](int step) { return [&onboarding, step] { return onboarding.flow().currentStep() == step; }; };
    ASSERT_TRUE(pointAndClick(*onboarding.nextButton(), onPage(1)));
    EXPECT_TRUE(spinUntil([&] { return onboarding.microphoneCard()->isGranted(); }, 10s))
        << "the sound server's microphone opens";
    screenshot("onboarding-real-microphone");
    // Pages 2 and 3 are left without granting anything, so Next has to work there whatever the
    // desktop answered.
    ASSERT_TRUE(pointAndClick(*onboarding.nextButton(), onPage(2)));
    ASSERT_TRUE(pointAndClick(*onboarding.nextButton(), onPage(3)));
    EXPECT_TRUE(pointAndClick(*onboarding.nextButton(), onPage(5))) << "the ready download page is passed by";
    // The Back click below only makes sense from page 5, so the test stops here if the jump did
    // not happen.
    ASSERT_EQ(onboarding.flow().currentStep(), 5);
    ASSERT_TRUE(pointAndClick(*onboarding.previousButton(), onPage(4)));
    EXPECT_EQ(onboarding.downloadCard()->titleText().toStdString(), "Ready!");
    screenshot("onboarding-real-ready");
    ASSERT_TRUE(pointAndClick(*onboarding.nextButton(), onPage(5)));
    EXPECT_TRUE(pointAndClick(*onboarding.completionCard()->openButton(), [&] { return completed; }));
    EXPECT_TRUE(appState->hasCompletedOnboarding.get());
}

TEST_F(RealDesktopViewsTest, PopoverRecordsRealSpeechAndListsItsTranscript)
{
    // Awaited before the popover is built, so the wait for the ready status below does not include
    // the loading of the models.
    QCoro::waitFor(engine.preInitializeAllModels());
    ASSERT_TRUE(engine.isModelsReady.get()) << engine.engineError->value_or("");
    appState->silenceTimeoutSeconds = 0.0;
    // In this test this callback is what carries a finished transcription into the list the
    // popover shows. The new item goes to the front, which is why the checks at the end read the
    // front row and the front item.
    engine.onTranscriptionComplete = [&](const std::string& text, double duration) {
        appState->recentTranscripts.modify([&](auto& items) {
            items.insert(items.begin(),
                tessivar::TranscriptItem(text, std::nullopt, std::nullopt, std::chrono::system_clock::now(), duration));
        });
    };
    tessivar::MenuBarView popover(*appState, engine, permissions,
        { pasteboard, clock, [] { return std::chrono::system_clock::now(); }, [] {},
            [] { return std::optional<platform::KeyCombination>(); } });
    popover.show();
    ASSERT_TRUE(shownOnScreen(popover));
    EXPECT_TRUE(spinUntil([&] { return popover.statusText() == "Ready to transcribe"; }, 10s))
        << popover.statusText().toStdString();

    ASSERT_TRUE(pointAndClick(*popover.recordButton(), [&] { return engine.isRecording.get(); }));
    // The folder and the player stay in this scope because the playback is still running when
    // playIntoRoom returns; destroying a running QProcess would kill it.
    TemporaryDirectory folder;
    QProcess player;
    ASSERT_TRUE(playIntoRoom(speech.string(), folder.path().string(), player));
    float loudest = 0;
    bool photographed = false;
    // The condition also does the measuring: each time it is asked it keeps the highest level so
    // far, since speech has pauses and a single reading could fall into one. The first peak above
    // 0.05 triggers one screenshot, and the wait ends when the player has stopped.
    spinUntil(
        [&] {
            loudest = std::max(loudest, engine.audioLevel.get());
            if (!photographed && loudest > 0.05F) {
                spinFor(300ms);
                screenshot("popover-real-recording");
                photographed = true;
            }
            return player.state() == QProcess::NotRunning;
        },
        30s);
    EXPECT_GT(loudest, 0.05F) << "the level meter hears the speech";
    EXPECT_TRUE(popover.showsLevelMeter());
    // Read while the recording is still on; the click that stops it comes further down.
    EXPECT_EQ(popover.statusText().toStdString(), "Transcribing...");
    // Keeps recording for a second after the player has ended, so the last of the sound can still
    // reach the recogniser.
    spinFor(1s);

    ASSERT_TRUE(pointAndClick(*popover.recordButton(), [&] { return !engine.isRecording.get(); }));
    ASSERT_TRUE(spinUntil([&] { return !popover.transcriptRows().empty(); }, 120s));
    // No wording is expected of the recogniser. The row must only hold some text, and the same
    // text as the newest item in the app state.
    const auto& listed = popover.transcriptRows().front()->transcript();
    EXPECT_FALSE(listed.text.empty());
    EXPECT_EQ(listed.text, appState->recentTranscripts->front().text);
    EXPECT_FALSE(popover.showsEmptyState());
    spinFor(300ms);
    screenshot("popover-real-transcript");
}

} // namespace
