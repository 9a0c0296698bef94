/*
 * Decodes the service's replies through the strict wire readers, which throw on a malformed
 * document; only messageIn turns that failure into an empty result.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterReplies.h"

#include <nlohmann/json.hpp>

#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"
#include "TessivarCore/Rewriting/OpenRouter/WireFormatError.h"

namespace tessivar {
namespace {

// The integer 400 becomes "400" and a text is kept as it is. Any other type, such as 400.5 or
// true, reaches requiredText and throws there; absent or null gives nothing.
std::optional<std::string> codeOf(const nlohmann::json& detail)
{
    const auto* code = wire::optionalMember(detail, "code");
    if (!code)
        return std::nullopt;
    if (code->is_number_integer())
        return code->dump();
    return wire::requiredText(detail, "code");
}

} // namespace

OpenRouterKeyResponse OpenRouterKeyResponse::decode(std::string_view bytes)
{
    const auto document = wire::parse(bytes);
    return { wire::requiredText(wire::object(document, "response"), "key") };
}

OpenRouterErrorResponse OpenRouterErrorResponse::decode(std::string_view bytes)
{
    const auto document = wire::parse(bytes);
    const auto& object = wire::object(document, "response");
    OpenRouterErrorResponse response;
    // Without an error member, or with a null one, the document still decodes and the response
    // stays empty.
    if (const auto* error = wire::optionalMember(object, "error")) {
        const auto& detail = wire::object(*error, "error");
        response.error = OpenRouterErrorDetail { wire::optionalText(detail, "message"), codeOf(detail) };
    }
    return response;
}

std::optional<std::string> OpenRouterErrorResponse::messageIn(std::string_view bytes)
{
    // Decoding is all or nothing, so a code of the wrong type also costs the caller a readable
    // message.
    try {
        auto response = decode(bytes);
        return response.error ? response.error->message : std::nullopt;
    } catch (const WireFormatError&) {
        return std::nullopt;
    }
}

} // namespace tessivar
