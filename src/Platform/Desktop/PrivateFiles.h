// Folders and files that only their owner may read: the settings, the
// history and the metrics hold what the user said.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// $XDG_CONFIG_HOME, else ~/.config: where applications keep their settings.
std::filesystem::path userConfigDirectory();

// Creates path and any missing parents, and leaves path itself readable by
// its owner only (0700). A folder that exists loses the access of group and
// others and keeps its owner's, even when the owner made it read-only.
// Throws FileError.
void createPrivateDirectories(const std::filesystem::path& path);

// Replaces path atomically with bytes, in a file readable by its owner only
// (0600) from the moment it is created. Throws FileError; on failure the old
// file is untouched.
void writePrivateFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace platform
