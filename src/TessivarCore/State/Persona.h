// A persona: a named instruction that the rewriting step applies to a
// finished transcript. Three are built in; the user's own are stored as a
// JSON array in the user defaults.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tessivar {

struct Persona {
    std::string id;
    std::string name;
    std::string instruction;
    std::optional<std::string> emoji; // absent differs from empty
    bool isBuiltIn = false;

    static const Persona& cleanup();
    static const Persona& professional();
    static const Persona& concise();
    // cleanup, professional, concise.
    static std::span<const Persona> builtInPresets();

    bool operator==(const Persona&) const = default;
};

// JSON object with "id", "name", "instruction", "isBuiltIn" and, when there
// is one, "emoji". Reading requires all but "emoji" and ignores other keys;
// it throws nlohmann::json::exception on anything else.
nlohmann::json toJson(const Persona& persona);
Persona personaFromJson(const nlohmann::json& object);

// The UTF-8 JSON array of personas, and its reading as a whole (throws).
std::string encodePersonas(std::span<const Persona> personas);
std::vector<Persona> decodePersonas(std::string_view bytes);

} // namespace tessivar

template <> struct std::hash<tessivar::Persona> {
    std::size_t operator()(const tessivar::Persona& persona) const noexcept;
};
