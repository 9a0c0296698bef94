// The installed desktop entries (the .desktop files under every XDG data folder),
// indexed by what a window can be matched with. The folders are read once on
// Qt's shared pool; until that has finished, lookups find nothing, so the main
// thread never waits for the disk.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DesktopEntry {
    std::string identifier; // the file name without ".desktop", sub-folders joined by "-"
    std::string name;
    std::string icon;
    std::string startupWindowClass;
};

class DesktopEntryIndex {
public:
    // Reads the given folders; by default $XDG_DATA_HOME and $XDG_DATA_DIRS, each with "applications".
    explicit DesktopEntryIndex(std::vector<std::filesystem::path> folders = applicationFolders());
    ~DesktopEntryIndex();
    DesktopEntryIndex(const DesktopEntryIndex&) = delete;
    DesktopEntryIndex& operator=(const DesktopEntryIndex&) = delete;

    // The entry of a window by its WM_CLASS class and instance names: StartupWMClass
    // first, then an identifier equal to either name or ending in ".name" or "-name", ignoring case.
    std::optional<DesktopEntry> find(std::string_view windowClass, std::string_view instance) const;
    void waitUntilRead() const;

    static std::vector<std::filesystem::path> applicationFolders();
    // Parses the [Desktop Entry] group of one file; none for hidden entries and other groups only.
    static std::optional<DesktopEntry> parse(const std::filesystem::path& file, std::string identifier);

private:
    void read(const std::vector<std::filesystem::path>& folders);

    mutable std::mutex m_mutex;
    std::vector<DesktopEntry> m_entries;
    bool m_read = false;
    mutable std::condition_variable m_readCondition;
};

} // namespace platform
