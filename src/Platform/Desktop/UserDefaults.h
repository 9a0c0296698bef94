// The user defaults: small typed values stored by key, kept for the user from
// one run to the next. Readers ask for the type they expect and get nothing
// when the stored value is absent or of another type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// Opaque bytes: kept apart from text so that a reader can tell them apart.
struct DefaultsData {
    std::string bytes;
    bool operator==(const DefaultsData&) const = default;
};

using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, DefaultsData>;

// What went wrong with the stored settings, in a sentence the user can read.
struct UserDefaultsProblem {
    std::string message;
};

class UserDefaults {
public:
    using ProblemObserver = std::function<void(const UserDefaultsProblem&)>;

    virtual ~UserDefaults() = default;

    virtual std::optional<DefaultsValue> value(std::string_view key) const = 0;
    // Keeps the value at once; a failure to store it is reported to the
    // problem observer, and the value still holds for this run.
    virtual void setValue(std::string_view key, DefaultsValue value) = 0;
    virtual void removeValue(std::string_view key) = 0;

    // The observer hears of every problem from now on; the problem of the
    // last load, if any, is told at once.
    virtual void setProblemObserver(ProblemObserver observer) = 0;

    void set(std::string_view key, bool value) { setValue(key, value); }
    void set(std::string_view key, std::int64_t value) { setValue(key, value); }
    void set(std::string_view key, int value) { setValue(key, std::int64_t { value }); }
    void set(std::string_view key, double value) { setValue(key, value); }
    void set(std::string_view key, std::string value) { setValue(key, std::move(value)); }
    void set(std::string_view key, const char* value) { setValue(key, std::string(value)); }
    void set(std::string_view key, DefaultsData value) { setValue(key, std::move(value)); }

    // Exact readings: the stored value when it has this type.
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<DefaultsData> data(std::string_view key) const;

    // Numeric readings across the two number types: a double is an integer
    // when it holds a whole value in range, an integer is always a double.
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;

    // The lenient Boolean reading: a Boolean as it is, a number as not zero,
    // the texts "true" and "yes" (any case) or a non-zero integer text as
    // true; anything else, or nothing, is false.
    bool booleanReading(std::string_view key) const;

    bool contains(std::string_view key) const { return value(key).has_value(); }
};

} // namespace platform
