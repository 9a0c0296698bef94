/*
 * Turns the JSON text of a hub listing into RepoFile values, strictly: the first entry that does
 * not fit ends the decoding with std::invalid_argument, and no partial list is returned. Small
 * readers fetch one key each and put the entry's index, counted from 0, into their messages.
 */
#include "Orvanta/Hub/RepoFile.h"

#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace orvanta {
namespace {

using Json = nlohmann::json;

// The reference points into the parsed listing and is valid only while that lives.
const Json& member(const Json& object, const char* key, size_t index)
{
    auto found = object.find(key);
    if (found == object.end())
        throw std::invalid_argument(fmt::format("entry {} of the listing has no \"{}\"", index, key));
    return *found;
}

std::string text(const Json& object, const char* key, size_t index)
{
    const Json& value = member(object, key, index);
    if (!value.is_string())
        throw std::invalid_argument(fmt::format("\"{}\" of entry {} of the listing is not a text", key, index));
    return value.get<std::string>();
}

std::uint64_t count(const Json& object, const char* key, size_t index)
{
    const Json& value = member(object, key, index);
    // Accepts unsigned numbers and signed ones from 0 up; -1 and 1.5 are refused.
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
        throw std::invalid_argument(fmt::format("\"{}\" of entry {} of the listing is not a size", key, index));
    return value.get<std::uint64_t>();
}

// A missing key and an explicit null both give nothing. A value that is present but of the wrong
// type still throws, from within read.
template <typename Value, typename Read>
std::optional<Value> optionalMember(const Json& object, const char* key, Read read)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return read();
}

RepoFile decodeEntry(const Json& entry, size_t index)
{
    if (!entry.is_object())
        throw std::invalid_argument(fmt::format("entry {} of the listing is not an object", index));
    RepoFile file { text(entry, "type", index), text(entry, "path", index), count(entry, "size", index) };
    file.lfs = optionalMember<RepoFile::LFSInfo>(entry, "lfs", [&] {
        // Indexing a const object needs the key to exist, which optionalMember has checked before
        // calling this.
        const Json& lfs = entry["lfs"];
        if (!lfs.is_object())
            throw std::invalid_argument(fmt::format("\"lfs\" of entry {} of the listing is not an object", index));
        RepoFile::LFSInfo info { count(lfs, "size", index) };
        info.sha256 = optionalMember<std::string>(lfs, "sha256", [&] { return text(lfs, "sha256", index); });
        info.oid = optionalMember<std::string>(lfs, "oid", [&] { return text(lfs, "oid", index); });
        info.pointerSize
            = optionalMember<std::uint64_t>(lfs, "pointer_size", [&] { return count(lfs, "pointer_size", index); });
        return info;
    });
    return file;
}

} // namespace

std::vector<RepoFile> RepoFile::decodeListing(std::string_view body)
{
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const Json listing = Json::parse(body, nullptr, false);
    if (listing.is_discarded())
        throw std::invalid_argument("the listing is not JSON");
    if (!listing.is_array())
        throw std::invalid_argument("the listing is not a JSON array");
    std::vector<RepoFile> files;
    files.reserve(listing.size());
    for (size_t index = 0; index < listing.size(); ++index)
        files.push_back(decodeEntry(listing[index], index));
    return files;
}

bool RepoFile::liesBelow(std::string_view folder) const
{
    const std::string_view inside = path;
    // The size test keeps the index in range and demands a character after the slash: for "a",
    // "a/b" passes while "a/" and "ab/c" do not.
    return inside.size() > folder.size() + 1 && inside.starts_with(folder) && inside[folder.size()] == '/';
}

} // namespace orvanta
