/*
 * Fetches the release document, checks it and compares version numbers. latest does the request
 * and passes a successful body to parse, which can also be used alone. Failures of the request,
 * the status and the content each become an UpdateFeedError of their own kind, so callers need not
 * know the session's errors.
 */
#include "Platform/Desktop/UpdateFeed.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <vector>

#include "Platform/Base/URLError.h"

#ifndef TESSIVAR_UPDATE_FEED_URL
#define TESSIVAR_UPDATE_FEED_URL ""
#endif

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr auto feedTimeout = 20s;

// "1.10.2" becomes 1, 10, 2. Only the leading digits of a part count: "4-beta" gives 4 and "v1"
// gives 0. A number too large for long also stays 0.
std::vector<long> versionNumbers(std::string_view version)
{
    std::vector<long> numbers;
    while (!version.empty()) {
        const size_t dot = version.find('.');
        const std::string_view part = version.substr(0, dot);
        long number = 0;
        std::from_chars(part.data(), part.data() + part.size(), number);
        numbers.push_back(number);
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

bool isWebPage(std::string_view address)
{
    return address.starts_with("https://") || address.starts_with("http://");
}

URLSession& sharedSession()
{
    static URLSession session;
    return session;
}

} // namespace

// Without a session, feeds share one that is made on first use. A session passed in is not owned
// and must outlive the feed.
UpdateFeed::UpdateFeed(std::string address, URLSession* session)
    : m_address(std::move(address))
    , m_session(session ? session : &sharedSession())
{
}

std::string UpdateFeed::builtInAddress()
{
    return TESSIVAR_UPDATE_FEED_URL;
}

Release UpdateFeed::latest(const std::stop_token& stop) const
{
    DataResult result;
    try {
        result = m_session->data(URLRequest { .url = m_address, .timeout = feedTimeout }, stop);
    } catch (const URLError& error) {
        throw UpdateFeedError(UpdateFeedError::Kind::unreachable, error.what());
    }
    if (!result.response.isSuccess())
        throw UpdateFeedError(UpdateFeedError::Kind::badStatus,
            "The update feed answered with status " + std::to_string(result.response.statusCode));
    return parse(result.body);
}

Release UpdateFeed::parse(std::string_view document)
{
    // With exceptions turned off, bad syntax yields a discarded value that is no object, so the
    // first text call reports it as malformed.
    const auto json = nlohmann::json::parse(document, nullptr, false);
    const auto text = [&](const char* key) -> std::string {
        if (!json.is_object() || !json.contains(key) || !json[key].is_string())
            throw UpdateFeedError(
                UpdateFeedError::Kind::malformed, std::string("The update feed has no text \"") + key + "\"");
        return json[key].get<std::string>();
    };
    // Braces evaluate in order, so a missing version is reported before a missing page.
    Release release { text("version"), text("page") };
    if (!isWebPage(release.page))
        throw UpdateFeedError(UpdateFeedError::Kind::malformed, "The update feed's page is not a web address");
    return release;
}

int UpdateFeed::compareVersions(std::string_view left, std::string_view right)
{
    const auto leftNumbers = versionNumbers(left);
    const auto rightNumbers = versionNumbers(right);
    for (size_t index = 0; index < std::max(leftNumbers.size(), rightNumbers.size()); ++index) {
        // The shorter version is padded with zeros: "1.2" equals "1.2.0", while "1.9" against
        // "1.10" compares 9 with 10 and gives -1.
        const long a = index < leftNumbers.size() ? leftNumbers[index] : 0;
        const long b = index < rightNumbers.size() ? rightNumbers[index] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

} // namespace platform
