#include "Platform/Desktop/JsonUserDefaults.h"

#include <ctime>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Log.h"
#include "Platform/Desktop/PrivateFiles.h"
#include "Platform/Desktop/UserDefaultsFile.h"
#include <fmt/format.h>

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view subsystem = "com.tessivar.core";
constexpr std::string_view category = "UserDefaults";

std::string timeStamp(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// path plus suffix, or with "-2", "-3", ... after it when that name is taken:
// an earlier damaged file is never replaced.
fs::path unusedSibling(const fs::path& path, const std::string& suffix)
{
    fs::path candidate = path;
    candidate += suffix;
    std::error_code error;
    for (int number = 2; fs::exists(fs::symlink_status(candidate, error)); ++number) {
        candidate = path;
        candidate += suffix + "-" + std::to_string(number);
    }
    return candidate;
}

} // namespace

JsonUserDefaults::JsonUserDefaults(fs::path file, Clock clock)
    : m_file(std::move(file))
    , m_clock(std::move(clock))
{
    load();
}

JsonUserDefaults& JsonUserDefaults::standard()
{
    static JsonUserDefaults defaults(defaultLocation());
    return defaults;
}

fs::path JsonUserDefaults::defaultLocation()
{
    return userConfigDirectory() / "Tessivar" / "settings.json";
}

void JsonUserDefaults::load()
{
    // A save that a kill cut short left its staging file: the settings file is
    // the earlier one, whole, and the change it held is gone.
    removeInterruptedWrites(m_file);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(m_file, error)))
        return;
    try {
        m_values = UserDefaultsFile::decode(readFile(m_file));
    } catch (const UserDefaultsFile::Damaged& damage) {
        setAside(damage.what());
    } catch (const FileError& failure) {
        setAside(failure.what());
    }
}

void JsonUserDefaults::setAside(const std::string& reason)
{
    m_values.clear();
    const fs::path keptAs = unusedSibling(m_file, ".damaged-" + timeStamp(m_clock()));
    std::error_code error;
    fs::rename(m_file, keptAs, error);
    std::string message;
    if (error) {
        // The file stays where it is, so nothing may be written over it.
        m_persistence = Persistence::keptInMemory;
        message = fmt::format("The settings file {} could not be read ({}) nor set aside, so it is left as it is; "
                              "Tessivar starts with its default settings and keeps changes until it quits.",
            m_file.string(), reason);
    } else {
        message = fmt::format("The settings file {} could not be read ({}). It was kept as {}, and Tessivar "
                              "starts with its default settings.",
            m_file.string(), reason, keptAs.string());
    }
    writeLog(LogLevel::error, subsystem, category, message);
    m_loadProblem = UserDefaultsProblem { std::move(message) };
}

std::optional<DefaultsValue> JsonUserDefaults::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_values.find(key); found != m_values.end())
        return found->second;
    return std::nullopt;
}

void JsonUserDefaults::setValue(std::string_view key, DefaultsValue value)
{
    std::unique_lock lock(m_mutex);
    m_values.insert_or_assign(std::string(key), std::move(value));
    auto problem = save();
    lock.unlock();
    report(std::move(problem));
}

void JsonUserDefaults::removeValue(std::string_view key)
{
    std::unique_lock lock(m_mutex);
    if (auto found = m_values.find(key); found != m_values.end())
        m_values.erase(found);
    auto problem = save();
    lock.unlock();
    report(std::move(problem));
}

void JsonUserDefaults::setProblemObserver(ProblemObserver observer)
{
    std::optional<UserDefaultsProblem> pending;
    {
        std::lock_guard lock(m_mutex);
        m_problemObserver = observer;
        pending = m_loadProblem;
    }
    if (pending && observer)
        observer(*pending);
}

std::optional<UserDefaultsProblem> JsonUserDefaults::loadProblem() const
{
    std::lock_guard lock(m_mutex);
    return m_loadProblem;
}

std::optional<UserDefaultsProblem> JsonUserDefaults::save()
{
    if (m_persistence == Persistence::keptInMemory)
        return std::nullopt;
    try {
        createPrivateDirectories(m_file.parent_path());
        writePrivateFileAtomically(m_file, UserDefaultsFile::encode(m_values));
        m_lastSaveFailed = false;
        return std::nullopt;
    } catch (const FileError& failure) {
        // One message per run of failures: every later change would repeat it.
        if (m_lastSaveFailed)
            return std::nullopt;
        m_lastSaveFailed = true;
        return UserDefaultsProblem { fmt::format(
            "Tessivar could not save its settings: {}. Changes last until Tessivar quits.", failure.what()) };
    }
}

void JsonUserDefaults::report(std::optional<UserDefaultsProblem> problem)
{
    if (!problem)
        return;
    writeLog(LogLevel::error, subsystem, category, problem->message);
    ProblemObserver observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_problemObserver;
    }
    if (observer)
        observer(*problem);
}

} // namespace platform
