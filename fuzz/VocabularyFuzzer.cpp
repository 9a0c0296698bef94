// Vocabularies and lexicons: any bytes give a JSON object or
// std::invalid_argument from a conversion of upstream files, and a
// vocabulary or std::invalid_argument from the recogniser's reader, never
// another error; the reader takes every piece of a converted vocabulary. The
// first byte chooses the conversion or the reader (3); the lexicon takes two
// inputs split at a NUL byte.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "Orvanta/Recognition/Vocabulary.h"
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

void checkReader(std::string_view bytes)
{
    try {
        orvanta::parseVocabulary(bytes);
    } catch (const std::invalid_argument&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Conversion conversions[]
        = { Conversion::parakeetVocabulary, Conversion::kokoroVocabulary, Conversion::pronunciationLexicon };
    if (data[0] % 4 == 3) {
        checkReader(bytes);
        return 0;
    }
    const Conversion conversion = conversions[data[0] % 4];
    std::string converted;
    try {
        converted = platform::FileConversions::convert(conversion, inputsOf(conversion, bytes));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const auto json = nlohmann::json::parse(converted, nullptr, false);
    FUZZ_CHECK(json.is_object());
    if (conversion == Conversion::parakeetVocabulary)
        FUZZ_CHECK(orvanta::parseVocabulary(converted).size() == json.size());
    return 0;
}
