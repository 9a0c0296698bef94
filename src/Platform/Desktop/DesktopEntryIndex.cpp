#include "Platform/Desktop/DesktopEntryIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <QThreadPool>

namespace platform {
namespace {

namespace fs = std::filesystem;

bool equalIgnoringCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size()
        && std::equal(left.begin(), left.end(), right.begin(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool endsWithComponent(std::string_view identifier, std::string_view name)
{
    if (name.empty() || identifier.size() <= name.size())
        return false;
    const char separator = identifier[identifier.size() - name.size() - 1];
    return (separator == '.' || separator == '-')
        && equalIgnoringCase(identifier.substr(identifier.size() - name.size()), name);
}

std::vector<std::string> splitPaths(const char* value, const char* fallback)
{
    std::vector<std::string> paths;
    std::stringstream stream(value && *value ? value : fallback);
    for (std::string path; std::getline(stream, path, ':');) {
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

std::string identifierOf(const fs::path& folder, const fs::path& file)
{
    std::string identifier = fs::relative(file, folder).replace_extension().string();
    std::replace(identifier.begin(), identifier.end(), '/', '-');
    return identifier;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(std::vector<fs::path> folders)
{
    QThreadPool::globalInstance()->start([this, folders = std::move(folders)] { read(folders); });
}

DesktopEntryIndex::~DesktopEntryIndex()
{
    waitUntilRead();
}

std::vector<fs::path> DesktopEntryIndex::applicationFolders()
{
    std::vector<fs::path> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        folders.emplace_back(fs::path(dataHome) / "applications");
    else if (home)
        folders.emplace_back(fs::path(home) / ".local/share/applications");
    for (const std::string& folder : splitPaths(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        folders.emplace_back(fs::path(folder) / "applications");
    return folders;
}

std::optional<DesktopEntry> DesktopEntryIndex::parse(const fs::path& file, std::string identifier)
{
    std::ifstream stream(file);
    DesktopEntry entry { std::move(identifier), {}, {}, {} };
    bool inMainGroup = false;
    bool seenMainGroup = false;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line.rfind("[Desktop Entry]", 0) == 0;
            seenMainGroup = seenMainGroup || inMainGroup;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "Name")
            entry.name = value;
        else if (key == "Icon")
            entry.icon = value;
        else if (key == "StartupWMClass")
            entry.startupWindowClass = value;
        else if (key == "Hidden" && value == "true")
            return std::nullopt;
    }
    if (!seenMainGroup)
        return std::nullopt;
    return entry;
}

void DesktopEntryIndex::read(const std::vector<fs::path>& folders)
{
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() != ".desktop")
                continue;
            // An entry in an earlier folder hides an entry of the same id in a later one.
            std::string identifier = identifierOf(folder, it->path());
            if (!seen.insert(identifier).second)
                continue;
            if (auto entry = parse(it->path(), std::move(identifier)))
                entries.push_back(std::move(*entry));
        }
    }
    std::lock_guard lock(m_mutex);
    m_entries = std::move(entries);
    m_read = true;
    m_readCondition.notify_all();
}

std::optional<DesktopEntry> DesktopEntryIndex::find(std::string_view windowClass, std::string_view instance) const
{
    std::lock_guard lock(m_mutex);
    const auto matchBy = [&](auto predicate) -> std::optional<DesktopEntry> {
        auto found = std::find_if(m_entries.begin(), m_entries.end(), predicate);
        return found == m_entries.end() ? std::nullopt : std::optional(*found);
    };
    if (auto entry = matchBy([&](const DesktopEntry& e) {
            return !e.startupWindowClass.empty()
                && (equalIgnoringCase(e.startupWindowClass, windowClass) || e.startupWindowClass == instance);
        }))
        return entry;
    for (std::string_view name : { windowClass, instance }) {
        if (auto entry = matchBy([&](const DesktopEntry& e) { return equalIgnoringCase(e.identifier, name); }))
            return entry;
    }
    for (std::string_view name : { windowClass, instance }) {
        if (auto entry = matchBy([&](const DesktopEntry& e) { return endsWithComponent(e.identifier, name); }))
            return entry;
    }
    return std::nullopt;
}

void DesktopEntryIndex::waitUntilRead() const
{
    std::unique_lock lock(m_mutex);
    m_readCondition.wait(lock, [this] { return m_read; });
}

} // namespace platform
