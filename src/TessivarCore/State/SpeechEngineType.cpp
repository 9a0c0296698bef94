/*
 * Maps the single engine type to its stored text and back; rawValue can ignore its argument only
 * while there is one type.
 */
#include "TessivarCore/State/SpeechEngineType.h"

namespace tessivar {

std::string_view rawValue(SpeechEngineType)
{
    return "Parakeet ASR";
}

std::string_view displayName(SpeechEngineType type)
{
    return rawValue(type);
}

std::optional<SpeechEngineType> speechEngineTypeFromRawValue(std::string_view text)
{
    if (text == rawValue(SpeechEngineType::orvanta))
        return SpeechEngineType::orvanta;
    return std::nullopt;
}

} // namespace tessivar
