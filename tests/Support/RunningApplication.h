// The real tessivar program, started for a test as a user would start it: its
// own empty home folder, the test desktop's services, and the model hub the
// test names. Its standard output is kept line by line, so that a test can wait
// for what the program says it has done. Ended with the test.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class RunningApplication {
public:
    // home holds the program's configuration, data and cache folders.
    RunningApplication(
        std::filesystem::path program, std::filesystem::path home, std::map<QString, QString> environment = {});
    ~RunningApplication();
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    void start(const QStringList& arguments = {});
    // The number of lines so far that contain text.
    size_t count(const std::string& text) const;
    bool said(const std::string& text) const { return count(text) > 0; }
    // Serves the event loop until the program has said text count times.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit, size_t times = 1);
    // The rest of the first line that holds text, after it.
    std::string after(const std::string& text) const;
    std::string output() const;

    // Asks the program to end as the desktop would, and waits for it.
    bool terminate(std::chrono::milliseconds limit);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    qint64 processId() const { return m_process.processId(); }

    static QProcessEnvironment environmentFor(const std::filesystem::path& home);

private:
    void readOutput();

    std::filesystem::path m_program;
    QProcess m_process;
    std::vector<std::string> m_lines;
    std::string m_partial;
};

} // namespace testing_support
