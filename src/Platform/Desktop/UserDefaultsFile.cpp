/*
 * Converts between the map of typed defaults and its JSON text, without touching the disk.
 * encode() wraps each value in an object whose single member names the type, and decode() checks
 * that member before it trusts the payload. The two directions must stay in step: a type name or
 * special text changed in encodeEntry() or encodeDouble() needs the same change in decodeEntry()
 * or nonFiniteFromText(). Decoding is all or nothing, since one bad entry throws Damaged and no
 * partial map is returned.
 */
#include "Platform/Desktop/UserDefaultsFile.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Desktop/Base64.h"

namespace platform {
using nlohmann::json;

namespace {

// JSON has no numbers for these, so they are kept as text.
std::optional<double> nonFiniteFromText(const std::string& text)
{
    if (text == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf")
        return std::numeric_limits<double>::infinity();
    if (text == "-inf")
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

json encodeDouble(double value)
{
    // NaN must be caught here because the JSON library writes non-finite numbers as null, which
    // decodeEntry() would reject.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

// The parser keeps whole numbers from zero up unsigned; those past the
// signed range are not settings this program wrote.
bool isInt64(const json& value)
{
    // The library's is_number_integer() is also true for unsigned values, so this test has to come
    // first. 9223372036854775808, one past the signed maximum, is refused here instead of wrapping
    // to a negative number.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return value.is_number_integer();
}

DefaultsValue decodeEntry(const std::string& key, const json& entry)
{
    // Exactly one member is required, so the begin() below is valid and the type is unambiguous.
    if (!entry.is_object() || entry.size() != 1)
        throw UserDefaultsFile::Damaged(fmt::format("the value of \"{}\" names no type", key));
    const auto member = entry.begin();
    const std::string& type = member.key();
    const json& stored = member.value();
    if (type == "bool" && stored.is_boolean())
        return stored.get<bool>();
    if (type == "integer" && isInt64(stored))
        return stored.get<std::int64_t>();
    if (type == "double" && stored.is_number())
        return stored.get<double>();
    // A text under "double" counts only if it is one of the three special names; others fall
    // through to the throw at the end, as does invalid base64.
    if (type == "double" && stored.is_string()) {
        if (auto special = nonFiniteFromText(stored.get<std::string>()))
            return *special;
    }
    if (type == "string" && stored.is_string())
        return stored.get<std::string>();
    if (type == "data" && stored.is_string()) {
        if (auto bytes = decodeBase64(stored.get<std::string>()))
            return DefaultsData { std::move(*bytes) };
    }
    throw UserDefaultsFile::Damaged(fmt::format("the value of \"{}\" is not a valid {}", key, type));
}

json encodeEntry(const DefaultsValue& value)
{
    // The doubled braces make a one-member object, so the integer 5 becomes {"integer": 5}.
    return std::visit(
        [](const auto& held) -> json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>)
                return { { "bool", held } };
            else if constexpr (std::is_same_v<Held, std::int64_t>)
                return { { "integer", held } };
            else if constexpr (std::is_same_v<Held, double>)
                return { { "double", encodeDouble(held) } };
            else if constexpr (std::is_same_v<Held, std::string>)
                return { { "string", held } };
            else
                return { { "data", encodeBase64(held.bytes) } };
        },
        value);
}

} // namespace

UserDefaultsFile::Values UserDefaultsFile::decode(std::string_view bytes)
{
    // With exceptions turned off, a syntax error yields a discarded value, which becomes Damaged
    // below, so callers have one exception type for bad text.
    const json document = json::parse(bytes, nullptr, false);
    if (document.is_discarded())
        throw UserDefaultsFile::Damaged("it is not valid JSON");
    if (!document.is_object())
        throw UserDefaultsFile::Damaged("it holds no settings object");
    Values values;
    for (const auto& [key, entry] : document.items())
        values.emplace(key, decodeEntry(key, entry));
    return values;
}

std::string UserDefaultsFile::encode(const Values& values)
{
    json document = json::object();
    for (const auto& [key, value] : values)
        document[key] = encodeEntry(value);
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
    // and the whole save would fail for one bad string.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace platform
