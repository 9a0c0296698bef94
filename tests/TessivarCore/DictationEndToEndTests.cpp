// One whole dictation on the test desktop with the real recognition models:
// the shortcut pressed in an editor, speech played into the microphone, the
// shortcut pressed again, and the transcription pasted into the editor. The
// text in the editor must be what the recogniser makes of the sound file itself,
// and the journal must never have been given it.
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Support/DesktopSession.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/RealModels.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"
#include "TessivarCore/Dictation/TextPaster.h"

#include <QCoroTask>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

// A sentence whose first words the recogniser reads the same with or without the
// room's lead-in of silence (another clip's "Mr" came out as "mister" on its own).
const fs::path speech = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";

std::string referenceTranscript()
{
    auto models = orvanta::AsrModels::load(orvanta::AsrModels::defaultCacheDirectory(orvanta::AsrModelVersion::v3),
        std::nullopt, orvanta::AsrModelVersion::v3);
    orvanta::AsrManager recognizer;
    recognizer.initialize(std::move(models));
    return QString::fromStdString(recognizer.transcribe(speech).text).trimmed().toStdString();
}

void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
}

TEST(DictationEndToEnd, WhatIsSpokenStandsInTheEditor)
{
    if (!onTestDesktop())
        GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    const auto installed = installRealModels();
    if (!installed)
        GTEST_SKIP() << "TESSIVAR_REAL_MODELS names no converted models";
    ASSERT_EQ(*installed, "");

    LogRecorder log;
    TemporaryDirectory folder;
    StartedPrograms programs;
    const fs::path document = folder.path() / "dictated.txt";
    programs.start("mousepad", { QString::fromStdString(document.string()) });
    focusWindow(waitForWindow("Mousepad"));

    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    auto appState = std::make_shared<tessivar::AppState>(defaults, loginItem);
    appState->silenceTimeoutSeconds = 0.0;
    tessivar::QtClock& clock = tessivar::QtClock::shared();
    auto coordinator = std::make_shared<tessivar::EngineCoordinatorViewModel>(
        tessivar::EngineCoordinatorViewModel::Services {
            appState, tessivar::SoundManager::shared(), tessivar::NotificationManager::shared(), clock },
        tessivar::EngineCoordinatorViewModel::RecognizerParts::real());

    platform::QtPasteboard pasteboard;
    auto keys = std::make_shared<platform::XTestKeyInjector>();
    platform::X11AccessibilityTrust trust;
    tessivar::TextPaster paster(pasteboard, keys, trust, clock);
    std::optional<std::string> delivered;
    coordinator->onTranscriptionComplete = [&](const std::string& text, double) {
        [](tessivar::TextPaster& target, std::string words, std::optional<std::string>& arrived) -> QCoro::Task<void> {
            co_await target.pasteText(words);
            arrived = words;
        }(paster, text, delivered);
    };

    QCoro::waitFor(coordinator->preInitializeAllModels());
    ASSERT_TRUE(coordinator->isModelsReady.get()) << coordinator->engineError->value_or("");

    platform::DesktopSettingsLinks settings;
    auto permissions = std::make_shared<tessivar::PermissionManager>(
        std::make_shared<platform::PulseMicrophonePermission>(), trust, settings, clock);
    QCoro::waitFor(permissions->checkPermissions());
    tessivar::GlobalShortcutsManager shortcuts(
        std::make_shared<platform::X11GlobalShortcut>(), tessivar::SoundManager::shared(), clock);
    shortcuts.initialize(coordinator, permissions);
    const auto bound = shortcuts.boundCombination();
    ASSERT_TRUE(bound);
    const QString chord = bound->description() == "Ctrl+Alt+Space" ? "ctrl+alt+space" : "alt+space";

    run("xdotool", { "key", chord });
    ASSERT_TRUE(spinUntil([&] { return coordinator->isRecording.get(); }));
    QProcess player;
    ASSERT_TRUE(playIntoRoom(speech.string(), folder.path().string(), player));
    ASSERT_TRUE(spinUntil([&] { return player.state() == QProcess::NotRunning; }, 30s));
    // The test desktop's microphone hears the room a little late.
    spinFor(1s);
    run("xdotool", { "key", chord });
    ASSERT_TRUE(spinUntil([&] { return delivered.has_value(); }, 120s));
    spinFor(900ms);
    screenshot("dictation-end-to-end");

    const std::string expected = referenceTranscript();
    EXPECT_EQ(*delivered, expected);
    run("xdotool", { "key", "ctrl+a", "ctrl+c" });
    std::string inEditor;
    spinUntil(
        [&] {
            inEditor = pasteboard.text(platform::Selection::clipboard).value_or("");
            return inEditor == expected;
        },
        10s);
    EXPECT_EQ(inEditor, expected);
    shortcuts.deinitialize();

    // The first words as said, which no fixed text of ours holds.
    std::istringstream spoken(expected);
    std::string word, opening;
    for (int count = 0; count < 3 && spoken >> word; ++count)
        opening += (opening.empty() ? "" : " ") + word;
    EXPECT_TRUE(log.contains(opening)) << "the dictation's steps name the words";
    EXPECT_FALSE(log.journalContains(opening)) << opening;
}

} // namespace
