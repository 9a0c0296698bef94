// The values of one HTTP exchange: the request a caller makes and the head of
// the answer it gets. Header names of a response are kept in lower case.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct URLRequest {
    // The longest wait for the next byte, unless a caller asks for another.
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(60);

    std::string url {};
    HttpHeaders headers {};
    std::chrono::milliseconds timeout = defaultTimeout;
    // Sent with the method "POST" when there is one; without, the request is a GET.
    std::optional<std::string> body {};
    // The longest a whole exchange may take; zero: no limit beyond the silence one.
    std::chrono::milliseconds totalTimeout { 0 };
    // When false, a redirect fails the request instead of taking it, and so
    // its body, elsewhere.
    bool followsRedirects = true;
};

struct URLResponse {
    std::string url; // after redirects
    int statusCode = 0;
    HttpHeaders headers {};
    std::optional<std::string> mimeType; // the content type without parameters, as sent
    std::optional<std::uint64_t> expectedContentLength;

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The first byte that a partial answer (206) holds, from its
    // "Content-Range: bytes START-END/TOTAL"; none when it names no start.
    std::optional<std::uint64_t> rangeStart() const;
};

// The first header of that name in a list, compared without regard to case.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

// Splits "type/subtype; charset=..." into its MIME type, trimmed; nothing when empty.
std::optional<std::string> mimeTypeOfContentType(std::string_view contentType);

// The parts of an absolute URL that connections are made from.
struct URLParts {
    std::string scheme; // lower case
    std::string host; // lower case
    std::optional<int> port; // only when the text gives one
    std::optional<std::string> userInfo; // user name and password, when the text gives them
};

// Parses an absolute URL with a host; nothing when the text is not one.
std::optional<URLParts> parseURL(std::string_view url);

// The host of an absolute URL in lower case, or nothing when it has none.
std::optional<std::string> hostOfURL(std::string_view url);

} // namespace platform
