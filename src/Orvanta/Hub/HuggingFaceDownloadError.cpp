/*
 * Builds the errors of the hub fetch through named constructors, each of which composes the
 * description, calls the private constructor and then fills in the details that its kind has.
 * Details that do not apply stay empty.
 */
#include "Orvanta/Hub/HuggingFaceDownloadError.h"

namespace orvanta {

HuggingFaceDownloadError::HuggingFaceDownloadError(Kind kind, const std::string& description, std::string message)
    : KindedError(kind, description, std::move(message))
{
}

HuggingFaceDownloadError HuggingFaceDownloadError::rateLimited(int statusCode, std::string message)
{
    HuggingFaceDownloadError error(Kind::rateLimited, "Hugging Face rate limit encountered: " + message, message);
    error.m_statusCode = statusCode;
    return error;
}

HuggingFaceDownloadError HuggingFaceDownloadError::unexpectedContent(
    int statusCode, std::optional<std::string> mimeType, std::string snippet)
{
    // The description must be composed before the MIME type and snippet are moved into the error
    // below.
    HuggingFaceDownloadError error(Kind::unexpectedContent,
        "Unexpected Hugging Face content (" + mimeType.value_or("unknown MIME type") + "): " + snippet);
    error.m_statusCode = statusCode;
    error.m_mimeType = std::move(mimeType);
    error.m_snippet = std::move(snippet);
    return error;
}

HuggingFaceDownloadError HuggingFaceDownloadError::invalidResponse(std::optional<int> statusCode)
{
    HuggingFaceDownloadError error(Kind::invalidResponse, "Received an invalid response from Hugging Face.");
    error.m_statusCode = statusCode;
    return error;
}

} // namespace orvanta
