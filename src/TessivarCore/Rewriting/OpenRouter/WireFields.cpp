/*
 * Checks JSON values on their way into C++ types and throws a WireFormatError at the first one
 * that breaks a rule. The readers build on each other: optionalMember treats null as absent,
 * requiredMember turns absence into an error, and the typed readers add the type check. References
 * and pointers handed out point into the caller's document, which must outlive them.
 */
#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"

#include <cmath>

#include "TessivarCore/Rewriting/OpenRouter/WireFormatError.h"

namespace tessivar::wire {
namespace {

using Kind = WireFormatError::Kind;

// Accepts 3 and 3.0 as 3, and gives nothing for 3.5, a text or a number outside the signed 64-bit
// range.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        // The library holds large positive integers as unsigned, and reading 9223372036854775808
        // as signed would turn it negative.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (!value.is_number_float())
        return std::nullopt;
    const double number = value.get<double>();
    // 2^63 itself is already out of range.
    constexpr double limit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 fits the result and 2^63 does not. The check must
    // precede the cast, which is undefined for a value out of range.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= limit || number < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

} // namespace

nlohmann::json parse(std::string_view bytes)
{
    // The last argument turns off the parser's exceptions; bad input comes back as a discarded
    // value instead.
    auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded())
        throw WireFormatError(Kind::notJson, {});
    return document;
}

const nlohmann::json& object(const nlohmann::json& value, std::string_view name)
{
    if (!value.is_object())
        throw WireFormatError(Kind::wrongType, std::string(name));
    return value;
}

const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view member)
{
    const auto found = object.find(member);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

const nlohmann::json& requiredMember(const nlohmann::json& object, std::string_view member)
{
    const auto* value = optionalMember(object, member);
    if (!value)
        throw WireFormatError(Kind::missingMember, std::string(member));
    return *value;
}

const nlohmann::json& requiredArray(const nlohmann::json& object, std::string_view member)
{
    const auto& value = requiredMember(object, member);
    if (!value.is_array())
        throw WireFormatError(Kind::wrongType, std::string(member));
    return value;
}

std::string requiredText(const nlohmann::json& object, std::string_view member)
{
    const auto& value = requiredMember(object, member);
    if (!value.is_string())
        throw WireFormatError(Kind::wrongType, std::string(member));
    return value.get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view member)
{
    // Once absence and null are ruled out, the required reader can fail only on the type.
    if (!optionalMember(object, member))
        return std::nullopt;
    return requiredText(object, member);
}

std::int64_t requiredInteger(const nlohmann::json& object, std::string_view member)
{
    const auto number = wholeNumber(requiredMember(object, member));
    if (!number)
        throw WireFormatError(Kind::wrongType, std::string(member));
    return *number;
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, std::string_view member)
{
    if (!optionalMember(object, member))
        return std::nullopt;
    return requiredInteger(object, member);
}

} // namespace tessivar::wire
