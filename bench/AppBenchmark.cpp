// Drives the real tessivar program as a user would, inside the test desktop
// (tests/Support/test-desktop -- build/bin/tessivar-bench app): a returning
// user's home with the models already in place, the program started, the
// shortcut pressed around recorded speech played into the microphone, and the
// popover asked for while the models load and while a recording is
// transcribed. Times come from the moment the program's lines arrive. One JSON
// line:
//   launch_to_ready_ms       start to models loaded and shortcut registered (files in the page cache)
//   bare_load_ms             a process of its own loading the same graphs in bare ONNX Runtime sessions, after each
//   launch shortcut_to_capture_ms   shortcut press to the microphone stream delivering its format stop_to_paste_ms
//   second press to the paste chord sent, and recognition_ms of it from the metrics paste_added_ms stop_to_paste_ms
//   less the recognition and the program's fixed waits (the
//                            last blocks' 300 ms drain, 50 ms before the chord)
//   popover_during_load_ms, popover_during_transcription_ms   a second start to the popover shown
//   idle_cpu_ms              processor time over 5 s of idling after the dictation
//   microphone_streams_idle  record streams of the program while idle
//   rss_mb, rss_anon_mb, model_mb
#include "bench/AppBenchmark.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "Platform/Desktop/XcbConnection.h"
#include "Platform/Inference/OnnxGraph.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the program waits for on purpose between the second press and the
// paste: the last microphone blocks draining, and the pasteboard settling
// before the chord.
constexpr std::chrono::milliseconds fixedWaitsBeforePaste { 300 + 50 };

constexpr const char* bareLoadOption = "--bare-load";
constexpr const char* bareLoadDone = "bare load done";

const fs::path defaultSpeech
    = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";

struct Arguments {
    fs::path models;
    fs::path speech = defaultSpeech;
    int runs = 3;
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    if (const char* root = std::getenv("TESSIVAR_REAL_MODELS"))
        arguments.models = fs::path(root) / "int8" / "parakeet-tdt-0.6b-v3-coreml";
    for (int index = 0; index + 1 < argc; index += 2) {
        const std::string_view option = argv[index];
        if (option == "--models")
            arguments.models = argv[index + 1];
        else if (option == "--speech")
            arguments.speech = argv[index + 1];
        else if (option == "--runs")
            arguments.runs = std::max(1, std::atoi(argv[index + 1]));
        else
            return std::nullopt;
    }
    if (argc % 2 != 0 || arguments.models.empty() || !fs::is_directory(arguments.models))
        return std::nullopt;
    return arguments;
}

int runCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.exitCode();
}

// The program, its lines and when each arrived.
class Program {
public:
    Program(const fs::path& executable, const fs::path& home, const QStringList& arguments = {})
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("HOME", QString::fromStdString(home.string()));
        variables.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
        variables.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
        variables.insert("XDG_CACHE_HOME", QString::fromStdString((home / ".cache").string()));
        variables.insert("REGISTRY_URL", "http://127.0.0.1:9"); // nothing is fetched
        m_process.setProcessEnvironment(variables);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_process.start(QString::fromStdString(executable.string()), arguments);
    }
    ~Program()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }
    qint64 processId() const { return m_process.processId(); }

    // Milliseconds since the start at which the count-th line holding text arrived.
    std::optional<double> waitFor(const std::string& text, std::chrono::milliseconds limit, size_t count = 1)
    {
        QElapsedTimer waited;
        waited.start();
        while (true) {
            size_t seen = 0;
            for (const auto& [line, time] : m_lines) {
                if (line.find(text) != std::string::npos && ++seen == count)
                    return time;
            }
            if (waited.elapsed() > limit.count() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(20);
            read();
        }
    }

private:
    void read()
    {
        const double time = now();
        m_partial += m_process.readAll().toStdString();
        size_t end;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            m_lines.emplace_back(m_partial.substr(0, end), time);
            m_partial.erase(0, end + 1);
        }
    }

    QProcess m_process;
    QElapsedTimer m_clock;
    std::vector<std::pair<std::string, double>> m_lines;
    std::string m_partial;
};

void installModels(const fs::path& models, const fs::path& home)
{
    const fs::path target = home / ".local/share/Orvanta/Models/parakeet-tdt-0.6b-v3-coreml";
    fs::create_directories(target.parent_path());
    std::error_code linkError;
    fs::copy(models, target, fs::copy_options::recursive | fs::copy_options::create_hard_links, linkError);
    if (linkError)
        fs::copy(models, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path settings = home / ".config/Tessivar/settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"hasCompletedOnboarding": {"bool": true}, "soundFeedbackEnabled": {"bool": false}})";
}

std::uintmax_t graphBytes(const fs::path& models)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(models)) {
        if (entry.is_regular_file() && entry.path().extension() == ".onnx")
            bytes += entry.file_size();
    }
    return bytes;
}

// The three graphs loaded as the program loads them (the encoder on every
// core, the others on one thread), in a bare ONNX Runtime session of a
// process of its own: a new process pays for every page it fills, as the
// program does. The runtime optimises each graph as it loads it, as it does
// by default; the program reads the optimised form it saved.
void loadBare(const fs::path& models)
{
    std::vector<std::shared_ptr<platform::OnnxGraph>> graphs;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (const auto& entry : fs::recursive_directory_iterator(models)) {
        if (entry.path().extension() == ".onnx")
            graphs.push_back(platform::OnnxGraph::load(entry.path(),
                entry.path().filename().string().starts_with("encoder") ? cores : 1,
                platform::OnnxGraph::Optimization::eachLoad));
    }
    std::printf("%s\n", bareLoadDone);
    std::fflush(stdout);
}

// From the start of such a process to its graphs loaded.
double bareLoadMilliseconds(const fs::path& self, const fs::path& home, const fs::path& models)
{
    Program bare(self, home, { "app", bareLoadOption, QString::fromStdString(models.string()) });
    const auto loaded = bare.waitFor(bareLoadDone, 120s);
    return loaded ? *loaded : -1;
}

double processorMilliseconds(qint64 processId)
{
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long userTicks = 0, systemTicks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            userTicks = std::stoll(field);
        if (index == 15) {
            systemTicks = std::stoll(field);
            break;
        }
    }
    return static_cast<double>(userTicks + systemTicks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double statusMegabytes(qint64 processId, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":"))
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

int recordStreamsOf(qint64 processId)
{
    QProcess pactl;
    pactl.start("pactl", { "list", "source-outputs" });
    pactl.waitForFinished(10000);
    const std::string listing = pactl.readAllStandardOutput().toStdString();
    const std::string mark = "application.process.id = \"" + std::to_string(processId) + "\"";
    int count = 0;
    for (size_t at = listing.find(mark); at != std::string::npos; at = listing.find(mark, at + 1))
        ++count;
    return count;
}

// The user's shortcut, pressed through the X server's test extension from this
// process, so that no program has to start first.
class Shortcut {
public:
    explicit Shortcut(Program& program)
    {
        // The window manager may hold Alt+Space; the program says which keys it took.
        const bool withControl = program.waitFor("Shortcut verified successfully: Ctrl+Alt+Space", 1ms).has_value();
        const auto map = m_connection.keyboardMap();
        for (xcb_keysym_t keysym : { XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_space }) {
            if (keysym == XKB_KEY_Control_L && !withControl)
                continue;
            if (auto keycode = map.keycodeOf(keysym))
                m_keycodes.push_back(*keycode);
        }
    }

    // Presses and releases the chord; returns the program's clock when the
    // server had the last key down.
    double press(const Program& program)
    {
        for (xcb_keycode_t keycode : m_keycodes)
            send(XCB_KEY_PRESS, keycode);
        const double pressed = program.now();
        for (auto keycode = m_keycodes.rbegin(); keycode != m_keycodes.rend(); ++keycode)
            send(XCB_KEY_RELEASE, *keycode);
        return pressed;
    }

private:
    void send(uint8_t type, xcb_keycode_t keycode)
    {
        xcb_test_fake_input(m_connection.get(), type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

    platform::XcbConnection m_connection;
    std::vector<xcb_keycode_t> m_keycodes;
};

double popoverLatency(const fs::path& executable, const fs::path& home, Program& program, size_t shownBefore)
{
    const double asked = program.now();
    Program second(executable, home);
    const auto shown = program.waitFor("Popover shown", 30s, shownBefore + 1);
    return shown ? *shown - asked : -1;
}

} // namespace

int runAppBenchmark(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[0]) == bareLoadOption) {
        loadBare(argv[1]);
        return 0;
    }
    const auto arguments = parse(argc, argv);
    if (!arguments || !std::getenv("TESSIVAR_TEST_DESKTOP")) {
        std::fprintf(stderr,
            "usage: tests/Support/test-desktop --window-manager openbox -- tessivar-bench app "
            "[--models DIR] [--speech FILE] [--runs N]\n(DIR defaults to TESSIVAR_REAL_MODELS' int8 "
            "graphs)\n");
        return 2;
    }
    int qtArgc = 1;
    char name[] = "tessivar-bench";
    char* qtArgv[] = { name, nullptr };
    QCoreApplication application(qtArgc, qtArgv);
    const fs::path executable = fs::canonical("/proc/self/exe").parent_path() / "tessivar";
    const fs::path home = fs::temp_directory_path() / ("tessivar-bench-app-" + std::to_string(getpid()));
    installModels(arguments->models, home);
    const fs::path played = home / "speech-48000.wav";
    runCommand("sox",
        { QString::fromStdString(arguments->speech.string()), "-r", "48000", "-c", "1",
            QString::fromStdString(played.string()) });

    nlohmann::json figures;
    // Each counted launch is followed by a bare load, so that both see the
    // machine in the same state.
    std::vector<double> launches;
    std::vector<double> bareLoads;
    for (int run = 0; run < arguments->runs + 1; ++run) {
        {
            Program program(executable, home);
            const auto loaded = program.waitFor("Models pre-loaded", 120s);
            const auto registered = program.waitFor("Global shortcuts initialized", 30s);
            if (!loaded || !registered) {
                std::fprintf(stderr, "app: the program did not get ready\n");
                return 1;
            }
            if (run == 0) // the first run fills the page cache
                continue;
            launches.push_back(std::max(*loaded, *registered));
        }
        bareLoads.push_back(bareLoadMilliseconds(fs::canonical("/proc/self/exe"), home, arguments->models));
    }
    std::sort(launches.begin(), launches.end());
    figures["launch_to_ready_ms"] = launches[launches.size() / 2];
    std::sort(bareLoads.begin(), bareLoads.end());
    figures["bare_load_ms"] = bareLoads[bareLoads.size() / 2];

    Program program(executable, home);
    if (!program.waitFor("Pre-loading speech recognition models", 60s))
        return 1;
    figures["popover_during_load_ms"] = popoverLatency(executable, home, program, 0);
    if (!program.waitFor("Global shortcuts initialized", 120s))
        return 1;
    Shortcut shortcut(program);
    // The popover holds the keyboard while it is open, as a menu does.
    runCommand("xdotool", { "key", "Escape" });
    std::this_thread::sleep_for(500ms);

    const double pressed = shortcut.press(program);
    const auto capture = program.waitFor("Input format:", 10s);
    figures["shortcut_to_capture_ms"] = capture ? *capture - pressed : -1;
    QProcess player;
    player.start("paplay", { "-d", "room", QString::fromStdString(played.string()) });
    player.waitForFinished(120000);
    std::this_thread::sleep_for(1s);
    const double stopped = shortcut.press(program);
    figures["popover_during_transcription_ms"] = popoverLatency(executable, home, program, 1);
    const auto pasted = program.waitFor("[TextPaster] Paste simulation:", 120s);
    figures["stop_to_paste_ms"] = pasted ? *pasted - stopped : -1;
    std::this_thread::sleep_for(1s);
    const auto metrics
        = nlohmann::json::parse(std::ifstream(home / ".local/share/Tessivar/recording_metrics.json"), nullptr, false);
    if (metrics.is_array() && !metrics.empty() && metrics.back().contains("transcriptionTimes")) {
        double recognition = 0;
        for (const auto& time : metrics.back()["transcriptionTimes"])
            recognition += time.get<double>();
        figures["recognition_ms"] = recognition * 1000.0;
        if (pasted)
            figures["paste_added_ms"] = *pasted - stopped - recognition * 1000.0 - fixedWaitsBeforePaste.count();
    }

    std::this_thread::sleep_for(2s);
    const double before = processorMilliseconds(program.processId());
    std::this_thread::sleep_for(5s);
    figures["idle_cpu_ms"] = processorMilliseconds(program.processId()) - before;
    figures["microphone_streams_idle"] = recordStreamsOf(program.processId());
    figures["rss_mb"] = statusMegabytes(program.processId(), "VmRSS");
    figures["rss_anon_mb"] = statusMegabytes(program.processId(), "RssAnon");
    figures["model_mb"] = static_cast<double>(graphBytes(arguments->models)) / (1024.0 * 1024.0);
    std::printf("%s\n", figures.dump().c_str());
    fs::remove_all(home);
    return 0;
}

} // namespace bench
