/*
 * Finds the user's settings folder and keeps folders and files closed to everyone but their owner,
 * turning a refused permission change into a FileError.
 */
#include "Platform/Desktop/PrivateFiles.h"

#include <cstdlib>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr auto ownerOnlyFolder = fs::perms::owner_all;
constexpr auto othersAccess = fs::perms::group_all | fs::perms::others_all;

void restrict(const fs::path& path, fs::perms permissions, fs::perm_options change = fs::perm_options::replace)
{
    std::error_code error;
    fs::permissions(path, permissions, change, error);
    if (error)
        throw FileError::fromSystem(error, path, "protect", true);
}

} // namespace

// A relative XDG_CONFIG_HOME is ignored like an unset one. With HOME unset or empty too, the
// result is .config under the system's temporary folder.
fs::path userConfigDirectory()
{
    const char* value = std::getenv("XDG_CONFIG_HOME");
    if (value != nullptr && *value == '/')
        return fs::path(value);
    const char* home = std::getenv("HOME");
    return (home != nullptr && *home != '\0' ? fs::path(home) : fs::temp_directory_path()) / ".config";
}

// An existing folder at 0755 becomes 0700, and one at 0555 becomes 0500. If its status cannot be
// read, its permissions count as unknown, which has the group and other bits set, so the change is
// still tried and its error thrown.
void createPrivateDirectories(const fs::path& path)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        // Only others lose their access: a folder its owner made read-only stays so.
        if ((fs::status(path, error).permissions() & othersAccess) != fs::perms::none)
            restrict(path, othersAccess, fs::perm_options::remove);
        return;
    }
    createDirectories(path);
    restrict(path, ownerOnlyFolder);
}

void writePrivateFileAtomically(const fs::path& path, std::string_view bytes)
{
    writeFileAtomically(path, bytes, FileAccess::ownerOnly);
}

} // namespace platform
