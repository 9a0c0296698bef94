/*
 * Keeps the built-in personas in one static table and converts personas to and from JSON. The list
 * functions apply the single-object ones to each element. Reading is all or nothing: the first bad
 * element throws and no partial list is returned.
 */
#include "TessivarCore/State/Persona.h"

#include <array>

#include <nlohmann/json.hpp>

namespace tessivar {
using nlohmann::json;

const Persona& Persona::cleanup()
{
    return builtInPresets()[0];
}

const Persona& Persona::professional()
{
    return builtInPresets()[1];
}

const Persona& Persona::concise()
{
    return builtInPresets()[2];
}

std::span<const Persona> Persona::builtInPresets()
{
    // Built once on first use and kept for the rest of the run, so references and spans handed out
    // stay valid. The named accessors index by position and depend on this order.
    static const std::array<Persona, 3> presets = {
        Persona { "cleanup", "Cleanup", "Remove filler words like: um, uh, like. Fix punctuation and capitalization.",
            "\U0001F9F9", true },
        Persona { "professional", "Professional", "Rewrite in a professional business tone", "\U0001F4BC", true },
        Persona {
            "concise", "Concise", "Make this text concise while preserving the core message", "\u2702\uFE0F", true },
    };
    return presets;
}

json toJson(const Persona& persona)
{
    json object = { { "id", persona.id }, { "name", persona.name }, { "instruction", persona.instruction },
        { "isBuiltIn", persona.isBuiltIn } };
    if (persona.emoji)
        object["emoji"] = *persona.emoji;
    return object;
}

Persona personaFromJson(const json& object)
{
    Persona persona;
    persona.id = object.at("id").get<std::string>();
    persona.name = object.at("name").get<std::string>();
    persona.instruction = object.at("instruction").get<std::string>();
    persona.isBuiltIn = object.at("isBuiltIn").get<bool>();
    // A null emoji reads as absent, while an empty string stays a present, empty emoji.
    if (auto emoji = object.find("emoji"); emoji != object.end() && !emoji->is_null())
        persona.emoji = emoji->get<std::string>();
    return persona;
}

std::string encodePersonas(std::span<const Persona> personas)
{
    json array = json::array();
    for (const auto& persona : personas)
        array.push_back(toJson(persona));
    // Invalid UTF-8 is written as the replacement character; the default handler would throw.
    return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<Persona> decodePersonas(std::string_view bytes)
{
    const json array = json::parse(bytes);
    // Without this test a stored null would pass as an empty list, since looping over it yields
    // nothing.
    if (!array.is_array())
        throw json::type_error::create(302, "the stored personas are not an array", &array);
    std::vector<Persona> personas;
    for (const auto& object : array)
        personas.push_back(personaFromJson(object));
    return personas;
}

} // namespace tessivar

std::size_t std::hash<tessivar::Persona>::operator()(const tessivar::Persona& persona) const noexcept
{
    // Covers the same fields as the equality comparison, so equal personas get equal hashes; a
    // field added to one must be considered for the other.
    std::size_t seed = 0;
    auto combine = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const std::hash<std::string> text;
    combine(text(persona.id));
    combine(text(persona.name));
    combine(text(persona.instruction));
    // The presence flag goes in as well, so an absent emoji and an empty one feed different input
    // into the seed.
    combine(persona.emoji.has_value());
    if (persona.emoji)
        combine(text(*persona.emoji));
    combine(persona.isBuiltIn);
    return seed;
}
