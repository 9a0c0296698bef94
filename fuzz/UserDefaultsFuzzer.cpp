// Settings files: any bytes are either settings or a damaged file, a whole
// number reads as the number the file holds, and settings written and read
// back are the same settings.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "Platform/Desktop/UserDefaultsFile.h"

using platform::UserDefaultsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    UserDefaultsFile::Values values;
    try {
        values = UserDefaultsFile::decode(text);
    } catch (const UserDefaultsFile::Damaged&) {
        return 0;
    }
    const auto document = nlohmann::json::parse(text);
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            FUZZ_CHECK(document.at(key).at("integer").dump() == nlohmann::json(*number).dump());
    }
    const std::string written = UserDefaultsFile::encode(values);
    FUZZ_CHECK(UserDefaultsFile::encode(UserDefaultsFile::decode(written)) == written);
    return 0;
}
