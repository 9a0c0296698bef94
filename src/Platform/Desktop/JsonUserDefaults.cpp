#include "Platform/Desktop/JsonUserDefaults.h"

#include <cmath>
#include <ctime>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Log.h"
#include "Platform/Desktop/Base64.h"
#include "Platform/Desktop/PrivateFiles.h"

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view subsystem = "com.tessivar.core";
constexpr std::string_view category = "UserDefaults";

struct DamagedFile {
    std::string reason;
};

// JSON has no numbers for these, so they are kept as text.
std::optional<double> nonFiniteFromText(const std::string& text)
{
    if (text == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf")
        return std::numeric_limits<double>::infinity();
    if (text == "-inf")
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

json encodeDouble(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

DefaultsValue decodeEntry(const std::string& key, const json& entry)
{
    if (!entry.is_object() || entry.size() != 1)
        throw DamagedFile { fmt::format("the value of \"{}\" names no type", key) };
    const auto member = entry.begin();
    const std::string& type = member.key();
    const json& stored = member.value();
    if (type == "bool" && stored.is_boolean())
        return stored.get<bool>();
    if (type == "integer" && stored.is_number_integer())
        return stored.get<std::int64_t>();
    if (type == "double" && stored.is_number())
        return stored.get<double>();
    if (type == "double" && stored.is_string()) {
        if (auto special = nonFiniteFromText(stored.get<std::string>()))
            return *special;
    }
    if (type == "string" && stored.is_string())
        return stored.get<std::string>();
    if (type == "data" && stored.is_string()) {
        if (auto bytes = decodeBase64(stored.get<std::string>()))
            return DefaultsData { std::move(*bytes) };
    }
    throw DamagedFile { fmt::format("the value of \"{}\" is not a valid {}", key, type) };
}

json encodeEntry(const DefaultsValue& value)
{
    return std::visit(
        [](const auto& held) -> json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>)
                return { { "bool", held } };
            else if constexpr (std::is_same_v<Held, std::int64_t>)
                return { { "integer", held } };
            else if constexpr (std::is_same_v<Held, double>)
                return { { "double", encodeDouble(held) } };
            else if constexpr (std::is_same_v<Held, std::string>)
                return { { "string", held } };
            else
                return { { "data", encodeBase64(held.bytes) } };
        },
        value);
}

std::map<std::string, DefaultsValue, std::less<>> decodeFile(const std::string& bytes)
{
    const json document = json::parse(bytes, nullptr, false);
    if (document.is_discarded())
        throw DamagedFile { "it is not valid JSON" };
    if (!document.is_object())
        throw DamagedFile { "it holds no settings object" };
    std::map<std::string, DefaultsValue, std::less<>> values;
    for (const auto& [key, entry] : document.items())
        values.emplace(key, decodeEntry(key, entry));
    return values;
}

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
    std::error_code error;
    if (!fs::exists(fs::symlink_status(m_file, error)))
        return;
    try {
        m_values = decodeFile(readFile(m_file));
    } catch (const DamagedFile& damage) {
        setAside(damage.reason);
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
    json document = json::object();
    for (const auto& [key, value] : m_values)
        document[key] = encodeEntry(value);
    try {
        createPrivateDirectories(m_file.parent_path());
        writePrivateFileAtomically(m_file, document.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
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
