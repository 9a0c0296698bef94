// Reading the members of a JSON object by the rules of the wire records: a
// required member must be there, not null and of its type; an optional one
// may be absent or null, and fails only when it has another type. Each
// failure is a WireFormatError naming the member.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessivar::wire {

// The document as JSON; WireFormatError(notJson) when it is not.
nlohmann::json parse(std::string_view bytes);

// The object itself; WireFormatError(wrongType) when it is another value.
const nlohmann::json& object(const nlohmann::json& value, std::string_view name);

std::string requiredText(const nlohmann::json& object, std::string_view member);
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view member);
// A whole number within the 64-bit range, written with or without a fraction.
std::int64_t requiredInteger(const nlohmann::json& object, std::string_view member);
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view member);
// The member's value when it is there and not null, else nothing.
const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view member);
const nlohmann::json& requiredMember(const nlohmann::json& object, std::string_view member);
const nlohmann::json& requiredArray(const nlohmann::json& object, std::string_view member);

} // namespace tessivar::wire
