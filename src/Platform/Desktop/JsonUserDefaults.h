// The user defaults kept in one typed JSON file, by default
// $XDG_CONFIG_HOME/Tessivar/settings.json. Every change replaces the file
// atomically, so a crash leaves the old settings or the new ones, and the
// staging file of a save cut short is removed at the next start. A file that
// cannot be read or understood is set aside under a time-stamped name and
// never overwritten; the user is told once, and the defaults serve meanwhile.
//
// The file's form is UserDefaultsFile's.
// Thread-safe; writes are synchronous and small.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "Platform/Desktop/UserDefaults.h"

namespace platform {

class JsonUserDefaults final : public UserDefaults {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit JsonUserDefaults(std::filesystem::path file, Clock clock = std::chrono::system_clock::now);

    // The process's settings at their usual place.
    static JsonUserDefaults& standard();
    static std::filesystem::path defaultLocation();

    std::optional<DefaultsValue> value(std::string_view key) const override;
    void setValue(std::string_view key, DefaultsValue value) override;
    void removeValue(std::string_view key) override;
    void setProblemObserver(ProblemObserver observer) override;

    // What the load found wrong, if anything.
    std::optional<UserDefaultsProblem> loadProblem() const;
    const std::filesystem::path& file() const { return m_file; }

private:
    enum class Persistence { saving, keptInMemory };

    void load();
    void setAside(const std::string& reason);
    // Called with the mutex held; the problem is reported after it is released.
    std::optional<UserDefaultsProblem> save();
    void report(std::optional<UserDefaultsProblem> problem);

    std::filesystem::path m_file;
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::map<std::string, DefaultsValue, std::less<>> m_values;
    Persistence m_persistence = Persistence::saving;
    std::optional<UserDefaultsProblem> m_loadProblem;
    bool m_lastSaveFailed = false;
    ProblemObserver m_problemObserver;
};

} // namespace platform
