// Every page and state of the popover and the onboarding window, drawn in the
// light and the dark appearance at 1x and 2x on the test desktop's X server.
// Each drawing is checked for texts that do not fit, and written as a PNG to
// TESSIVAR_GALLERY_DIR when it is set (to a temporary folder otherwise), for
// a developer to look at.
#include "Platform/Base/UrlError.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ViewFixture.h"
#include "Support/ViewInspection.h"
#include "TessivarPermissions/AccessibilityPermissionCard.h"
#include "TessivarPermissions/MicrophonePermissionCard.h"
#include "TessivarPermissions/NotificationPermissionCard.h"
#include "TessivarPermissions/OnboardingView.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Popover/MenuBarView.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::ViewFixture;

struct Appearance {
    const char* name;
    QPalette palette;
};

std::vector<Appearance> appearances()
{
    return { { "light", tessivar::lightApplicationPalette() }, { "dark", tessivar::darkApplicationPalette() } };
}

class GalleryTest : public testing::Test {
protected:
    std::filesystem::path folder()
    {
        if (const char* chosen = std::getenv("TESSIVAR_GALLERY_DIR")) {
            std::filesystem::create_directories(chosen);
            return chosen;
        }
        return temporary.path();
    }

    // Draws the view in both appearances at both ratios and checks its texts.
    void photograph(QWidget& view, const std::string& name)
    {
        for (const Appearance& appearance : appearances()) {
            QApplication::setPalette(appearance.palette);
            view.setPalette(appearance.palette);
            ViewFixture::settle();
            testing_support::finishAnimations(view);
            EXPECT_EQ(testing_support::clippedTexts(view), std::vector<std::string> {})
                << name << " in the " << appearance.name << " appearance";
            for (double ratio : { 1.0, 2.0 }) {
                const auto file = folder()
                    / (name + "-" + appearance.name + "-" + std::to_string(static_cast<int>(ratio)) + "x.png");
                EXPECT_TRUE(testing_support::drawn(view, ratio).save(QString::fromStdString(file.string())));
            }
            // As the screen shows it, at the screen's own scale (QT_SCALE_FACTOR).
            const QPixmap onScreen = view.grab();
            const auto screenFile = folder()
                / (name + "-" + appearance.name + "-screen-" + std::to_string(onScreen.devicePixelRatio()).substr(0, 3)
                    + ".png");
            EXPECT_TRUE(onScreen.save(QString::fromStdString(screenFile.string())));
        }
    }

    testing_support::TemporaryDirectory temporary;
};

// Moves the focus with Tab, as a user would, until the control has it: its ring shows.
void tabTo(QWidget& window, QWidget* control)
{
    QApplication::setActiveWindow(&window);
    int presses = 0;
    do
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    while (++presses < 30 && QApplication::focusWidget() != control);
    ASSERT_EQ(QApplication::focusWidget(), control);
    ViewFixture::settle();
    EXPECT_TRUE(tessivar::showsFocusRing(*control)) << control->accessibleName().toStdString();
}

tessivar::TranscriptItem item(std::string text, std::chrono::minutes age,
    std::optional<std::string> original = std::nullopt, std::optional<std::string> persona = std::nullopt)
{
    return { std::move(text), std::move(original), std::move(persona), std::chrono::system_clock::now() - age, 12.0 };
}

// The hub's answer on a machine that may not fetch the model, with its address and revision.
platform::UrlError hubRefusal()
{
    return platform::UrlError::badStatus("https://huggingface.co/csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8/"
                                         "resolve/2bda32ec70b097a55adaa07d9a7173915b43cc78/tokens.txt",
        403);
}

struct PopoverShot {
    const char* name;
    std::function<void(ViewFixture&)> arrange;
    std::function<void(tessivar::MenuBarView&, ViewFixture&)> touch = nullptr;
};

void ready(ViewFixture& fixture)
{
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.engine->isModelsReady = true;
}

void withTranscripts(ViewFixture& fixture)
{
    ready(fixture);
    fixture.appState->recentTranscripts = std::vector<tessivar::TranscriptItem> {
        item("Let's move the design review to Thursday afternoon and invite the whole team.", 2min,
            "lets move the uh design review to thursday afternoon and invite the whole team", "professional"),
        item("Buy oat milk, coffee beans and a birthday card for Sam.", 14min),
        item("The quarterly numbers look better than expected, mostly because the new pricing took effect in "
             "March and churn dropped by almost a third compared with last year.",
            63min),
        item("Short note.\nWith a second line.", 60 * 26min),
    };
}

TEST_F(GalleryTest, Popover)
{
    const std::vector<PopoverShot> shots {
        { "popover-empty", ready },
        { "popover-permissions-needed",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::denied;
            } },
        { "popover-loading-models",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
            } },
        { "popover-model-error",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
                fixture.engine->engineError = std::string("Model download failed: the hub is unreachable");
            } },
        { "popover-model-refused",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
                const std::string detail = std::string("Model download failed: ") + hubRefusal().what();
                fixture.engine->modelFailure
                    = tessivar::ModelSetupFailure { tessivar::ModelSetupFailure::Kind::hubRefused, detail };
                fixture.engine->engineError = detail;
            } },
        { "popover-recording",
            [](ViewFixture& fixture) {
                ready(fixture);
                fixture.engine->isRecording = true;
                fixture.engine->audioLevel = 0.62F;
            } },
        { "popover-processing",
            [](ViewFixture& fixture) {
                withTranscripts(fixture);
                fixture.appState->isProcessing = true;
                fixture.appState->status = tessivar::AppStatus::processing;
            } },
        { "popover-transcripts", withTranscripts },
        { "popover-record-button-focused", ready,
            [](tessivar::MenuBarView& view, ViewFixture&) { tabTo(view, view.recordButton()); } },
        { "popover-transcript-focused", withTranscripts,
            [](tessivar::MenuBarView& view, ViewFixture&) { tabTo(view, view.transcriptRows().at(1)->rowSurface()); } },
        { "popover-transcript-arrives", ready,
            [](tessivar::MenuBarView&, ViewFixture& fixture) {
                // The list changes while the popover is open.
                fixture.appState->recentTranscripts = std::vector { item(
                    "Had he married a more amiable woman, he might have been made still more respectable than he "
                    "was, and might even have been made amiable himself.",
                    0min) };
                ViewFixture::settle();
            } },
        { "popover-transcripts-hovered-expanded", withTranscripts,
            [](tessivar::MenuBarView& view, ViewFixture&) {
                auto rows = view.transcriptRows();
                rows.at(0)->toggleExpanded();
                rows.at(1)->setHovered(true);
            } },
    };
    for (const PopoverShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ViewFixture fixture;
        shot.arrange(fixture);
        tessivar::MenuBarView view(*fixture.appState, *fixture.engine, fixture.permissions,
            { fixture.pasteboard, fixture.clock, [] { return std::chrono::system_clock::now(); }, [] {},
                [] { return std::optional<platform::KeyCombination>(); } });
        view.show();
        ViewFixture::settleUntil(
            [&] { return fixture.permissions.microphoneStatus.get() != tessivar::PermissionStatus::notDetermined; });
        ViewFixture::settle();
        if (shot.touch)
            shot.touch(view, fixture);
        photograph(view, shot.name);
    }
}

struct OnboardingShot {
    const char* name;
    std::function<void(ViewFixture&)> arrange;
    std::function<void(tessivar::OnboardingView&, ViewFixture&)> drive;
};

void press(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    button->click();
    ViewFixture::settle();
}

void nextTimes(tessivar::OnboardingView& view, int times)
{
    for (int time = 0; time < times; ++time)
        press((view.nextButton()));
}

TEST_F(GalleryTest, Onboarding)
{
    auto holdDownload = [](ViewFixture& fixture) {
        fixture.models.holdDownloads = true;
        fixture.microphonePermission->permission = platform::RecordPermission::undetermined;
        fixture.microphonePermission->answer = false;
        fixture.accessibility.trusted = false;
        fixture.postedNotifications->status = platform::NotificationAuthorization::notDetermined;
        fixture.postedNotifications->grantsOnRequest = false;
    };
    auto granted = [](ViewFixture& fixture) {
        fixture.models.filesPresent = true;
        fixture.microphonePermission->permission = platform::RecordPermission::granted;
        fixture.accessibility.trusted = true;
    };
    const std::vector<OnboardingShot> shots {
        { "onboarding-0-welcome", holdDownload, [](auto&, auto&) {} },
        { "onboarding-1-microphone", holdDownload, [](auto& view, auto&) { nextTimes(view, 1); } },
        { "onboarding-1-microphone-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 1);
                press((view.microphoneCard()->requestButton()));
            } },
        { "onboarding-1-microphone-focused", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 1);
                tabTo(view, view.microphoneCard()->requestButton());
            } },
        { "onboarding-1-microphone-granted", granted, [](auto& view, auto&) { nextTimes(view, 1); } },
        { "onboarding-2-accessibility", holdDownload, [](auto& view, auto&) { nextTimes(view, 2); } },
        { "onboarding-2-accessibility-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 2);
                press((view.accessibilityCard()->requestButton()));
            } },
        { "onboarding-2-accessibility-skip-focused", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 2);
                tabTo(view, view.accessibilityCard()->skipButton());
            } },
        { "onboarding-2-accessibility-granted", granted, [](auto& view, auto&) { nextTimes(view, 2); } },
        { "onboarding-3-notifications", holdDownload, [](auto& view, auto&) { nextTimes(view, 3); } },
        { "onboarding-3-notifications-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 3);
                press((view.notificationCard()->requestButton()));
            } },
        { "onboarding-3-notifications-granted", granted, [](auto& view, auto&) { nextTimes(view, 3); } },
        { "onboarding-4-downloading", holdDownload, [](auto& view, auto&) { nextTimes(view, 4); } },
        { "onboarding-4-failed", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto& fixture) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                (void)fixture;
            } },
        { "onboarding-4-failed-refused",
            [](ViewFixture& fixture) {
                fixture.models.downloadFails = true;
                fixture.models.downloadError = std::make_exception_ptr(hubRefusal());
            },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
            } },
        { "onboarding-4-failed-offline",
            [](ViewFixture& fixture) {
                fixture.models.downloadFails = true;
                fixture.models.downloadError
                    = std::make_exception_ptr(platform::UrlError(platform::UrlError::Kind::cannotFindHost,
                        "https://huggingface.co/api/models/Quenlith/x/tree/main"));
            },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
            } },
        { "onboarding-4-folder-unusable", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                QCoro::waitFor(view.installModelsFrom("/home/someone/Downloads/parakeet-tdt-0.6b-v3"));
            } },
        { "onboarding-4-copying-folder", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto& fixture) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                fixture.models.holdDownloads = true;
                view.installModelsFrom("/home/someone/Downloads/parakeet-tdt-0.6b-v3");
                ViewFixture::settleUntil([&] { return fixture.models.folderCopies == 1; });
            } },
        { "onboarding-4-ready", granted,
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().isModelDownloadComplete(); });
                nextTimes(view, 4);
                press(view.previousButton());
            } },
        { "onboarding-5-completion", granted,
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().isModelDownloadComplete(); });
                nextTimes(view, 4);
            } },
    };
    for (const OnboardingShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ViewFixture fixture;
        shot.arrange(fixture);
        tessivar::OnboardingView view(fixture.permissions, *fixture.engine, *fixture.appState, [] {},
            { fixture.notifications, fixture.clock, [] { return std::optional<platform::KeyCombination>(); } });
        // The shell reads the permissions before it opens the window.
        QCoro::waitFor(fixture.permissions.checkPermissions());
        view.show();
        ViewFixture::settle();
        shot.drive(view, fixture);
        photograph(view, shot.name);
    }
}

} // namespace
