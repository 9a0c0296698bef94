#include "Platform/Desktop/PrivateFiles.h"

#include <cstdlib>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr auto ownerOnlyFolder = fs::perms::owner_all;
constexpr auto ownerOnlyFile = fs::perms::owner_read | fs::perms::owner_write;

void restrict(const fs::path& path, fs::perms permissions)
{
    std::error_code error;
    fs::permissions(path, permissions, fs::perm_options::replace, error);
    if (error)
        throw FileError::fromSystem(error, path, "protect", true);
}

} // namespace

fs::path userConfigDirectory()
{
    const char* value = std::getenv("XDG_CONFIG_HOME");
    if (value != nullptr && *value == '/')
        return fs::path(value);
    const char* home = std::getenv("HOME");
    return (home != nullptr && *home != '\0' ? fs::path(home) : fs::temp_directory_path()) / ".config";
}

void createPrivateDirectories(const fs::path& path)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        if ((fs::status(path, error).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            restrict(path, ownerOnlyFolder);
        return;
    }
    createDirectories(path);
    restrict(path, ownerOnlyFolder);
}

void writePrivateFileAtomically(const fs::path& path, std::string_view bytes)
{
    writeFileAtomically(path, bytes);
    restrict(path, ownerOnlyFile);
}

} // namespace platform
