/*
 * Looks up headers and takes apart the texts of an HTTP exchange: ranges, content types and URLs.
 * Header lookups end in headerValue, which rangeStart reaches through header. URL parsing is left
 * to libcurl, and hostOfURL keeps just one part of what parseURL finds. Text that does not fit the
 * expected form gives an empty optional.
 */
#include "Platform/Base/URLRequest.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <curl/curl.h>

namespace platform {
namespace {

// Texts of different length are unequal, because std::equal is given both ends. Characters pass as
// unsigned char since std::tolower is undefined for other negative values.
bool equalsIgnoringCase(std::string_view left, std::string_view right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> URLResponse::header(std::string_view name) const
{
    return headerValue(headers, name);
}

std::optional<std::uint64_t> URLResponse::rangeStart() const
{
    const auto range = header("content-range");
    constexpr std::string_view unit = "bytes ";
    if (!range || !range->starts_with(unit))
        return std::nullopt;
    std::uint64_t start = 0;
    const char* first = range->data() + unit.size();
    const auto [end, error] = std::from_chars(first, range->data() + range->size(), start);
    if (error != std::errc() || end == first || end == range->data() + range->size() || *end != '-')
        return std::nullopt;
    return start;
}

std::optional<std::string> mimeTypeOfContentType(std::string_view contentType)
{
    // Without a semicolon find gives npos, and substr then takes the whole text.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    if (type.empty())
        return std::nullopt;
    return std::string(type);
}

std::optional<URLParts> parseURL(std::string_view url)
{
    struct URLDeleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    std::unique_ptr<CURLU, URLDeleter> parsed(curl_url());
    // The copy into a std::string supplies the terminating null that libcurl needs. The flag lets
    // schemes that libcurl cannot transfer be parsed too.
    if (!parsed
        || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, 0) != CURLUE_OK || text == nullptr)
            return std::nullopt;
        std::string result(text);
        // libcurl allocated this text, so it is copied first and then released with curl_free.
        curl_free(text);
        return result;
    };
    auto scheme = part(CURLUPART_SCHEME);
    auto host = part(CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    URLParts parts { lowerCase(*scheme), lowerCase(*host), std::nullopt, part(CURLUPART_USER) };
    // No flag asks for default ports, so an https URL without a port leaves this empty, while one
    // with ":8443" gives 8443.
    if (auto port = part(CURLUPART_PORT))
        parts.port = std::stoi(*port);
    return parts;
}

std::optional<std::string> hostOfURL(std::string_view url)
{
    auto parts = parseURL(url);
    if (!parts)
        return std::nullopt;
    return std::move(parts->host);
}

} // namespace platform
