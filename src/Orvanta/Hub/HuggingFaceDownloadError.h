// The failures of the retrying hub fetch: rate limiting, an HTML page served
// in place of a file, and an answer that is not a success.
#pragma once

#include <optional>
#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class HuggingFaceDownloadErrorKind { rateLimited, unexpectedContent, invalidResponse };

class HuggingFaceDownloadError : public platform::KindedError<HuggingFaceDownloadErrorKind> {
public:
    static HuggingFaceDownloadError rateLimited(int statusCode, std::string message);
    static HuggingFaceDownloadError unexpectedContent(
        int statusCode, std::optional<std::string> mimeType, std::string snippet);
    static HuggingFaceDownloadError invalidResponse(std::optional<int> statusCode = std::nullopt);

    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<std::string>& mimeType() const { return m_mimeType; }
    const std::string& snippet() const { return m_snippet; }

private:
    HuggingFaceDownloadError(Kind kind, const std::string& description, std::string message = {});

    std::optional<int> m_statusCode;
    std::optional<std::string> m_mimeType;
    std::string m_snippet;
};

} // namespace orvanta
