// Why a model file or listing from the hub was refused although the transfer
// itself worked: a file of the wrong size or digest, or a listing that names
// a path outside the repository folder. Nothing is installed in either case.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class DownloadError : public std::runtime_error {
public:
    enum class Kind { sizeMismatch, digestMismatch, unsafePath };

    DownloadError(Kind kind, std::string path, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
        , m_path(std::move(path))
    {
    }

    Kind kind() const { return m_kind; }
    // The hub path of the file or listing entry.
    const std::string& path() const { return m_path; }

private:
    Kind m_kind;
    std::string m_path;
};

} // namespace orvanta
