// Hub folder listings: any answer decodes to entries or std::invalid_argument,
// and an entry that passes the download's checks lands inside the folder the
// download fills. The first line of the input is the folder listed ("" for
// the repository root), the rest the answer.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "FuzzCheck.h"
#include "Orvanta/Hub/RepoFile.h"
#include "Platform/Base/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string_view folder = input.substr(0, lineEnd);
    const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    std::vector<orvanta::RepoFile> entries;
    try {
        entries = orvanta::RepoFile::decodeListing(body);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::filesystem::path root = "/repository";
    for (const auto& entry : entries) {
        if (!platform::isContainedRelativePath(entry.path) || (!folder.empty() && !entry.liesBelow(folder)))
            continue;
        const auto relative = (root / entry.path).lexically_normal().lexically_relative(root);
        FUZZ_CHECK(!relative.empty() && *relative.begin() != ".." && relative != ".");
        if (!folder.empty())
            FUZZ_CHECK(entry.path.size() > folder.size() + 1 && entry.path.starts_with(folder));
    }
    return 0;
}
