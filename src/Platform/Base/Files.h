// File-system helpers with clear errors: atomic replacement, sizes, the
// user's data and cache folders, and the check that a path from outside stays
// inside the folder it is meant for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// $XDG_DATA_HOME, else ~/.local/share: where applications keep their files.
std::filesystem::path applicationSupportDirectory();

// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path userCacheDirectory();

// Creates path and any missing parents; throws FileError.
void createDirectories(const std::filesystem::path& path);

// Reads a whole file; throws FileError (noSuchFile when it is missing).
std::string readFile(const std::filesystem::path& path);

// Writes bytes to a temporary file beside path, flushes it to the disk and
// renames it over path, so a reader sees the old file or the new one, never
// half of either. Throws FileError; on failure nothing is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Renames from over to in one step (same file system). Throws FileError.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The size of a regular file, or nothing when there is none.
std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path);

// Removes path and everything below it; false when that failed.
bool removeAll(const std::filesystem::path& path) noexcept;

// True for a relative path without "..", "." or empty components and without
// a backslash or NUL: one that cannot leave the folder it is joined to.
bool isContainedRelativePath(std::string_view path);

// A unique name beside path for staging a write ("name.tmp-XXXX").
std::filesystem::path temporarySibling(const std::filesystem::path& path);

} // namespace platform
