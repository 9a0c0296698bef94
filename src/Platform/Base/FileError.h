// The error of a file-system operation: what went wrong, on which path, and a
// sentence for people. The platform's own errors are passed on as this type.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

class FileError : public std::runtime_error {
public:
    enum class Kind {
        noSuchFile,
        readCorruptFile,
        readFailed,
        writeOutOfSpace,
        writeNoPermission,
        writeFailed,
    };

    FileError(Kind kind, std::filesystem::path path, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
        , m_path(std::move(path))
    {
    }

    // Classifies a system error of a write or read on path; the description
    // names the operation, the path and the system's reason.
    static FileError fromSystem(
        std::error_code error, const std::filesystem::path& path, std::string_view operation, bool writing);

    Kind kind() const { return m_kind; }
    const std::filesystem::path& path() const { return m_path; }

private:
    Kind m_kind;
    std::filesystem::path m_path;
};

} // namespace platform
