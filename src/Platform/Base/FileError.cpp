/*
 * Sorts a system error into a kind by its code and by whether the operation was writing; what
 * matches no case stays writeFailed or readFailed.
 */
#include "Platform/Base/FileError.h"

#include <cerrno>

#include <fmt/format.h>

namespace platform {

FileError FileError::fromSystem(
    std::error_code error, const std::filesystem::path& path, std::string_view operation, bool writing)
{
    Kind kind = writing ? Kind::writeFailed : Kind::readFailed;
    // Only reading yields noSuchFile. The same code while writing, as when the parent folder is
    // missing, stays writeFailed.
    if (error == std::errc::no_such_file_or_directory && !writing)
        kind = Kind::noSuchFile;
    // A file larger than the process may write has run out of room as surely.
    else if (error == std::errc::no_space_on_device || error.value() == EDQUOT || error == std::errc::file_too_large)
        kind = Kind::writeOutOfSpace;
    else if (error == std::errc::permission_denied || error == std::errc::read_only_file_system
        || error == std::errc::operation_not_permitted)
        kind = writing ? Kind::writeNoPermission : Kind::readFailed;
    return FileError(kind, path, fmt::format("Could not {} {}: {}", operation, path.string(), error.message()));
}

} // namespace platform
