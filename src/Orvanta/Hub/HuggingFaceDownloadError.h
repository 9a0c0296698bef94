// The failures of the retrying hub fetch: rate limiting, an HTML page served
// in place of a file, and an answer that is not a success.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace orvanta {

class HuggingFaceDownloadError : public std::runtime_error {
public:
    enum class Kind { rateLimited, unexpectedContent, invalidResponse };

    static HuggingFaceDownloadError rateLimited(int statusCode, std::string message);
    static HuggingFaceDownloadError unexpectedContent(
        int statusCode, std::optional<std::string> mimeType, std::string snippet);
    static HuggingFaceDownloadError invalidResponse(std::optional<int> statusCode = std::nullopt);

    Kind kind() const { return m_kind; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::string& message() const { return m_message; }
    const std::optional<std::string>& mimeType() const { return m_mimeType; }
    const std::string& snippet() const { return m_snippet; }

private:
    HuggingFaceDownloadError(Kind kind, const std::string& description);

    Kind m_kind;
    std::optional<int> m_statusCode;
    std::string m_message;
    std::optional<std::string> m_mimeType;
    std::string m_snippet;
};

} // namespace orvanta
