// The tessivar program as a user meets it, on the test desktop: started with
// its own home folder, it fetches the speech models from a loopback hub,
// registers the shortcut and sits in the tray; speech played into the
// microphone between two presses of the shortcut stands in the editor, in the
// history and in the metrics, and the clipboard is given back. The models are
// the stand-in networks, whose words are tones, and the real converted network
// with recorded speech when TESSIVAR_REAL_MODELS names it.
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Support/DesktopSession.h"
#include "Support/FakeLoginItem.h"
#include "Support/LoopbackHubServer.h"
#include "Support/RunningApplication.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/State/AppState.h"

#include <QDir>
#include <QPoint>
#include <QRegularExpression>

#include <QCoroTask>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

constexpr auto repository = "Quenlith/parakeet-tdt-0.6b-v3-coreml";
const fs::path program = TESSIVAR_PROGRAM;
const fs::path standInNetworks = TESSIVAR_STAND_IN_NETWORKS;

// What is spoken into the microphone, and what the models make of it.
struct Speech {
    fs::path sound;
    std::string text;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The hub's copy of the published repository: hard links to the models, so
// that even the real network costs no copy.
void publish(const fs::path& models, const fs::path& hubRoot)
{
    const fs::path target = hubRoot / repository;
    fs::create_directories(target.parent_path());
    std::error_code linkError;
    fs::copy(models, target, fs::copy_options::recursive | fs::copy_options::create_hard_links, linkError);
    if (linkError)
        fs::copy(models, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A sentence of the stand-in's words, made by the same generator as its own
// sentence, at the room's own rate.
Speech toneSentence(const std::vector<std::string>& words, const fs::path& folder, const std::string& name)
{
    const fs::path sound = folder / (name + ".wav");
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    const std::string script = "import json, sys; sys.path.insert(0, sys.argv[1]); import networks as n; "
                               "n.write_wave(sys.argv[3], n.tone_sentence(json.load(open(sys.argv[2])), 48000, "
                               "sys.argv[4].split(), 1), 48000)";
    run(TESSIVAR_TEST_PYTHON,
        { "-c", QString::fromStdString(script), TESSIVAR_SOURCE_DIR "/tests/Support",
            QString::fromStdString((standInNetworks / "words.json").string()), QString::fromStdString(sound.string()),
            QString::fromStdString(text) });
    return { sound, text };
}

void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
}

// A rewrite service on 127.0.0.1 that speaks the chat-completions protocol: it
// answers "Kindly: " and the user's message, and keeps the messages it heard.
class LoopbackRewriteService {
public:
    LoopbackRewriteService()
    {
        m_server.Post("/api/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
            const auto chat = nlohmann::json::parse(request.body, nullptr, false);
            std::string heard;
            if (chat.is_object() && chat.contains("messages") && !chat["messages"].empty())
                heard = chat["messages"].back().value("content", "");
            {
                std::lock_guard lock(m_mutex);
                m_heard.push_back(heard);
            }
            const nlohmann::json answer { { "id", "loopback" },
                { "choices", { { { "message", { { "role", "assistant" }, { "content", "Kindly: " + heard } } } } } } };
            response.set_content(answer.dump(), "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LoopbackRewriteService()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> heard() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_heard;
};

class ApplicationOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        publish(standInNetworks / "v3" / "parakeet-tdt-0.6b-v3-coreml", hubFolder.path());
        speech = { standInNetworks / "tones-44k-stereo.wav", readFile(standInNetworks / "tones-44k-stereo.txt") };
        while (!speech.text.empty() && std::isspace(static_cast<unsigned char>(speech.text.back())))
            speech.text.pop_back();
    }

    // The hub serves the real converted network instead, and the speech is a
    // recorded reading, with what the network itself makes of the file as the
    // text; false when TESSIVAR_REAL_MODELS names no converted network.
    bool useRealModels()
    {
        const char* root = std::getenv("TESSIVAR_REAL_MODELS");
        const fs::path models = root ? fs::path(root) / "int8" / "parakeet-tdt-0.6b-v3-coreml" : fs::path();
        if (!root || !fs::is_directory(models))
            return false;
        fs::remove_all(hubFolder.path() / repository);
        publish(models, hubFolder.path());
        speech.sound = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";
        orvanta::AsrManager recognizer;
        recognizer.initialize(
            orvanta::AsrModels::load(hubFolder.path() / repository, std::nullopt, orvanta::AsrModelVersion::v3));
        speech.text = QString::fromStdString(recognizer.transcribe(speech.sound).text).trimmed().toStdString();
        return true;
    }

    std::unique_ptr<RunningApplication> startTessivar(std::map<QString, QString> environment = {})
    {
        environment.emplace("REGISTRY_URL", QString::fromStdString(hubURL));
        auto application = std::make_unique<RunningApplication>(program, home.path(), environment);
        application->start();
        return application;
    }

    // Writes the settings of a user who went through the onboarding before.
    void seedReturningUser()
    {
        const fs::path settings = home.path() / ".config" / "Tessivar" / "settings.json";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << R"({"hasCompletedOnboarding": {"bool": true}})";
    }

    // A rule that gives the editor a persona, rewritten through OpenRouter with a key in the keyring.
    void seedPersonaRuleForTheEditor()
    {
        platform::JsonUserDefaults defaults(home.path() / ".config" / "Tessivar" / "settings.json");
        FakeLoginItem loginItem;
        tessivar::AppState state(defaults, loginItem);
        state.personasEnabled = true;
        state.useSmartAppDetection = true;
        state.selectedAIProviderId = std::string("openrouter");
        state.selectedOpenRouterModelId = std::string("loopback/model");
        state.addAppRule({ "rule-1", "org.xfce.mousepad", "Mousepad", std::nullopt, "professional" });
        ASSERT_TRUE(QCoro::waitFor(tessivar::KeychainService::shared().saveAPIKey("sk-or-test", "openrouter")));
    }

    // The chord the program says it holds, as xdotool names it.
    static QString chordOf(const RunningApplication& application)
    {
        const std::string bound = application.after("Shortcut verified successfully: ");
        return bound.starts_with("Ctrl+Alt+Space") ? "ctrl+alt+space" : "alt+space";
    }

    std::string openEditor()
    {
        document = folder.path() / "dictated.txt";
        programs.start("mousepad", { QString::fromStdString(document.string()) });
        const std::string window = waitForWindow("Mousepad");
        focusWindow(window);
        return window;
    }

    // Presses the shortcut, speaks, presses it again; true once the program has
    // delivered it.
    bool dictate(
        RunningApplication& application, const Speech& spoken, size_t deliveriesBefore, bool awaitDelivery = true)
    {
        const QString chord = chordOf(application);
        const size_t recordingsBefore = application.count("Starting recording with Orvanta");
        run("xdotool", { "key", chord });
        if (!application.waitFor("Starting recording with Orvanta", 10s, recordingsBefore + 1))
            return false;
        const fs::path played = roomRecording(spoken.sound);
        QProcess player;
        player.start("paplay", { "-d", "room", QString::fromStdString(played.string()) });
        spinUntil([&] { return player.state() == QProcess::NotRunning; }, 60s);
        spinFor(1s);
        run("xdotool", { "key", chord });
        if (!awaitDelivery)
            return application.waitFor("Stopping recording", 10s, deliveriesBefore + 1);
        return application.waitFor("[TessivarAppDelegate] Transcription complete: ", 120s, deliveriesBefore + 1);
    }

    std::string editorText()
    {
        run("xdotool", { "key", "ctrl+a", "ctrl+c" });
        std::string text;
        spinUntil(
            [&] {
                text = pasteboard.text(platform::Selection::clipboard).value_or("");
                return !text.empty() && text != "kept by the user";
            },
            10s);
        return text;
    }

    // A returning user with the editor in front: the program started, its models
    // loaded and its shortcut bound; none when it did not get so far.
    std::unique_ptr<RunningApplication> startBesideTheEditor(const std::string& editor)
    {
        seedReturningUser();
        auto tessivar = startTessivar();
        if (!tessivar->waitFor("Models pre-loaded", 120s)
            || !tessivar->waitFor("Shortcut verified successfully: ", 10s))
            return nullptr;
        focusWindow(editor);
        return tessivar;
    }

    // The speech at the room's rate and in one channel, as the sound server plays it.
    fs::path roomRecording() { return roomRecording(speech.sound); }
    fs::path roomRecording(const fs::path& sound)
    {
        const fs::path played = folder.path() / "speech-48000.wav";
        run("sox",
            { QString::fromStdString(sound.string()), "-r", "48000", "-c", "1",
                QString::fromStdString(played.string()) });
        return played;
    }

    // What the editor holds, or nothing: its text is selected and copied over a marker.
    std::string editorTextOrNothing()
    {
        pasteboard.writeText(platform::Selection::clipboard, "nothing was copied");
        run("xdotool", { "key", "ctrl+a", "ctrl+c" });
        spinFor(1s);
        const std::string text = pasteboard.text(platform::Selection::clipboard).value_or("");
        return text == "nothing was copied" ? std::string() : text;
    }

    std::vector<tessivar::TranscriptionRecord> historyRecords() const
    {
        tessivar::TranscriptionHistoryStore store(home.path() / ".local/share/Tessivar/History");
        return store.getAll().result();
    }

    size_t historyFiles() const
    {
        const fs::path history = home.path() / ".local/share/Tessivar/History";
        if (!fs::is_directory(history))
            return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(history), fs::directory_iterator()));
    }

    TemporaryDirectory home;
    TemporaryDirectory folder;
    TemporaryDirectory hubFolder;
    std::unique_ptr<LoopbackHubServer> hub = std::make_unique<LoopbackHubServer>(hubFolder.path());
    const std::string hubURL = hub->baseURL(); // still named once the hub is gone
    StartedPrograms programs;
    platform::QtPasteboard pasteboard;
    fs::path document;
    Speech speech;
};

TEST_F(ApplicationOnTheDesktop, AReturningUserDictatesIntoTheEditorAndGetsTheClipboardBack)
{
    const bool real = useRealModels();
    seedReturningUser();
    const std::string editor = openEditor();
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("✅ Models pre-loaded", 120s)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Shortcut verified successfully: ", 10s)) << tessivar->output();
    EXPECT_GT(hub->requestCount(repository), 0u) << "the models came from the hub";
    focusWindow(editor);
    pasteboard.writeText(platform::Selection::clipboard, "kept by the user");

    ASSERT_TRUE(dictate(*tessivar, speech, 0)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Auto-pasting transcript...", 10s)) << tessivar->output();
    spinFor(1500ms);
    screenshot(real ? "returning-user-dictation-real" : "returning-user-dictation");
    EXPECT_EQ(pasteboard.text(platform::Selection::clipboard), "kept by the user") << "the clipboard is back";
    EXPECT_EQ(editorText(), speech.text);
    EXPECT_EQ(historyFiles(), 1u);
    EXPECT_TRUE(fs::exists(home.path() / ".local/share/Tessivar/recording_metrics.json"));

    ASSERT_TRUE(tessivar->terminate(5s)) << "quits promptly";
    EXPECT_EQ(tessivar->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tessivar->exitCode(), 0);
}

TEST_F(ApplicationOnTheDesktop, WithoutTheHubALaterRunDictatesAsBeforeAndTwoDictationsArriveInOrder)
{
    seedReturningUser();
    {
        auto first = startTessivar();
        ASSERT_TRUE(first->waitFor("✅ Models pre-loaded", 120s)) << first->output();
    }
    hub.reset();
    const std::string editor = openEditor();
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("✅ Models loaded from cache", 60s)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Shortcut verified successfully: ", 10s)) << tessivar->output();
    focusWindow(editor);

    const Speech first = toneSentence({ "alpha", "bravo", "charlie" }, folder.path(), "first");
    const Speech second = toneSentence({ "delta", "echo", "foxtrot" }, folder.path(), "second");
    // The second dictation starts while the first is still being delivered: once
    // its paste chord is out, since keys pressed in the same instant interleave.
    ASSERT_TRUE(dictate(*tessivar, first, 0, false)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("[TextPaster] Attempting to paste text", 30s)) << tessivar->output();
    spinFor(100ms);
    ASSERT_TRUE(dictate(*tessivar, second, 1)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Auto-pasting transcript...", 30s, 2)) << tessivar->output();
    spinFor(1s);
    EXPECT_EQ(editorText(), first.text + second.text) << tessivar->output();
    EXPECT_EQ(historyFiles(), 2u);
}

TEST_F(ApplicationOnTheDesktop, TheEditorsPersonaRewritesAndAServiceThatIsDownLeavesTheRawTextAndANotice)
{
    seedReturningUser();
    seedPersonaRuleForTheEditor();
    auto service = std::make_unique<LoopbackRewriteService>();
    const std::string origin = service->origin();
    const std::string editor = openEditor();
    auto tessivar = startTessivar({ { "TESSIVAR_OPENROUTER_URL", QString::fromStdString(origin) } });
    ASSERT_TRUE(tessivar->waitFor("Shortcut verified successfully: ", 120s)) << tessivar->output();
    focusWindow(editor);

    ASSERT_TRUE(dictate(*tessivar, speech, 0)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Auto-pasting transcript...", 30s)) << tessivar->output();
    spinFor(1s);
    EXPECT_TRUE(tessivar->said("Using app-specific persona for Mousepad: professional")) << tessivar->output();
    const auto heard = service->heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard.front().find(speech.text), std::string::npos);
    EXPECT_EQ(editorText(), "Kindly: " + heard.front());

    service.reset();
    run("xdotool", { "key", "ctrl+End", "space" });
    ASSERT_TRUE(dictate(*tessivar, speech, 1)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Auto-pasting transcript...", 60s, 2)) << tessivar->output();
    spinFor(1s);
    EXPECT_TRUE(tessivar->waitFor("Notification sent: Persona not applied", 10s)) << tessivar->output();
    screenshot("persona-service-down");
    EXPECT_EQ(editorText(), "Kindly: " + heard.front() + " " + speech.text);
}

TEST_F(ApplicationOnTheDesktop, QuittingWhileRecordingIsPromptAndCleanAndKeepsTheFinishedDictation)
{
    seedReturningUser();
    const std::string editor = openEditor();
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("Shortcut verified successfully: ", 120s)) << tessivar->output();
    focusWindow(editor);
    // Quit the moment the first dictation is transcribed, with a second one recording.
    ASSERT_TRUE(dictate(*tessivar, speech, 0)) << tessivar->output();
    run("xdotool", { "key", chordOf(*tessivar) });
    ASSERT_TRUE(tessivar->waitFor("Starting recording with Orvanta", 10s, 2));
    ASSERT_TRUE(tessivar->terminate(5s));
    EXPECT_EQ(tessivar->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tessivar->exitCode(), 0);
    EXPECT_TRUE(tessivar->said("applicationWillTerminate - cleaning up"));
    EXPECT_EQ(historyFiles(), 1u) << "the finished dictation is kept";
}

TEST_F(ApplicationOnTheDesktop, QuittingDuringTheDownloadIsPromptAndClean)
{
    hub->staySilent(std::string("/api/models/") + repository + "/tree/main");
    seedReturningUser();
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("Pre-loading speech recognition models", 30s)) << tessivar->output();
    spinFor(500ms);
    ASSERT_TRUE(tessivar->terminate(5s)) << tessivar->output();
    EXPECT_EQ(tessivar->exitCode(), 0);
}

// Clicks at a point of the window's inside, in pixels from its top left
// corner. The caller waits for what the click brings about.
void clickIn(const std::string& window, int x, int y)
{
    run("xdotool",
        { "mousemove", "--window", QString::fromStdString(window), QString::number(x), QString::number(y), "click",
            "1" });
}

std::string windowNamed(const QString& name)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto found = run("xdotool", { "search", "--onlyvisible", "--name", "^" + name + "$" });
        if (found.exitCode == 0 && !found.output.empty())
            return found.output.substr(0, found.output.find('\n'));
        spinFor(100ms);
    }
    return {};
}

TEST_F(ApplicationOnTheDesktop, AFirstRunGoesThroughTheOnboardingRetriesTheDownloadAndThenDictates)
{
    const bool real = useRealModels();
    // The encoder's graph is missing from the hub at first, so the first download fails.
    const fs::path graph
        = hubFolder.path() / repository / "Encoder.mlmodelc" / (real ? "encoder.int8.onnx" : "encoder.onnx");
    const fs::path hidden = hubFolder.path() / "encoder.onnx.hidden";
    fs::rename(graph, hidden);
    const std::string editor = openEditor();
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("Onboarding window opened", 30s)) << tessivar->output();
    const std::string onboarding = windowNamed("Welcome to Tessivar");
    ASSERT_FALSE(onboarding.empty());
    spinFor(1s);
    constexpr int nextX = 547, nextY = 465; // the Next button, inside the 600 x 500 window
    constexpr int retryX = 211, retryY = 382, openX = 300, openY = 380;
    const char* pages[] = { "welcome", "microphone", "accessibility", "notifications" };
    for (size_t page = 0; page < std::size(pages); ++page) {
        screenshot("onboarding-" + std::to_string(page + 1) + "-" + pages[page]);
        clickIn(onboarding, nextX, nextY);
        ASSERT_TRUE(tessivar->waitFor("[OnboardingView] Showing page " + std::to_string(page + 2) + " of 6", 30s))
            << tessivar->output();
    }
    ASSERT_TRUE(tessivar->waitFor("Engine error: Model download failed: ", 120s)) << tessivar->output();
    // Retry is there once the page shows the failure.
    ASSERT_TRUE(tessivar->waitFor("[OnboardingView] The model set-up failed: ", 30s)) << tessivar->output();
    spinFor(1s);
    screenshot("onboarding-5-download-failed");
    EXPECT_FALSE(tessivar->said("Sent model download completion notification"));

    fs::rename(hidden, graph);
    const size_t attempts = tessivar->count("Attempting to load cached models");
    clickIn(onboarding, retryX, retryY);
    screenshot("onboarding-5-after-retry");
    ASSERT_TRUE(tessivar->waitFor("Attempting to load cached models", 10s, attempts + 1)) << "Retry tries again\n"
                                                                                          << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Notification sent: Model installed!", 120s)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("[OnboardingView] Showing page 6 of 6", 30s)) << tessivar->output();
    spinFor(1s);
    screenshot("onboarding-6-completion");
    clickIn(onboarding, openX, openY);
    ASSERT_TRUE(tessivar->waitFor("Finalization complete", 10s)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Popover shown", 10s)) << tessivar->output();
    spinFor(500ms);
    screenshot("popover-after-onboarding");
    EXPECT_TRUE(tessivar->said("Shortcut verified successfully: "));
    EXPECT_TRUE(windowNamed("Welcome to Tessivar").empty()) << "the onboarding has closed";

    // A click in the editor closes the popover and gives the editor the keyboard.
    clickIn(editor, 300, 200);
    focusWindow(editor);
    pasteboard.writeText(platform::Selection::clipboard, "kept by the user");
    ASSERT_TRUE(dictate(*tessivar, speech, 0)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Auto-pasting transcript...", 30s)) << tessivar->output();
    spinFor(1500ms);
    screenshot(real ? "first-run-dictation-real" : "first-run-dictation");
    EXPECT_EQ(pasteboard.text(platform::Selection::clipboard), "kept by the user");
    EXPECT_EQ(editorText(), speech.text);
    EXPECT_EQ(historyFiles(), 1u);
    EXPECT_TRUE(fs::exists(home.path() / ".local/share/Tessivar/recording_metrics.json"));
}

TEST_F(ApplicationOnTheDesktop, AFirstRunOpensOnboardingAndASecondStartShowsThePopover)
{
    auto tessivar = startTessivar();
    ASSERT_TRUE(tessivar->waitFor("Onboarding window opened", 30s)) << tessivar->output();
    EXPECT_FALSE(waitForWindow("tessivar").empty());
    screenshot("first-run-onboarding");

    RunningApplication second(program, home.path());
    second.start();
    ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 10s));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(tessivar->waitFor("Popover shown", 10s)) << tessivar->output();
}

// Where the program's icon sits in the tray: the middle of the first window
// embedded in the tray's panel; null when there is none.
QPoint trayIcon()
{
    const auto panel = run("xdotool", { "search", "--name", "^panel$" });
    if (panel.exitCode != 0 || panel.output.empty())
        return {};
    const QString id = QString::fromStdString(panel.output.substr(0, panel.output.find('\n')));
    const QString children = QString::fromStdString(run("xwininfo", { "-children", "-id", id }).output);
    // "0x80000b (has no name): ()  24x24+0+1  +1216+1": the size, then the place on the screen.
    const auto match = QRegularExpression(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))").match(children);
    if (!match.hasMatch())
        return {};
    return { match.captured(3).toInt() + match.captured(1).toInt() / 2,
        match.captured(4).toInt() + match.captured(2).toInt() / 2 };
}

// Opens the popover as a user does, with a click on the tray icon; the popover's window.
std::string openPopover(RunningApplication& application)
{
    const size_t shown = application.count("Popover shown");
    QPoint icon;
    spinUntil([&] { return !(icon = trayIcon()).isNull(); }, 10s);
    run("xdotool", { "mousemove", QString::number(icon.x()), QString::number(icon.y()), "click", "1" });
    if (!application.waitFor("Popover shown", 10s, shown + 1))
        return {};
    spinFor(500ms);
    return windowNamed("Tessivar");
}

// The record and Quit buttons, inside the 340 x 400 popover.
constexpr int recordX = 170, recordY = 320, quitX = 311, quitY = 364;

// Opens the popover, starts a recording with its button and speaks into the
// microphone; the popover's window, empty when the recording did not start.
std::string speakWithThePopover(RunningApplication& application, const fs::path& sound, size_t recordingsBefore)
{
    const std::string popover = openPopover(application);
    if (popover.empty())
        return {};
    clickIn(popover, recordX, recordY);
    if (!application.waitFor("Starting recording with Orvanta", 10s, recordingsBefore + 1))
        return {};
    QProcess player;
    player.start("paplay", { "-d", "room", QString::fromStdString(sound.string()) });
    spinUntil([&] { return player.state() == QProcess::NotRunning; }, 60s);
    return popover;
}

TEST_F(ApplicationOnTheDesktop, ADictationWithThePopoversButtonsIsTypedIntoTheEditorOnceThePopoverHasClosed)
{
    const bool real = useRealModels();
    const std::string editor = openEditor();
    auto tessivar = startBesideTheEditor(editor);
    ASSERT_TRUE(tessivar) << "the program did not get ready";
    pasteboard.writeText(platform::Selection::clipboard, "kept by the user");
    const fs::path played = roomRecording();

    // Closed with Escape, then with a click into the editor.
    const std::pair<const char*, std::function<void()>> closings[] = {
        { "Escape",
            [] {
                run("xdotool", { "key", "Escape" });
            } },
        { "a click into the editor", [&] { clickIn(editor, 300, 300); } },
    };
    std::string expected;
    for (size_t index = 0; index < std::size(closings); ++index) {
        SCOPED_TRACE(closings[index].first);
        const std::string popover = speakWithThePopover(*tessivar, played, index);
        ASSERT_FALSE(popover.empty()) << tessivar->output();
        spinFor(1s);
        clickIn(popover, recordX, recordY);
        ASSERT_TRUE(tessivar->waitFor("[TessivarAppDelegate] Transcription complete: ", 120s, index + 1))
            << tessivar->output();
        spinFor(1s); // long enough for a paste to have been pressed
        if (index == 0)
            screenshot(real ? "popover-dictation-waiting-real" : "popover-dictation-waiting");
        EXPECT_EQ(tessivar->count("Paste simulation"), index) << "nothing is pressed into the open popover";

        closings[index].second();
        ASSERT_TRUE(tessivar->waitFor("Paste simulation: SUCCESS", 10s, index + 1)) << tessivar->output();
        spinFor(1500ms);
        expected += speech.text;
        EXPECT_EQ(editorText(), expected) << tessivar->output();
        EXPECT_EQ(pasteboard.text(platform::Selection::clipboard), expected) << "as the editor's copy left it";
        run("xdotool", { "key", "ctrl+End" });
    }
    screenshot(real ? "popover-dictation-typed-real" : "popover-dictation-typed");
    EXPECT_EQ(historyFiles(), 2u);
}

TEST_F(ApplicationOnTheDesktop, APopoverDictationWhoseEditorWentAwayIsNotPastedAndTheUserIsTold)
{
    const std::string editor = openEditor();
    auto tessivar = startBesideTheEditor(editor);
    ASSERT_TRUE(tessivar) << "the program did not get ready";
    const std::string popover = speakWithThePopover(*tessivar, roomRecording(), 0);
    ASSERT_FALSE(popover.empty()) << tessivar->output();
    spinFor(1s);
    clickIn(popover, recordX, recordY);
    ASSERT_TRUE(tessivar->waitFor("[TessivarAppDelegate] Transcription complete: ", 120s)) << tessivar->output();
    spinFor(1s);
    run("xdotool", { "windowkill", QString::fromStdString(editor) }); // the editor goes while the popover is open
    run("xdotool", { "key", "Escape" });
    ASSERT_TRUE(tessivar->waitFor("Not pasted: ", 10s)) << tessivar->output();
    EXPECT_TRUE(tessivar->waitFor("Notification sent: Transcription not pasted", 10s)) << tessivar->output();
    EXPECT_FALSE(tessivar->said("Paste simulation")) << tessivar->output();
    EXPECT_EQ(historyFiles(), 1u) << "the words are kept";
}

TEST_F(ApplicationOnTheDesktop, QuittingFromThePopoverDuringARecordingKeepsWhatWasHeardInTheHistoryAlone)
{
    useRealModels();
    const std::string editor = openEditor();
    auto tessivar = startBesideTheEditor(editor);
    ASSERT_TRUE(tessivar) << "the program did not get ready";
    const std::string popover = speakWithThePopover(*tessivar, roomRecording(), 0);
    ASSERT_FALSE(popover.empty()) << tessivar->output();
    clickIn(popover, quitX, quitY);
    ASSERT_TRUE(spinUntil([&] { return !tessivar->isRunning(); }, 2 * 10s)) << tessivar->output();
    EXPECT_EQ(tessivar->exitCode(), 0);
    EXPECT_TRUE(tessivar->said("Quitting during a recording: transcribing what was heard into the history"));
    const auto records = historyRecords();
    ASSERT_EQ(records.size(), 1u) << tessivar->output();
    EXPECT_EQ(records.front().rawText, speech.text);
    EXPECT_FALSE(tessivar->said("Auto-pasting transcript...")) << "typed nowhere";
    focusWindow(editor);
    EXPECT_EQ(editorTextOrNothing(), "");
}

TEST(ApplicationWithoutADisplay, SaysSoInOneLineAndFails)
{
    TemporaryDirectory home;
    RunningApplication tessivar(program, home.path(), { { "DISPLAY", QString() }, { "WAYLAND_DISPLAY", QString() } });
    tessivar.start();
    ASSERT_TRUE(spinUntil([&] { return !tessivar.isRunning(); }, 10s));
    EXPECT_NE(tessivar.exitCode(), 0);
    EXPECT_EQ(tessivar.output(), "tessivar: no display to show on; start Tessivar inside a desktop session\n");
}

} // namespace
