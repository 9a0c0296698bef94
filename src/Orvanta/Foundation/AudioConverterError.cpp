/*
 * Each factory fixes a kind together with its text and passes both to the private constructor, so
 * callers cannot pair a kind with another's description.
 */
#include "Orvanta/Foundation/AudioConverterError.h"

namespace orvanta {

AudioConverterError::AudioConverterError(
    Kind kind, const std::string& description, std::optional<std::string> underlying)
    : KindedError(kind, description)
    , m_underlyingDescription(std::move(underlying))
{
}

AudioConverterError AudioConverterError::conversionFailed(std::optional<std::string> underlyingDescription)
{
    // value_or copies the text here, before the next line moves the optional away, so both the
    // description and the stored reason keep it.
    const std::string description = "Audio conversion failed: " + underlyingDescription.value_or("Unknown error");
    return AudioConverterError(Kind::conversionFailed, description, std::move(underlyingDescription));
}

AudioConverterError AudioConverterError::failedToCreateConverter()
{
    return AudioConverterError(Kind::failedToCreateConverter, "Failed to create audio converter", std::nullopt);
}

AudioConverterError AudioConverterError::failedToCreateBuffer()
{
    return AudioConverterError(Kind::failedToCreateBuffer, "Failed to create conversion buffer", std::nullopt);
}

} // namespace orvanta
