/*
 * Turns a chat request into JSON and a JSON reply into records. decode() parses the whole body
 * first, then the small functions above it each read one level: response, choice, message, usage.
 * Nothing is caught on the way, so one unreadable choice fails the entire reply.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterChat.h"

#include <nlohmann/json.hpp>

#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"

namespace tessivar {
namespace {

OpenRouterMessage messageFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "message");
    return { wire::requiredText(object, "role"), wire::requiredText(object, "content") };
}

OpenRouterChoice choiceFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "choices");
    // The message is required but the finish reason is not, so a reader must allow for an empty
    // finishReason.
    return { messageFromJson(wire::requiredMember(object, "message")), wire::optionalText(object, "finish_reason") };
}

OpenRouterUsage usageFromJson(const nlohmann::json& value)
{
    const auto& object = wire::object(value, "usage");
    return { wire::optionalInteger(object, "prompt_tokens"), wire::optionalInteger(object, "completion_tokens"),
        wire::optionalInteger(object, "total_tokens") };
}

} // namespace

std::string OpenRouterChatRequest::encoded() const
{
    nlohmann::json list = nlohmann::json::array();
    // The library turns a braced list of pairs that each begin with a string into an object, so
    // every message becomes {"role":...,"content":...}, in the order given.
    for (const auto& message : messages)
        list.push_back({ { "role", message.role }, { "content", message.content } });
    nlohmann::json object { { "model", model }, { "messages", std::move(list) } };
    if (maxTokens)
        object["max_tokens"] = *maxTokens;
    if (temperature)
        object["temperature"] = *temperature;
    // Text that is not valid UTF-8 is written with replacement characters
    // rather than failing the whole rewrite.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

OpenRouterChatResponse OpenRouterChatResponse::decode(std::string_view bytes)
{
    const auto document = wire::parse(bytes);
    const auto& object = wire::object(document, "response");
    OpenRouterChatResponse response;
    response.id = wire::optionalText(object, "id");
    for (const auto& choice : wire::requiredArray(object, "choices"))
        response.choices.push_back(choiceFromJson(choice));
    // A reply without token counts is still read; usage then stays empty.
    if (const auto* usage = wire::optionalMember(object, "usage"))
        response.usage = usageFromJson(*usage);
    return response;
}

} // namespace tessivar
