/*
 * Loads the PLDA projection model and its psi values from one folder. load() reads the parameter
 * text, decodePsi() finds the tensor in the JSON, and decodeBase64() and littleEndianFloat() turn
 * its text into numbers, widened to double. Each way the parameters can fail ends in a
 * processingFailed error.
 */
#include "Orvanta/Diarization/OfflineDiarizerModels.h"

#include <bit>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"

namespace orvanta {
namespace {

// Standard padded base64; nothing for any other text.
std::optional<std::string> decodeBase64(std::string_view text)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const auto quad = text.substr(group, 4);
        const bool last = group + 4 == text.size();
        // Padding counts only in the last group; an equals sign anywhere else is not in the
        // alphabet and fails the lookup below. "TQ==" has padding 2: T is 19 and Q is 16, the bits
        // become 0x4D0000, and only the top byte 0x4D is kept.
        const int padding = !last ? 0 : quad[3] != '=' ? 0 : quad[2] != '=' ? 1 : 2;
        std::uint32_t bits = 0;
        for (int index = 0; index < 4; ++index) {
            const auto value = index < 4 - padding ? alphabet.find(quad[static_cast<std::size_t>(index)]) : 0;
            if (value == std::string_view::npos)
                return std::nullopt;
            bits = bits << 6 | static_cast<std::uint32_t>(value);
        }
        for (int index = 0; index < 3 - padding; ++index)
            bytes.push_back(static_cast<char>(bits >> (16 - 8 * index) & 0xFF));
    }
    return bytes;
}

float littleEndianFloat(const char* bytes)
{
    // Assembled from the highest byte down, so the result does not depend on the byte order of the
    // machine or the alignment of the bytes.
    std::uint32_t bits = 0;
    for (int index = 3; index >= 0; --index)
        bits = bits << 8 | static_cast<unsigned char>(bytes[index]);
    return std::bit_cast<float>(bits);
}

} // namespace

std::vector<double> OfflineDiarizerModels::decodePsi(std::string_view json)
{
    // Malformed JSON gives a discarded value instead of an exception and then fails is_object().
    // Every key is tested with contains() first, because operator[] on a const object must not be
    // given a missing key.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    const nlohmann::json* data = nullptr;
    if (document.is_object() && document.contains("tensors") && document["tensors"].is_object()
        && document["tensors"].contains("psi") && document["tensors"]["psi"].is_object()
        && document["tensors"]["psi"].contains("data_base64"))
        data = &document["tensors"]["psi"]["data_base64"];
    if (data == nullptr || !data->is_string())
        throw OfflineDiarizationError::processingFailed("PLDA parameters hold no psi tensor");
    const auto bytes = decodeBase64(data->get<std::string>());
    if (!bytes || bytes->size() % sizeof(float) != 0)
        throw OfflineDiarizationError::processingFailed("PLDA psi tensor is not base64 of 32-bit floats");
    if (bytes->empty())
        throw OfflineDiarizationError::processingFailed("PLDA psi tensor is empty");
    std::vector<double> psi;
    psi.reserve(bytes->size() / sizeof(float));
    for (std::size_t offset = 0; offset < bytes->size(); offset += sizeof(float))
        psi.push_back(littleEndianFloat(bytes->data() + offset));
    return psi;
}

OfflineDiarizerModels OfflineDiarizerModels::load(const std::filesystem::path& folder)
{
    std::string parameters;
    try {
        parameters = platform::readFile(folder / pldaParametersFile);
    } catch (const platform::FileError& error) {
        throw OfflineDiarizationError::processingFailed(error.what());
    }
    // Decoded before the model is loaded, so damaged parameters are reported without that work.
    auto psi = decodePsi(parameters);
    platform::ModelConfiguration configuration;
    configuration.computeUnits = platform::ComputeUnits::all;
    return { platform::CompiledModel::load(folder / pldaRhoBundle, configuration), std::move(psi) };
}

} // namespace orvanta
