// Why a model file or listing from the hub was refused although the transfer
// itself worked: a file of the wrong size or digest, a listing that names a
// path outside the repository folder, or a folder listing that names entries
// outside that folder or nests deeper than any model bundle. Nothing is
// installed in any case.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class DownloadErrorKind { sizeMismatch, digestMismatch, unsafePath, unsoundListing };

class DownloadError : public platform::KindedError<DownloadErrorKind> {
public:
    DownloadError(Kind kind, std::string path, const std::string& description)
        : KindedError(kind, description, std::move(path))
    {
    }

    // The hub path of the file or listing entry.
    const std::string& path() const { return message(); }
};

} // namespace orvanta
