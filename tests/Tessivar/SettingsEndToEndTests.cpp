// The real tessivar program's settings window on the test desktop. Its
// controls are found on the accessibility bus, as a screen reader finds
// them, and pressed with the X server's pointer and keys: each general
// setting changed and taking effect in the program (the audio cues heard or
// not on the speakers, auto-paste deciding whether a dictation is pasted,
// the auto-stop timeout ending a silent dictation, launch at login writing
// and removing the autostart entry, the failed model download retried), the
// history searched, copied, deleted and cleared, the permission rows
// following the desktop's sound server and notification daemon as they go
// and come back, and dictations rewritten through a real on-device model
// server with the persona of their application.
#include "Platform/Base/UnicodeText.h"
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Support/AccessibleApplication.h"
#include "Support/DesktopSession.h"
#include "Support/FakeLoginItem.h"
#include "Support/LoopbackHubServer.h"
#include "Support/RunningApplication.h"
#include "Support/TemporaryDirectory.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/State/AppState.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

const QString settingsTitle = "Tessivar Settings";
const QString popoverTitle = "Tessivar";

// The settings window and what it opens: its sheets, alerts and menus.
bool ofTheSettings(const QString& title)
{
    return title != popoverTitle;
}

// The whole screen, for a look at what the test did, where TESSIVAR_SCREENSHOTS names a folder.
void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", folder + "/" + QString::fromStdString(name) + ".png" });
}
constexpr auto repository = "Quenlith/parakeet-tdt-0.6b-v3-coreml";

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Without the white space at either end, and with the line ends of every system as one.
std::string trimmed(std::string text)
{
    return QString::fromStdString(text).replace("\r\n", "\n").trimmed().toStdString();
}

// What the desktop's speakers play, heard through their monitor: the
// program's cues go there, the speech played into the room does not.
class Speakers {
public:
    Speakers()
    {
        QObject::connect(&m_recorder, &QProcess::readyReadStandardOutput, [this] { listen(); });
        m_recorder.start("parec",
            { "-d", "speakers.monitor", "--raw", "--format=s16le", "--channels=1", "--rate=8000",
                "--latency-msec=20" });
        m_recorder.waitForStarted();
    }
    ~Speakers()
    {
        m_recorder.kill();
        m_recorder.waitForFinished(2000);
    }

    bool heardSomething() const { return m_loudest > 1000; }

private:
    void listen()
    {
        const QByteArray samples = m_recorder.readAllStandardOutput();
        for (qsizetype at = 0; at + 1 < samples.size(); at += 2) {
            const auto sample
                = static_cast<qint16>(static_cast<quint8>(samples[at]) | (static_cast<quint8>(samples[at + 1]) << 8));
            m_loudest = std::max(m_loudest, std::abs(static_cast<int>(sample)));
        }
    }

    QProcess m_recorder;
    int m_loudest = 0;
};

class TheProgramsSettings : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        // The hub has the models, and so has the program's cache, as after an earlier run.
        const fs::path models = fs::path(TESSIVAR_STAND_IN_NETWORKS) / "v3" / "parakeet-tdt-0.6b-v3-coreml";
        for (const fs::path& copy : { hubFolder.path() / repository, cachedModels() }) {
            fs::create_directories(copy.parent_path());
            fs::copy(models, copy, fs::copy_options::recursive);
        }
        speech = trimmed(readFile(fs::path(TESSIVAR_STAND_IN_NETWORKS) / "tones-44k-stereo.txt"));
        state().hasCompletedOnboarding = true;
        defaults.reset();
        appState.reset();
    }

    // The settings in the program's own file, as a returning user left them.
    tessivar::AppState& state()
    {
        if (!appState) {
            defaults = std::make_unique<platform::JsonUserDefaults>(settingsFile());
            appState = std::make_unique<tessivar::AppState>(*defaults, loginItem);
        }
        return *appState;
    }
    fs::path cachedModels() const { return home.path() / ".local/share/Orvanta/Models/parakeet-tdt-0.6b-v3-coreml"; }
    fs::path settingsFile() const { return home.path() / ".config" / "Tessivar" / "settings.json"; }
    // What the program has stored, read from its file anew.
    std::optional<bool> storedBoolean(std::string_view key) const
    {
        return platform::JsonUserDefaults(settingsFile()).boolean(key);
    }
    std::optional<double> storedNumber(std::string_view key) const
    {
        return platform::JsonUserDefaults(settingsFile()).number(key);
    }

    // The program, started as the user starts it, with its models in place,
    // its shortcut bound and its popover open; false when it got no further.
    bool startTessivar(std::map<QString, QString> environment = {})
    {
        defaults.reset();
        appState.reset();
        environment.emplace("REGISTRY_URL", QString::fromStdString(hub.baseURL()));
        environment.emplace("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        tessivar = std::make_unique<RunningApplication>(TESSIVAR_PROGRAM, home.path(), environment);
        tessivar->start();
        screenReader = std::make_unique<AccessibleApplication>(tessivar->processId());
        return tessivar->waitFor("Popover shown", 120s) && tessivar->waitFor("Shortcut verified successfully: ", 60s)
            && spinUntil([&] { return screenReader->isReachable(); }, 20s);
    }

    // The popover's Settings opens the window; it is made tall enough to show
    // every page whole, as a user may drag it.
    bool openSettings()
    {
        const auto button = screenReader->waitFor(
            AccessibleApplication::titled(popoverTitle), "Settings", AccessibleRole::pushButton);
        if (!button)
            return false;
        pointAndClick(*button);
        if (!tessivar->waitFor("Settings window opened", 10s))
            return false;
        const auto found = run("xdotool", { "search", "--sync", "--onlyvisible", "--name", "^" + settingsTitle + "$" });
        settingsWindow = QString::fromStdString(found.output.substr(0, found.output.find('\n')));
        run("xdotool", { "windowsize", settingsWindow, "820", "1400" });
        return spinUntil(
            [&] {
                const auto elements = screenReader->elements(AccessibleApplication::titled(settingsTitle));
                return !elements.empty() && elements.front().extents.height() >= 1300;
            },
            10s);
    }

    std::optional<AccessibleElement> control(const QString& name, std::optional<AccessibleRole> role = std::nullopt)
    {
        return screenReader->waitFor(ofTheSettings, name, role, 20s);
    }
    bool showing(const QString& name, std::optional<AccessibleRole> role = std::nullopt)
    {
        return screenReader->find(ofTheSettings, name, role).has_value();
    }

    // Clicks the control once it takes clicks, and serves the event loop until the click has done what it should.
    bool click(const QString& name, std::optional<AccessibleRole> role, const std::function<bool()>& done)
    {
        std::optional<AccessibleElement> found;
        const auto enabled = [&] {
            found = screenReader->find(ofTheSettings, name, role);
            return found && found->has(AccessibleState::enabled);
        };
        if (!spinUntil(enabled, 20s))
            return false;
        pointAndClick(*found);
        if (spinUntil(done, 20s))
            return true;
        screenshot("nothing-came-of-clicking-" + name.toStdString());
        return false;
    }

    // A page chosen in the sidebar: its heading shows.
    bool choose(const QString& page)
    {
        return click(page, AccessibleRole::listItem,
            [&] { return screenReader->find(ofTheSettings, page, AccessibleRole::label).has_value(); });
    }

    bool focused(const QString& name)
    {
        const auto found = screenReader->find(ofTheSettings, name);
        return found && found->has(AccessibleState::focused);
    }

    // A picker's menu is open when its choices show.
    bool menuShows(const QString& choice)
    {
        return screenReader->find([](const QString&) { return true; }, choice, AccessibleRole::listItem).has_value();
    }

    QString shortcut() const
    {
        return tessivar->after("Shortcut verified successfully: ").starts_with("Ctrl+Alt+Space") ? "ctrl+alt+space"
                                                                                                 : "alt+space";
    }

    // The shortcut pressed until the recording stops for the stops-th time: a
    // press right after the start is taken for a key bounce, and said so.
    bool stopWithTheShortcut(size_t stops)
    {
        constexpr auto stopped = "[OrvantaSpeechRecognition] Stopping recording...";
        constexpr auto bounced = "Debounced rapid keypress";
        for (int press = 0; press < 10; ++press) {
            const size_t bouncesBefore = tessivar->count(bounced);
            run("xdotool", { "key", shortcut() });
            spinUntil(
                [&] { return tessivar->count(stopped) >= stops || tessivar->count(bounced) > bouncesBefore; }, 10s);
            if (tessivar->count(stopped) >= stops)
                return true;
        }
        return false;
    }

    // A control of a sheet or an alert over the settings window.
    std::optional<AccessibleElement> inASheet(const QString& name)
    {
        return screenReader->find(
            [](const QString& title) { return title != popoverTitle && title != settingsTitle; }, name);
    }
    bool clickInASheet(const QString& name, const std::function<bool()>& done)
    {
        std::optional<AccessibleElement> found;
        if (!spinUntil([&] { return (found = inASheet(name)).has_value(); }, 20s))
            return false;
        pointAndClick(*found);
        return spinUntil(done, 20s);
    }

    std::vector<tessivar::AppRule> storedRules() const
    {
        platform::JsonUserDefaults stored(settingsFile());
        FakeLoginItem noLogin;
        return tessivar::AppState(stored, noLogin).appRules.get();
    }

    bool isChecked(const QString& name)
    {
        const auto found = control(name, AccessibleRole::checkBox);
        return found && found->has(AccessibleState::checked);
    }

    // Presses the shortcut, plays the speech into the room, presses it again;
    // true once the program has transcribed it.
    bool dictate()
    {
        const QString chord = shortcut();
        const size_t recordings = tessivar->count("Starting recording with Orvanta");
        const size_t transcriptions = tessivar->count("[TessivarAppDelegate] Transcription complete: ");
        run("xdotool", { "key", chord });
        if (!tessivar->waitFor("Starting recording with Orvanta", 10s, recordings + 1))
            return false;
        QProcess player;
        if (!playIntoRoom(TESSIVAR_STAND_IN_NETWORKS "/tones-44k-stereo.wav", folder.path().string(), player))
            return false;
        spinUntil([&] { return player.state() == QProcess::NotRunning; }, 60s);
        // The last words have reached the recording once it hears silence after them.
        constexpr auto silence = "max amplitude: 0.000000";
        tessivar->waitFor(silence, 10s, tessivar->count(silence) + 1);
        run("xdotool", { "key", chord });
        return tessivar->waitFor("[TessivarAppDelegate] Transcription complete: ", 120s, transcriptions + 1);
    }

    std::string openEditor()
    {
        programs.start("mousepad", { QString::fromStdString((folder.path() / "dictated.txt").string()) });
        return waitForWindow("Mousepad");
    }

    // What the editor holds, copied out of it over a marker.
    std::string editorText(const std::string& editor)
    {
        focusWindow(editor);
        clipboard.writeText(platform::Selection::clipboard, "nothing was copied");
        // Selected, copied, and the cursor put back at the end, where the next text goes.
        run("xdotool", { "key", "ctrl+a", "ctrl+c", "ctrl+End" });
        std::string text;
        spinUntil(
            [&] {
                text = clipboard.text(platform::Selection::clipboard).value_or("");
                return text != "nothing was copied";
            },
            5s);
        return text == "nothing was copied" ? std::string() : text;
    }

    fs::path historyFolder() const { return home.path() / ".local/share/Tessivar/History"; }
    std::vector<tessivar::TranscriptionRecord> history() const
    {
        tessivar::TranscriptionHistoryStore store(historyFolder());
        return store.getAll().result();
    }

    TemporaryDirectory home;
    TemporaryDirectory folder;
    TemporaryDirectory hubFolder;
    LoopbackHubServer hub { hubFolder.path() };
    FakeLoginItem loginItem;
    std::unique_ptr<platform::JsonUserDefaults> defaults;
    std::unique_ptr<tessivar::AppState> appState;
    StartedPrograms programs;
    platform::QtPasteboard clipboard;
    std::unique_ptr<RunningApplication> tessivar;
    std::unique_ptr<AccessibleApplication> screenReader;
    QString settingsWindow;
    std::string speech;
};

TEST_F(TheProgramsSettings, EachGeneralSettingTakesEffectInTheProgram)
{
    state().silenceTimeoutSeconds = 30.0;
    ASSERT_TRUE(startTessivar()) << tessivar->output();
    ASSERT_TRUE(openSettings()) << tessivar->output();

    // Launch at login writes the desktop's autostart entry for this program, and removes it.
    const fs::path entry = home.path() / ".config" / "autostart" / "tessivar.desktop";
    ASSERT_FALSE(isChecked("Launch at login"));
    ASSERT_TRUE(click("Launch at login", AccessibleRole::checkBox, [&] { return fs::exists(entry); }));
    EXPECT_NE(readFile(entry).find("Exec=\"" + fs::canonical(TESSIVAR_PROGRAM).string() + "\"\n"), std::string::npos)
        << readFile(entry);
    EXPECT_TRUE(spinUntil([&] { return isChecked("Launch at login"); }, 5s));
    ASSERT_TRUE(click("Launch at login", AccessibleRole::checkBox, [&] { return !fs::exists(entry); }));

    // The cues off and the auto-stop at 15 seconds: a dictation that hears
    // nothing ends by itself after 15 seconds, and the speakers stay silent.
    ASSERT_TRUE(isChecked("Audio Cues"));
    ASSERT_TRUE(
        click("Audio Cues", AccessibleRole::checkBox, [&] { return storedBoolean("soundFeedbackEnabled") == false; }));
    ASSERT_TRUE(click("30s", AccessibleRole::comboBox, [&] { return menuShows("Unlimited"); }));
    ASSERT_TRUE(click("15s", AccessibleRole::listItem, [&] { return storedNumber("silenceTimeoutSeconds") == 15.0; }));
    Speakers speakers;
    run("xdotool", { "key", shortcut() });
    ASSERT_TRUE(tessivar->waitFor("Starting recording with Orvanta", 10s)) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Silence timeout reached after 15.0s, stopping recording", 60s))
        << tessivar->output();
    EXPECT_TRUE(tessivar->said("Starting silence detection timer with timeout: 15.0s")) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("[OrvantaSpeechRecognition] Stopping recording...", 10s)) << tessivar->output();
    EXPECT_FALSE(speakers.heardSomething()) << "no cue at the start or the stop";

    // The cues on again: the next dictation starts with a sound.
    ASSERT_TRUE(
        click("Audio Cues", AccessibleRole::checkBox, [&] { return storedBoolean("soundFeedbackEnabled") == true; }));
    run("xdotool", { "key", shortcut() });
    ASSERT_TRUE(tessivar->waitFor("Starting recording with Orvanta", 10s, 2)) << tessivar->output();
    EXPECT_TRUE(spinUntil([&] { return speakers.heardSomething(); }, 10s)) << "the start cue";
    ASSERT_TRUE(stopWithTheShortcut(2)) << tessivar->output();
}

TEST_F(TheProgramsSettings, AutoPasteDecidesWhetherADictationIsTypedIntoTheEditor)
{
    const std::string editor = openEditor();
    ASSERT_FALSE(editor.empty());
    ASSERT_TRUE(startTessivar()) << tessivar->output();
    ASSERT_TRUE(openSettings()) << tessivar->output();
    ASSERT_TRUE(isChecked("Auto-paste transcripts")) << "on where the desktop lets the program type";

    // Off: the dictation is kept in the history, and the editor and the clipboard are left alone.
    ASSERT_TRUE(click("Auto-paste transcripts", AccessibleRole::checkBox,
        [&] { return storedBoolean("autoPasteEnabled") == false; }));
    focusWindow(editor);
    clipboard.writeText(platform::Selection::clipboard, "kept by the user");
    ASSERT_TRUE(dictate()) << tessivar->output();
    ASSERT_TRUE(spinUntil([&] { return history().size() == 1; }, 10s));
    EXPECT_EQ(history().front().processedText, speech);
    EXPECT_EQ(clipboard.text(platform::Selection::clipboard), "kept by the user");
    EXPECT_FALSE(tessivar->said("Auto-pasting transcript...")) << tessivar->output();
    focusWindow(editor);
    typeText("!");
    EXPECT_EQ(editorText(editor), "!") << "the editor holds only what the user typed";

    // On again: the next one is typed into the editor.
    focusWindow(settingsWindow.toStdString());
    ASSERT_TRUE(click(
        "Auto-paste transcripts", AccessibleRole::checkBox, [&] { return storedBoolean("autoPasteEnabled") == true; }));
    focusWindow(editor);
    ASSERT_TRUE(dictate()) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Paste simulation: SUCCESS", 20s)) << tessivar->output();
    // The clipboard given back after the paste may land on the test's own copy: it copies again.
    std::string typed;
    EXPECT_TRUE(spinUntil([&] { return (typed = editorText(editor)) == "!" + speech; }, 10s)) << typed;
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(TheProgramsSettings, DownloadModelRetriesTheFailedDownload)
{
    // The cached encoder is damaged, and the hub lacks it at first.
    const fs::path graph = hubFolder.path() / repository / "Encoder.mlmodelc" / "encoder.onnx";
    const fs::path hidden = hubFolder.path() / "encoder.onnx.hidden";
    fs::rename(graph, hidden);
    std::ofstream(cachedModels() / "Encoder.mlmodelc" / "encoder.onnx", std::ios::trunc) << "damaged";
    ASSERT_TRUE(startTessivar()) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Model download failed", 120s)) << tessivar->output();
    ASSERT_TRUE(openSettings()) << tessivar->output();
    ASSERT_TRUE(control("Not ready")) << "the model's status";
    screenshot("settings-general-download-failed");

    fs::rename(hidden, graph);
    const size_t encoderFetches = hub.requestCount("encoder.onnx");
    ASSERT_TRUE(click("Download model", AccessibleRole::pushButton, [&] { return showing("Ready"); }))
        << tessivar->output();
    EXPECT_TRUE(tessivar->said("Models pre-loaded")) << tessivar->output();
    EXPECT_GT(hub.requestCount("encoder.onnx"), encoderFetches) << "fetched from the hub again";
    EXPECT_FALSE(showing("Download model"));
}

TEST_F(TheProgramsSettings, TheHistoryIsSearchedCopiedDeletedAndCleared)
{
    tessivar::TranscriptionHistoryStore store(historyFolder());
    const auto save = [&](std::string raw, std::string delivered, std::chrono::minutes ago, const char* app,
                          const char* persona = nullptr) {
        tessivar::TranscriptionRecord record;
        record.id = tessivar::Uuid::random();
        record.timestamp = std::chrono::system_clock::now() - ago;
        record.duration = 3;
        record.rawText = std::move(raw);
        record.processedText = std::move(delivered);
        if (app)
            record.appName = app;
        if (persona)
            record.personaId = platform::lowercased(record.personaName.emplace(persona));
        ASSERT_FALSE(store.add(record).result()) << "saved";
    };
    save("lets meet at ten", "Let's meet at ten.", 1min, "Mail", "Professional");
    save("buy oat milk", "Buy oat milk.", 5min, "Terminal");
    save("call the plumber", "call the plumber", 9min, nullptr);
    const auto files = [&] { return std::distance(fs::directory_iterator(historyFolder()), fs::directory_iterator()); };
    ASSERT_TRUE(startTessivar()) << tessivar->output();
    ASSERT_TRUE(openSettings()) << tessivar->output();
    ASSERT_TRUE(choose("History"));
    ASSERT_TRUE(control("3 transcriptions"));
    const auto cards = [&] {
        int count = 0;
        for (const auto& element : screenReader->elements(ofTheSettings))
            count += element.name == "Delete this transcription";
        return count;
    };
    EXPECT_EQ(cards(), 3);

    // A search by the application's name, in capitals, and both copies.
    ASSERT_TRUE(click("Search transcriptions...", {}, [&] { return focused("Search transcriptions..."); }));
    typeText("MAIL");
    ASSERT_TRUE(spinUntil([&] { return cards() == 1; }, 10s));
    screenshot("settings-history-searched");
    ASSERT_TRUE(click("Copy Original", {}, [&] {
        return clipboard.text(platform::Selection::clipboard) == std::optional<std::string>("lets meet at ten");
    }));
    ASSERT_TRUE(click("Copy Processed (Professional)", {}, [&] {
        return clipboard.text(platform::Selection::clipboard) == std::optional<std::string>("Let's meet at ten.");
    }));
    ASSERT_TRUE(click("Clear search", {}, [&] { return cards() == 3; }));

    // Delete: Cancel keeps the record, Delete removes it.
    ASSERT_TRUE(click("Delete this transcription", {}, [&] { return showing("Cancel"); }));
    ASSERT_TRUE(click("Cancel", AccessibleRole::pushButton, [&] { return !showing("Cancel"); }));
    EXPECT_EQ(files(), 3);
    ASSERT_TRUE(click("Delete this transcription", {}, [&] { return showing("Delete", AccessibleRole::pushButton); }));
    ASSERT_TRUE(click("Delete", AccessibleRole::pushButton, [&] { return files() == 2 && cards() == 2; }));
    EXPECT_TRUE(control("2 transcriptions"));
    EXPECT_FALSE(showing("lets meet at ten")) << "the newest went";

    // Clear all: Escape on the question keeps everything, its confirmation removes all.
    ASSERT_TRUE(click("History settings", {}, [&] { return showing("Clear All History"); }));
    ASSERT_TRUE(click("Clear All History", {}, [&] { return showing("Clear All", AccessibleRole::pushButton); }));
    run("xdotool", { "key", "Escape" });
    ASSERT_TRUE(spinUntil([&] { return !showing("Clear All", AccessibleRole::pushButton); }, 10s));
    EXPECT_EQ(files(), 2);
    ASSERT_TRUE(click("History settings", {}, [&] { return showing("Clear All History"); }));
    ASSERT_TRUE(click("Clear All History", {}, [&] { return showing("Clear All", AccessibleRole::pushButton); }));
    ASSERT_TRUE(click("Clear All", AccessibleRole::pushButton, [&] { return files() == 0 && cards() == 0; }));
    EXPECT_TRUE(control("No transcription history"));
}

// The permission rows follow the desktop's own services: the test ends the
// test desktop's sound server and notification daemon by their ids, and
// starts new ones in their place, which it ends again.
TEST_F(TheProgramsSettings, ThePermissionRowsFollowTheSoundServerAndTheNotificationDaemon)
{
    const char* soundServer = std::getenv("TEST_DESKTOP_SOUND_SERVER_PID");
    const char* notifications = std::getenv("TEST_DESKTOP_NOTIFICATIONS_PID");
    ASSERT_TRUE(soundServer && notifications) << "the test desktop names its services";
    ASSERT_TRUE(startTessivar()) << tessivar->output();
    ASSERT_TRUE(openSettings()) << tessivar->output();
    ASSERT_TRUE(choose("Permissions"));
    ASSERT_TRUE(control("All required permissions granted"));
    EXPECT_FALSE(showing("Grant Microphone"));
    EXPECT_FALSE(showing("Grant Notifications"));

    ::kill(std::atoi(soundServer), SIGTERM);
    EXPECT_TRUE(control("Grant Microphone")) << "no sound server, no microphone";
    EXPECT_TRUE(control("Grant required permissions to enable transcription"));
    ::kill(std::atoi(notifications), SIGTERM);
    EXPECT_TRUE(control("Grant Notifications")) << "no one to show notifications";
    screenshot("settings-permissions-without-services");

    const QString root = qEnvironmentVariable("TEST_DESKTOP_ROOT");
    programs.start("pulseaudio",
        { "-n", "-F", root + "/pulse.pa", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
            "--use-pid-file=no", "--system=no" });
    EXPECT_TRUE(spinUntil([&] { return !showing("Grant Microphone"); }, 30s)) << "a sound server again";
    EXPECT_TRUE(control("All required permissions granted"));
    programs.start("dunst", { "-config", qEnvironmentVariable("XDG_CONFIG_HOME") + "/dunst/dunstrc" });
    EXPECT_TRUE(spinUntil([&] { return !showing("Grant Notifications"); }, 30s)) << "a notification daemon again";
}

// The small instruction model behind the model server of this machine.
constexpr auto onDeviceModel = "HuggingFaceTB/SmolLM2-135M-Instruct";

TEST_F(TheProgramsSettings, ADictationIsRewrittenOnTheDeviceWithThePersonaOfItsApplication)
{
    const fs::path python = TESSIVAR_LOCAL_MODEL_PYTHON;
    std::error_code unreachable; // another user's environment, say
    if (!fs::exists(python, unreachable))
        GTEST_SKIP() << "no model server environment at " << python
                     << "; make it with scripts/local-model-server --install-only";
    const QString ready = QString::fromStdString((folder.path() / "model-server").string());
    QProcess& server = programs.start(QString::fromStdString(python.string()),
        { TESSIVAR_SOURCE_DIR "/tools/local-model-server/serve.py", "--model", onDeviceModel, "--port", "0",
            "--ready-file", ready });
    // The first start downloads the model from the hub.
    ASSERT_TRUE(spinUntil([&] { return QFile(ready).size() > 0 || server.state() == QProcess::NotRunning; }, 10min));
    ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().toStdString();
    QFile address(ready);
    ASSERT_TRUE(address.open(QIODevice::ReadOnly));

    state().selectedPersonaId = std::string("cleanup");
    state().selectedAIProviderId = std::string("apple-intelligence");
    state().useSmartAppDetection = true;
    const std::string editor = openEditor();
    ASSERT_FALSE(editor.empty());
    QProcess& field = programs.start(TESSIVAR_TEXT_FIELD_WINDOW, {});
    std::string fieldText;
    QObject::connect(&field, &QProcess::readyReadStandardOutput, [&] {
        for (const QString& line : QString::fromUtf8(field.readAllStandardOutput()).split('\n'))
            if (line.startsWith("text:"))
                fieldText = line.mid(5).toStdString();
    });
    const std::string textField = waitForWindow("text-field-window");
    ASSERT_FALSE(textField.empty());
    ASSERT_TRUE(startTessivar({ { "TESSIVAR_LOCAL_MODEL_URL", QString::fromUtf8(address.readAll().trimmed()) },
        { "TESSIVAR_LOCAL_MODEL", QString() } }))
        << tessivar->output();

    // Personas switched on in the window, and the running editor bound to
    // Concise through the selector and the rule picker.
    ASSERT_TRUE(openSettings()) << tessivar->output();
    ASSERT_TRUE(choose("Personas"));
    ASSERT_TRUE(
        click("Enable personas", AccessibleRole::checkBox, [&] { return storedBoolean("personasEnabled") == true; }));
    ASSERT_TRUE(click("Add app rule", AccessibleRole::pushButton, [&] { return inASheet("Mousepad").has_value(); }));
    ASSERT_TRUE(clickInASheet("Mousepad", [&] { return inASheet("Save").has_value(); }));
    const auto concise = inASheet("Concise");
    ASSERT_TRUE(concise);
    pointAndClick(*concise);
    ASSERT_TRUE(clickInASheet("Save", [&] {
        const auto rules = storedRules();
        return rules.size() == 1 && rules.front().personaId == "concise";
    }));
    EXPECT_EQ(storedRules().front().appName, "Mousepad");
    EXPECT_TRUE(screenReader->waitFor(
        AccessibleApplication::titled(settingsTitle), "Edit Mousepad", AccessibleRole::pushButton, 20s))
        << "the section lists the new rule";
    screenshot("settings-personas-with-a-rule");

    focusWindow(editor);
    ASSERT_TRUE(dictate()) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Paste simulation: SUCCESS", 180s)) << tessivar->output();
    EXPECT_TRUE(tessivar->said("Using app-specific persona for Mousepad: concise")) << tessivar->output();
    focusWindow(textField);
    ASSERT_TRUE(dictate()) << tessivar->output();
    ASSERT_TRUE(tessivar->waitFor("Paste simulation: SUCCESS", 180s, 2)) << tessivar->output();
    EXPECT_TRUE(tessivar->said("Using default persona: cleanup")) << tessivar->output();
    EXPECT_FALSE(tessivar->said("Persona not applied")) << tessivar->output();

    // Each was rewritten by the model with its own persona, and that is what was typed.
    std::map<std::string, tessivar::TranscriptionRecord> byApplication;
    for (const auto& record : history())
        byApplication[record.appName.value_or("")] = record;
    ASSERT_EQ(byApplication.size(), 2u);
    const auto& intoEditor = byApplication["Mousepad"];
    EXPECT_EQ(intoEditor.personaName, std::optional<std::string>("Concise"));
    EXPECT_EQ(intoEditor.rawText, speech);
    EXPECT_FALSE(intoEditor.processedText.empty());
    EXPECT_NE(intoEditor.processedText, speech) << "rewritten by the model";
    EXPECT_EQ(trimmed(editorText(editor)), trimmed(intoEditor.processedText));
    const auto intoField = std::find_if(byApplication.begin(), byApplication.end(), [](const auto& entry) {
        return entry.first != "Mousepad";
    })->second;
    EXPECT_EQ(intoField.personaName, std::optional<std::string>("Cleanup"));
    EXPECT_EQ(intoField.rawText, speech);
    EXPECT_NE(intoField.processedText, speech) << "rewritten by the model";
    EXPECT_NE(intoField.processedText, intoEditor.processedText) << "each with its own instruction";
    // A field of one line keeps the first line of what is pasted into it.
    const std::string firstLine = trimmed(intoField.processedText.substr(0, intoField.processedText.find('\n')));
    EXPECT_TRUE(spinUntil([&] { return trimmed(fieldText) == firstLine; }, 10s))
        << fieldText << " | " << intoField.processedText;
    std::cout << "rewritten for the editor: " << intoEditor.processedText
              << "\nfor the field: " << intoField.processedText << '\n';
}

} // namespace
