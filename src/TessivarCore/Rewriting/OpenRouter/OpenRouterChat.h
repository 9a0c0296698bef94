// The records of one chat completion, as the OpenRouter service and the
// on-device model server both speak it: the request that is written, and the
// answer that is read, with its choices and token counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

struct OpenRouterMessage {
    std::string role; // "system" or "user" when written
    std::string content;

    bool operator==(const OpenRouterMessage&) const = default;
};

struct OpenRouterChatRequest {
    std::string model;
    std::vector<OpenRouterMessage> messages;
    std::optional<std::int64_t> maxTokens;
    std::optional<double> temperature;

    // The request as JSON text; unset members are left out.
    std::string encoded() const;
};

struct OpenRouterChoice {
    OpenRouterMessage message;
    std::optional<std::string> finishReason; // "length" when the token limit cut it off
};

struct OpenRouterUsage {
    std::optional<std::int64_t> promptTokens;
    std::optional<std::int64_t> completionTokens;
    std::optional<std::int64_t> totalTokens;
};

struct OpenRouterChatResponse {
    std::optional<std::string> id;
    std::vector<OpenRouterChoice> choices;
    std::optional<OpenRouterUsage> usage;

    // Throws WireFormatError; a message without text content cannot be read.
    static OpenRouterChatResponse decode(std::string_view bytes);
};

} // namespace tessivar
