// Why AudioConverter could not produce samples. what() is the fixed English
// description of each kind; a failed conversion appends the reason of the
// failure underneath it.
#pragma once

#include <optional>
#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class AudioConverterErrorKind { conversionFailed, failedToCreateConverter, failedToCreateBuffer };

class AudioConverterError : public platform::KindedError<AudioConverterErrorKind> {
public:
    // "Audio conversion failed: " and the underlying description, or "Unknown error".
    static AudioConverterError conversionFailed(std::optional<std::string> underlyingDescription);
    static AudioConverterError failedToCreateConverter();
    static AudioConverterError failedToCreateBuffer();

    const std::optional<std::string>& underlyingDescription() const { return m_underlyingDescription; }

private:
    AudioConverterError(Kind kind, const std::string& description, std::optional<std::string> underlying);

    std::optional<std::string> m_underlyingDescription;
};

} // namespace orvanta
