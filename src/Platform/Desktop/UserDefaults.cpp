/*
 * Turns the values that a concrete store returns from value() into the type a caller asks for.
 * Each reader takes one copy of the stored variant and works on that alone, so nothing here keeps
 * state. The exact readers go through alternative(), the numeric ones add a conversion between the
 * two number types, and booleanReading() accepts every alternative.
 */
#include "Platform/Desktop/UserDefaults.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

template <typename T> std::optional<T> alternative(const std::optional<DefaultsValue>& value)
{
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

bool isWholeInRange(double value)
{
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    return std::isfinite(value) && std::trunc(value) == value && value >= -limit && value < limit;
}

std::string lowercase(std::string text)
{
    // std::tolower is undefined for negative values, so each char passes through unsigned char
    // first.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

bool textReadsTrue(const std::string& text)
{
    const std::string lowered = lowercase(text);
    if (lowered == "true" || lowered == "yes")
        return true;
    std::int64_t number = 0;
    // The number must fill the whole text: "12" reads true, while "0", "12x", " 1" and a number
    // too large for 64 bits read false.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number != 0;
}

} // namespace

std::optional<bool> UserDefaults::boolean(std::string_view key) const
{
    return alternative<bool>(value(key));
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    return alternative<std::string>(value(key));
}

std::optional<DefaultsData> UserDefaults::data(std::string_view key) const
{
    return alternative<DefaultsData>(value(key));
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const
{
    const auto stored = value(key);
    if (auto whole = alternative<std::int64_t>(stored))
        return whole;
    // 3.0 gives 3, but 3.5, NaN and 2^63 give nothing rather than a rounded or overflowing
    // integer.
    if (auto number = alternative<double>(stored); number && isWholeInRange(*number))
        return static_cast<std::int64_t>(*number);
    return std::nullopt;
}

std::optional<double> UserDefaults::number(std::string_view key) const
{
    const auto stored = value(key);
    if (auto number = alternative<double>(stored))
        return number;
    // Above 2^53 the conversion may round: 9007199254740993 becomes 9007199254740992.
    if (auto whole = alternative<std::int64_t>(stored))
        return static_cast<double>(*whole);
    return std::nullopt;
}

bool UserDefaults::booleanReading(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored)
        return false;
    // NaN compares unequal to zero and so reads true; opaque bytes fall to the last branch and
    // read false.
    return std::visit(
        [](const auto& held) -> bool {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>)
                return held;
            else if constexpr (std::is_same_v<Held, std::int64_t> || std::is_same_v<Held, double>)
                return held != 0;
            else if constexpr (std::is_same_v<Held, std::string>)
                return textReadsTrue(held);
            else
                return false;
        },
        *stored);
}

} // namespace platform
