// The two small answers of the OpenRouter service: the API key that a login
// code was exchanged for, and the error document of a failed request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

struct OpenRouterKeyResponse {
    std::string key;

    // Throws WireFormatError.
    static OpenRouterKeyResponse decode(std::string_view bytes);
};

struct OpenRouterErrorDetail {
    std::optional<std::string> message;
    // The service sends a number ("code": 400) or a text; a number is kept as
    // its decimal text.
    std::optional<std::string> code;
};

struct OpenRouterErrorResponse {
    std::optional<OpenRouterErrorDetail> error;

    // Throws WireFormatError.
    static OpenRouterErrorResponse decode(std::string_view bytes);
    // The error's message, when the body reads and has one.
    static std::optional<std::string> messageIn(std::string_view bytes);
};

} // namespace tessivar
