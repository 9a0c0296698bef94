// The retrying fetch of one hub file into memory, with its recognition of
// rate limiting and of HTML pages served in place of a file.
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/HuggingFaceDownloadError.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Base/URLError.h"

namespace orvanta {
namespace {

// The first limit bounds what an error carries of the body, the second how much of it is searched
// for an HTML opening, and the third what a log line shows of the snippet.
constexpr size_t snippetBytes = 256;
constexpr size_t sniffedBytes = 128;
constexpr size_t loggedSnippetCharacters = 100;

std::optional<std::string> huggingFaceToken()
{
    // The order is the precedence: the first variable that is set wins.
    for (const char* name : { "HF_TOKEN", "HUGGINGFACEHUB_API_TOKEN", "HUGGING_FACE_HUB_TOKEN" }) {
        if (const char* value = std::getenv(name))
            return std::string(value);
    }
    return std::nullopt;
}

// The length of the UTF-8 sequence that starts with lead, or 0 when lead cannot start one.
size_t sequenceLength(unsigned char lead)
{
    // 0x80 to 0xbf are continuation bytes, 0xc0 and 0xc1 could only start overlong forms, and 0xf5
    // upwards would exceed U+10FFFF; these all give 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        const size_t length = sequenceLength(lead);
        // Refuses a sequence cut off by the end of the text, and so keeps the reads below inside
        // it.
        if (length == 0 || index + length > text.size())
            return false;
        for (size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[index + next]) & 0xc0) != 0x80)
                return false;
        }
        // Four lead bytes narrow the range of the second byte: 0xe0 and 0xf0 exclude overlong
        // forms, 0xed the surrogates and 0xf4 what lies above U+10FFFF. For example, ed a0 80
        // would be U+D800 and is refused.
        const auto second = static_cast<unsigned char>(length > 1 ? text[index + 1] : 0);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90)
            || (lead == 0xf4 && second > 0x8f))
            return false;
        index += length;
    }
    return true;
}

// The first count code points of a valid UTF-8 text.
std::string_view leadingCharacters(std::string_view text, size_t count)
{
    // Steps by whole sequences, so the cut never splits a character: two characters of "éa" are
    // three bytes. The text must be valid, since an invalid lead byte has length 0 and would not
    // advance the index. snippetOf keeps to this by giving an empty string for anything else.
    size_t index = 0;
    for (size_t characters = 0; characters < count && index < text.size(); ++characters)
        index += sequenceLength(static_cast<unsigned char>(text[index]));
    return text.substr(0, index);
}

std::string snippetOf(std::string_view body)
{
    const std::string_view head = body.substr(0, snippetBytes);
    return isValidUtf8(head) ? std::string(head) : std::string();
}

std::string lowerCase(std::string_view text)
{
    std::string result(text);
    // Changes ASCII letters only, whatever the locale: 'A' is 65 and becomes 97, 'a'. Bytes of
    // longer UTF-8 sequences stay as they are.
    for (char& c : result)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return result;
}

bool isLikelyHtml(std::string_view body)
{
    const std::string_view head = body.substr(0, sniffedBytes);
    if (head.empty() || !isValidUtf8(head))
        return false;
    // Leading white space is allowed before the tag, so "\n<!DOCTYPE HTML>" is recognised after
    // lower-casing. White space alone is not HTML.
    const size_t start = head.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos)
        return false;
    const std::string text = lowerCase(head.substr(start));
    return text.starts_with("<!doctype html") || text.starts_with("<html");
}

std::string retryLine(const std::exception& error, int attempt, std::string_view description, double delay)
{
    std::string retry = fmt::format("Retrying in {:.1f}s.", delay);
    const auto* hubError = dynamic_cast<const HuggingFaceDownloadError*>(&error);
    if (!hubError)
        return fmt::format("Download attempt {} for {} failed: {}. {}", attempt, description, error.what(), retry);
    // Each kind gets its own wording, and the hint about a token appears only when none of the
    // variables is set.
    switch (hubError->kind()) {
    case HuggingFaceDownloadError::Kind::rateLimited:
        return fmt::format("Rate limit (HTTP {}) while downloading {}. {}{}", hubError->statusCode().value_or(0),
            description, huggingFaceToken() ? "" : "Set HF_TOKEN or HUGGINGFACEHUB_API_TOKEN for higher limits. ",
            retry);
    case HuggingFaceDownloadError::Kind::unexpectedContent:
        return fmt::format("Unexpected content while downloading {}. Snippet: {}. {}", description,
            leadingCharacters(hubError->snippet(), loggedSnippetCharacters), retry);
    case HuggingFaceDownloadError::Kind::invalidResponse:
        return fmt::format("Invalid response while downloading {}. {}", description, retry);
    }
    return retry;
}

void checkArguments(int maxAttempts, double minBackoff)
{
    // An upper bound for the waits: with 4 attempts and 1.0 it is 8 seconds, while the longest
    // wait really made is 4.
    const double longestDelay = minBackoff * std::pow(2.0, std::max(0, maxAttempts - 1));
    if (maxAttempts < 1)
        throw std::invalid_argument("maxAttempts must be at least 1");
    // The comparison is negated so that NaN fails it too, as when a back-off of 0 meets a power
    // that has overflowed to infinity.
    if (!std::isfinite(minBackoff) || minBackoff < 0 || !(longestDelay * 1e9 < 18446744073709551616.0))
        throw std::invalid_argument("the back-off must be a finite, non-negative time below 2^64 nanoseconds");
}

} // namespace

std::string DownloadUtils::fetchHuggingFaceFile(const std::string& url, std::string_view description, int maxAttempts,
    double minBackoff, const std::stop_token& stop)
{
    checkArguments(maxAttempts, minBackoff);
    for (int attempt = 1;; ++attempt) {
        try {
            return fetchOnce(url, stop);
        } catch (const std::exception& error) {
            const auto* urlError = dynamic_cast<const platform::URLError*>(&error);
            // The last attempt's error is the one the caller sees. A stop or a cancellation ends
            // the loop at once; other failures, a refused status included, are tried again.
            if (attempt == maxAttempts || stop.stop_requested()
                || (urlError && urlError->kind() == platform::URLError::Kind::cancelled))
                throw;
            // With the defaults the waits are 1, 2 and 4 seconds, and the fourth failure is thrown
            // without a wait.
            const double delay = minBackoff * std::pow(2.0, attempt - 1);
            logger().warning(retryLine(error, attempt, description, delay));
            // When stop is requested during the wait, the sleeper throws from inside this handler,
            // which leaves the loop with the cancellation instead of the earlier error.
            m_services.sleep(std::chrono::duration<double>(delay), stop);
        }
    }
}

std::string DownloadUtils::fetchOnce(const std::string& url, const std::stop_token& stop)
{
    platform::URLRequest request { .url = url,
        .headers
        = { { "User-Agent", "Orvanta/1.0 (HuggingFaceDownloader)" }, { "Accept", "application/octet-stream" } },
        .timeout = hubFetchTimeout };
    // The token is meant for the hub alone; the session also drops it on a
    // redirect to another host.
    if (auto token = huggingFaceToken();
        token && platform::hostOfURL(url) == platform::hostOfURL(ModelRegistry::baseURL()))
        request.headers.emplace_back("Authorization", "Bearer " + *token);
    auto result = m_services.session->data(request, stop);
    const auto& response = result.response;
    // Tested before the HTML checks, so that a rate limit answered with an HTML page is still
    // reported as a rate limit.
    if (response.statusCode == 429 || response.statusCode == 503)
        throw HuggingFaceDownloadError::rateLimited(response.statusCode, fmt::format("HTTP {}", response.statusCode));
    if (response.mimeType && lowerCase(*response.mimeType) == "text/html")
        throw HuggingFaceDownloadError::unexpectedContent(
            response.statusCode, lowerCase(*response.mimeType), snippetOf(result.body));
    // Catches a page sent under another content type or none. Both HTML checks precede the status
    // check, so an error page with status 404 is reported as unexpected content, with its snippet.
    if (isLikelyHtml(result.body))
        throw HuggingFaceDownloadError::unexpectedContent(
            response.statusCode, response.mimeType, snippetOf(result.body));
    if (!response.isSuccess())
        throw HuggingFaceDownloadError::invalidResponse(response.statusCode);
    return std::move(result.body);
}

} // namespace orvanta
