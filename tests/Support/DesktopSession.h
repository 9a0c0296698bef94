// Helpers for tests that run on the test desktop: running the desktop's own
// tools, starting programs that the test ends again, and waiting on the Qt event
// loop for something real to happen (a window, a key press, a sound) with a limit.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline bool onTestDesktop()
{
    return std::getenv("TESSIVAR_TEST_DESKTOP") != nullptr;
}

inline std::string windowManager()
{
    const char* name = std::getenv("TESSIVAR_TEST_WINDOW_MANAGER");
    return name ? name : "none";
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a program to its end, without a shell.
inline CommandResult run(
    const QString& program, const QStringList& arguments, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(static_cast<int>(limit.count())))
        return {};
    return { process.exitCode(), process.readAllStandardOutput().toStdString() };
}

// Serves the event loop until the condition holds or the limit has passed.
template <typename Condition>
bool spinUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void spinFor(std::chrono::milliseconds duration)
{
    spinUntil([] { return false; }, duration);
}

// Programs started for a test, ended when it ends.
class StartedPrograms {
public:
    ~StartedPrograms()
    {
        for (auto& process : m_processes) {
            process->terminate();
            if (!process->waitForFinished(2000))
                process->kill();
            process->waitForFinished(2000);
        }
    }

    QProcess& start(const QString& program, const QStringList& arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        m_processes.back()->start(program, arguments);
        m_processes.back()->waitForStarted();
        return *m_processes.back();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The id of the first window of the class, waiting for it to be mapped; empty when none came.
inline std::string waitForWindow(const QString& windowClass)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto found = run("xdotool", { "search", "--onlyvisible", "--class", windowClass });
        if (found.exitCode == 0 && !found.output.empty())
            return found.output.substr(0, found.output.find('\n'));
        spinFor(std::chrono::milliseconds(100));
    }
    return {};
}

// Starts playing the sound file into the test desktop's room, which its
// microphone hears. It is first converted to the room's own rate, in the
// folder, so that the sound server does not resample it. False when the
// conversion failed.
inline bool playIntoRoom(const std::string& sound, const std::string& folder, QProcess& player)
{
    const QString played = QString::fromStdString(folder) + "/played-48000.wav";
    if (run("sox", { QString::fromStdString(sound), "-r", "48000", played }).exitCode != 0)
        return false;
    player.start("paplay", { "-d", "room", played });
    return true;
}

// Gives the window the keyboard focus; with a window manager it becomes the active window too.
inline void focusWindow(const std::string& window)
{
    const QString id = QString::fromStdString(window);
    if (windowManager() == "none")
        run("xdotool", { "windowfocus", "--sync", id });
    else
        run("xdotool", { "windowactivate", "--sync", id });
    spinFor(std::chrono::milliseconds(200));
}

// A press of the real pointer in the middle of the widget (a QWidget), then
// the event loop served until the press has done what it should: whatever the
// load on the machine, the next step starts from the state this one brought
// about. False when the pointer never reached the widget or nothing came of it.
template <typename Widget, typename Condition> bool pointAndClick(Widget& widget, Condition done)
{
    // Not --sync, which waits for ever for a pointer that is already there:
    // the widget says when the pointer is over it. A window that the window
    // manager has only just placed may still move: the pointer follows.
    const auto pointAt = [&widget] {
        const QPoint centre = widget.mapToGlobal(widget.rect().center());
        run("xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) });
        return spinUntil([&] { return widget.underMouse(); }, std::chrono::seconds(1));
    };
    if (!spinUntil(pointAt, std::chrono::seconds(10)))
        return false;
    run("xdotool", { "click", "1" });
    return spinUntil(done, std::chrono::seconds(20));
}

// Keys pressed on the real keyboard, as xdotool names them ("ctrl+Return").
inline void pressKeys(const QString& keys)
{
    run("xdotool", { "key", "--clearmodifiers", keys });
    spinFor(std::chrono::milliseconds(200));
}

// Text typed on the real keyboard into the focused window.
inline void typeText(const QString& text)
{
    run("xdotool", { "type", "--delay", "30", text });
    spinFor(std::chrono::milliseconds(200));
}

} // namespace testing_support
