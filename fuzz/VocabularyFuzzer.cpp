// The conversions of upstream vocabularies and lexicons: any bytes give a
// JSON object or std::invalid_argument, never another error. The first byte
// chooses the conversion; the lexicon takes two inputs split at a NUL byte.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "Platform/Inference/FileConversions.h"

namespace {

using Conversion = platform::ConvertedFile::Conversion;

std::vector<std::string> inputsOf(Conversion conversion, std::string_view bytes)
{
    if (conversion != Conversion::pronunciationLexicon)
        return { std::string(bytes) };
    const size_t split = bytes.find('\0');
    if (split == std::string_view::npos)
        return { std::string(bytes), "{}" };
    return { std::string(bytes.substr(0, split)), std::string(bytes.substr(split + 1)) };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Conversion conversions[]
        = { Conversion::parakeetVocabulary, Conversion::kokoroVocabulary, Conversion::pronunciationLexicon };
    const Conversion conversion = conversions[data[0] % std::size(conversions)];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string converted;
    try {
        converted = platform::FileConversions::convert(conversion, inputsOf(conversion, bytes));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const auto json = nlohmann::json::parse(converted, nullptr, false);
    FUZZ_CHECK(json.is_object());
    return 0;
}
