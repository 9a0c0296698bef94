// The error of a file-system operation: what went wrong, on which path, and a
// sentence for people. The platform's own errors are passed on as this type.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Base/KindedError.h"

namespace platform {

enum class FileErrorKind {
    noSuchFile,
    readCorruptFile,
    readFailed,
    writeOutOfSpace,
    writeNoPermission,
    writeFailed,
};

class FileError : public KindedError<FileErrorKind> {
public:
    FileError(Kind kind, std::filesystem::path path, const std::string& description)
        : KindedError(kind, description)
        , m_path(std::move(path))
    {
    }

    // Classifies a system error of a write or read on path; the description
    // names the operation, the path and the system's reason.
    static FileError fromSystem(
        std::error_code error, const std::filesystem::path& path, std::string_view operation, bool writing);

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace platform
