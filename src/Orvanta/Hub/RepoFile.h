// One entry of a hub folder listing, and the decoding of a whole listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct RepoFile {
    struct LFSInfo {
        std::uint64_t size = 0;
        std::optional<std::string> sha256 {};
        std::optional<std::string> oid {};
        std::optional<std::uint64_t> pointerSize {};
    };

    std::string type; // "file" and "directory" are acted on
    std::string path; // from the repository root
    std::uint64_t size = 0;
    std::optional<LFSInfo> lfs {};

    // The size a download must have: the large-file size when there is one.
    std::uint64_t expectedSize() const { return lfs ? lfs->size : size; }
    // True when path names something inside folder (also a path from the
    // root), not folder itself: what a listing of folder may hold.
    bool liesBelow(std::string_view folder) const;

    // Decodes a listing body, a JSON array of entries. Throws
    // std::invalid_argument naming what is wrong: not JSON, not an array, a
    // required key missing or a value of the wrong type.
    static std::vector<RepoFile> decodeListing(std::string_view body);
};

} // namespace orvanta
