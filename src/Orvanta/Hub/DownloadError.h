// Why a model file or listing from the hub was refused although the transfer
// itself worked: a file of the wrong size or digest, a listing that names a
// path outside the repository folder, or a folder listing that names entries
// outside that folder or nests deeper than any model bundle. Nothing is
// installed in any case.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class DownloadError : public std::runtime_error {
public:
    enum class Kind { sizeMismatch, digestMismatch, unsafePath, unsoundListing };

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
