// Stored personas and application rules: any bytes are either a list or an
// error the settings can report, and a list written and read back is the same
// list. The first byte chooses which of the two the rest is read as.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "TessivarCore/State/AppRule.h"
#include "TessivarCore/State/Persona.h"

namespace {

void checkPersonas(std::string_view text)
{
    std::vector<tessivar::Persona> personas;
    try {
        personas = tessivar::decodePersonas(text);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    const std::string written = tessivar::encodePersonas(personas);
    FUZZ_CHECK(tessivar::encodePersonas(tessivar::decodePersonas(written)) == written);
}

void checkRules(std::string_view text)
{
    std::vector<tessivar::AppRule> rules;
    try {
        rules = tessivar::decodeAppRules(text);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    const std::string written = tessivar::encodeAppRules(rules);
    FUZZ_CHECK(tessivar::encodeAppRules(tessivar::decodeAppRules(written)) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        checkPersonas(text);
    else
        checkRules(text);
    return 0;
}
