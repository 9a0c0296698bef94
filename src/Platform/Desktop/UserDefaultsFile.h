// The text of the user defaults file: one JSON object from key to a
// one-member object naming the type, {"autoPasteEnabled": {"bool": true},
// "userPersonas": {"data": "W10="}}; the types are "bool", "integer",
// "double" (NaN and the infinities as the texts "nan", "inf", "-inf"),
// "string" and "data" (base64). JsonUserDefaults keeps it on disk.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Desktop/UserDefaults.h"

namespace platform {

class UserDefaultsFile {
public:
    using Values = std::map<std::string, DefaultsValue, std::less<>>;

    // Why a text is not a user defaults file; what() gives the reason.
    class Damaged : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Damaged.
    static Values decode(std::string_view text);
    static std::string encode(const Values& values);
};

} // namespace platform
