// File-system helpers with clear errors: atomic replacement and what a kill
// in its midst leaves, sizes, the user's data and cache folders, and the check
// that a path from outside stays inside the folder it is meant for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// $XDG_DATA_HOME, else ~/.local/share: where applications keep their files.
std::filesystem::path applicationSupportDirectory();

// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path userCacheDirectory();

// Creates path and any missing parents; throws FileError.
void createDirectories(const std::filesystem::path& path);

// Reads a whole file; throws FileError (noSuchFile when it is missing).
std::string readFile(const std::filesystem::path& path);

// Who may read a file that is written: its owner alone (0600, from the
// moment it is created), or anyone the user's file-creation mask allows.
enum class FileAccess { ownerOnly, everyone };

// Writes bytes to a staging file beside path (stagingSibling), flushes it to
// the disk and renames it over path, so a reader sees the old file or the new
// one, never half of either. Throws FileError; on failure nothing is left
// behind. A kill before the rename leaves the staging file: see
// interruptedWrites.
void writeFileAtomically(
    const std::filesystem::path& path, std::string_view bytes, FileAccess access = FileAccess::everyone);

// The name beside path under which writeFileAtomically stages size bytes,
// "name.tmp-<random>-<size>-bytes": the size lets a later start tell a whole
// staging file from one cut short.
std::filesystem::path stagingSibling(const std::filesystem::path& path, std::uintmax_t size);

// A staging file of writeFileAtomically that was never renamed into place:
// the process ended first.
struct InterruptedWrite {
    std::filesystem::path staging;
    std::filesystem::path target;
    // What the write was to hold; nothing in the names of earlier versions,
    // which did not say.
    std::optional<std::uintmax_t> intendedSize;

    // Every byte of the write reached the staging file (false without an
    // intended size: nobody can tell).
    bool isWhole() const;
};

// The interrupted writes in folder, in listing order; none when it cannot be
// listed.
std::vector<InterruptedWrite> interruptedWrites(const std::filesystem::path& folder);

// Removes the interrupted writes meant for path: nobody ever read them.
void removeInterruptedWrites(const std::filesystem::path& path) noexcept;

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
