/*
 * Runs a program as a child process and turns its output into whole lines that a test can query.
 * The constructor fixes the environment, start launches the program, and each readyRead signal
 * appends to the shared line list. The queries read only that list, so they see new text only
 * after the event loop has delivered the signal.
 */
#include "Support/RunningApplication.h"

#include "Support/DesktopSession.h"

#include <algorithm>

namespace testing_support {

RunningApplication::RunningApplication(
    std::filesystem::path program, std::filesystem::path home, std::map<QString, QString> environment)
    : m_program(std::move(program))
{
    QProcessEnvironment variables = environmentFor(home);
    // Applied after the home folders are set, so an entry here can replace even HOME. A null
    // QString unsets an inherited variable, while an empty one sets it to an empty value.
    for (const auto& [name, value] : environment) {
        if (value.isNull())
            variables.remove(name);
        else
            variables.insert(name, value);
    }
    m_process.setProcessEnvironment(variables);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { readOutput(); });
}

RunningApplication::~RunningApplication()
{
    // The kill is a last resort after ten seconds, and the wait after it lets QProcess collect the
    // ended child before the member is destroyed.
    if (isRunning() && !terminate(std::chrono::seconds(10))) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QProcessEnvironment RunningApplication::environmentFor(const std::filesystem::path& home)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        variables.insert(name, QString::fromStdString(path.string()));
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home / ".config");
    set("XDG_DATA_HOME", home / ".local/share");
    set("XDG_CACHE_HOME", home / ".cache");
    return variables;
}

void RunningApplication::start(const QStringList& arguments)
{
    m_process.start(QString::fromStdString(m_program.string()), arguments);
    m_process.waitForStarted();
}

void RunningApplication::readOutput()
{
    // A read can stop in the middle of a line, so the unfinished end stays in m_partial: "rea"
    // followed by "dy\n" yields the single line "ready". Text without its newline is not yet
    // visible to the queries.
    m_partial += m_process.readAll().toStdString();
    size_t end;
    while ((end = m_partial.find('\n')) != std::string::npos) {
        m_lines.push_back(m_partial.substr(0, end));
        m_partial.erase(0, end + 1);
    }
}

size_t RunningApplication::count(const std::string& text) const
{
    // Counts lines, not occurrences: a line holding the text twice adds one.
    return static_cast<size_t>(std::count_if(
        m_lines.begin(), m_lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

bool RunningApplication::waitFor(const std::string& text, std::chrono::milliseconds limit, size_t times)
{
    return spinUntil([&] { return count(text) >= times; }, limit);
}

std::string RunningApplication::after(const std::string& text) const
{
    // The result is also empty when the matching line ends with the text.
    for (const std::string& line : m_lines) {
        const size_t found = line.find(text);
        if (found != std::string::npos)
            return line.substr(found + text.size());
    }
    return {};
}

std::string RunningApplication::output() const
{
    std::string all;
    for (const std::string& line : m_lines)
        all += line + '\n';
    return all;
}

bool RunningApplication::terminate(std::chrono::milliseconds limit)
{
    m_process.terminate();
    return spinUntil([&] { return !isRunning(); }, limit);
}

} // namespace testing_support
