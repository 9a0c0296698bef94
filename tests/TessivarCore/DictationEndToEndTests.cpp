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

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

// A sentence whose first words the recogniser reads the same with or without the
// room's lead-in of silence (another clip's "Mr" came out as "mister" on its own).
const fs::path speech = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";

std::string referenceTranscript(const fs::path& spoken)
{
    auto models = orvanta::AsrModels::load(orvanta::AsrModels::defaultCacheDirectory(orvanta::AsrModelVersion::v3),
        std::nullopt, orvanta::AsrModelVersion::v3);
    orvanta::AsrManager recognizer;
    recognizer.initialize(std::move(models));
    return QString::fromStdString(recognizer.transcribe(spoken).text).trimmed().toStdString();
}

void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
}

// The words of a transcript, lower case, every mark a separator. "Mr" and
// "Mister" are one word that the network writes either way, depending on
// what it heard around it.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c >= 0x80 || c == '\'') {
            word += static_cast<char>(std::tolower(c));
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::replace(words.begin(), words.end(), std::string("mister"), std::string("mr"));
    return words;
}

// One dictation into the editor: the shortcut, the speech played into the
// room, the shortcut again. Gives the text delivered to the paster and the
// editor's whole text afterwards, or nothing when the test cannot run here.
struct Dictated {
    std::string delivered;
    std::string inEditor;
    std::string expected;
};

std::optional<Dictated> dictate(const fs::path& spoken)
{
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
    EXPECT_TRUE(coordinator->isModelsReady.get()) << coordinator->engineError->value_or("");
    if (!coordinator->isModelsReady.get())
        return std::nullopt;

    platform::DesktopSettingsLinks settings;
    auto permissions = std::make_shared<tessivar::PermissionManager>(
        std::make_shared<platform::PulseMicrophonePermission>(), trust, settings, clock);
    QCoro::waitFor(permissions->checkPermissions());
    tessivar::GlobalShortcutsManager shortcuts(
        std::make_shared<platform::X11GlobalShortcut>(), tessivar::SoundManager::shared(), clock);
    shortcuts.initialize(coordinator, permissions);
    const auto bound = shortcuts.boundCombination();
    EXPECT_TRUE(bound);
    if (!bound)
        return std::nullopt;
    const QString chord = bound->description() == "Ctrl+Alt+Space" ? "ctrl+alt+space" : "alt+space";

    run("xdotool", { "key", chord });
    EXPECT_TRUE(spinUntil([&] { return coordinator->isRecording.get(); }));
    QProcess player;
    EXPECT_TRUE(playIntoRoom(spoken.string(), folder.path().string(), player));
    EXPECT_TRUE(spinUntil([&] { return player.state() == QProcess::NotRunning; }, 120s));
    // The test desktop's microphone hears the room a little late.
    spinFor(1s);
    run("xdotool", { "key", chord });
    EXPECT_TRUE(spinUntil([&] { return delivered.has_value(); }, 300s));
    if (!delivered)
        return std::nullopt;
    spinFor(900ms);
    screenshot("dictation-end-to-end-" + spoken.stem().string());

    Dictated result { *delivered, {}, referenceTranscript(spoken) };
    run("xdotool", { "key", "ctrl+a", "ctrl+c" });
    spinUntil(
        [&] {
            result.inEditor = pasteboard.text(platform::Selection::clipboard).value_or("");
            return result.inEditor == result.expected;
        },
        10s);
    shortcuts.deinitialize();
    return result;
}

#define REQUIRE_DESKTOP_AND_REAL_MODELS()                                                                              \
    if (!onTestDesktop())                                                                                              \
        GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";                                         \
    const auto installed = installRealModels();                                                                        \
    if (!installed)                                                                                                    \
        GTEST_SKIP() << "TESSIVAR_REAL_MODELS names no converted models";                                              \
    ASSERT_EQ(*installed, "")

TEST(DictationEndToEnd, WhatIsSpokenStandsInTheEditor)
{
    REQUIRE_DESKTOP_AND_REAL_MODELS();
    LogRecorder log;
    const auto dictated = dictate(speech);
    ASSERT_TRUE(dictated);
    EXPECT_EQ(dictated->delivered, dictated->expected);
    EXPECT_EQ(dictated->inEditor, dictated->expected);

    // The first words as said, which no fixed text of ours holds.
    std::istringstream spoken(dictated->expected);
    std::string word, opening;
    for (int count = 0; count < 3 && spoken >> word; ++count)
        opening += (opening.empty() ? "" : " ") + word;
    EXPECT_TRUE(log.contains(opening)) << "the dictation's steps name the words";
    EXPECT_FALSE(log.journalContains(opening)) << opening;
}

// A minute of one reader without a pause longer than a breath: the recording
// is transcribed in overlapping windows, and not a word may go missing or
// be added where they meet.
TEST(DictationEndToEnd, AMinuteOfSpeechArrivesWordForWord)
{
    REQUIRE_DESKTOP_AND_REAL_MODELS();
    TemporaryDirectory folder;
    const fs::path minute = folder.path() / "minute.wav";
    QStringList parts;
    for (const char* number :
        { "0920", "0930", "0890", "0880", "0870", "0920", "0930", "0870", "0890", "0880", "0920", "0870" })
        parts << QString::fromStdString(speech.parent_path().string())
                + QString("/sense_and_sensibility_01_austen_64kb-%1.wav").arg(number);
    parts << QString::fromStdString(minute.string());
    ASSERT_EQ(run("sox", parts).exitCode, 0);
    const auto dictated = dictate(minute);
    ASSERT_TRUE(dictated);
    const auto expected = wordsOf(dictated->expected);
    ASSERT_GE(expected.size(), 170u);
    EXPECT_EQ(wordsOf(dictated->delivered), expected) << dictated->delivered << "\nexpected: " << dictated->expected;
    EXPECT_EQ(wordsOf(dictated->inEditor), expected);
}

} // namespace
