/*
 * Looks up response headers and takes apart content types and URLs, answering an empty optional
 * when there is nothing to give. UrlSession compares the hosts found here to decide whether a
 * redirect keeps its credentials.
 */
#include "Platform/Base/UrlRequest.h"

#include <algorithm>
#include <memory>

#include <curl/curl.h>

namespace platform {
namespace {

bool equalsIgnoringCase(std::string_view left, std::string_view right)
{
    // Passing both ends makes names of different length unequal instead of reading past the
    // shorter one.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

} // namespace

std::optional<std::string> UrlResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> mimeTypeOfContentType(std::string_view contentType)
{
    // Without a semicolon find gives npos and the whole text stays: " text/html ; charset=utf-8"
    // and "text/html" both give "text/html".
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    if (type.empty())
        return std::nullopt;
    return std::string(type);
}

std::optional<std::string> hostOfUrl(std::string_view url)
{
    struct UrlDeleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // With no flags set, curl refuses an address without a scheme, so "example.com/a" has no host
    // here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr)
        return std::nullopt;
    std::string result(host);
    // curl allocated the string, so curl_free must release it once it is copied.
    curl_free(host);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

} // namespace platform
