// The kind of speech engine: the on-device engine of the speech package.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessivar {

enum class SpeechEngineType { orvanta };

inline constexpr std::array<SpeechEngineType, 1> allSpeechEngineTypes = { SpeechEngineType::orvanta };

// "Parakeet ASR": also the display name and the JSON form.
std::string_view rawValue(SpeechEngineType type);
std::string_view displayName(SpeechEngineType type);
// Nothing for any other text, another letter case included.
std::optional<SpeechEngineType> speechEngineTypeFromRawValue(std::string_view text);

inline constexpr bool requiresMacOS14(SpeechEngineType)
{
    return false;
}

inline constexpr bool isOffline(SpeechEngineType)
{
    return true;
}

} // namespace tessivar
