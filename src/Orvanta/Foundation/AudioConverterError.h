// Why AudioConverter could not produce samples. what() is the fixed English
// description of each kind; a failed conversion appends the reason of the
// failure underneath it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace orvanta {

class AudioConverterError : public std::runtime_error {
public:
    enum class Kind { conversionFailed, failedToCreateConverter, failedToCreateBuffer };

    // "Audio conversion failed: " and the underlying description, or "Unknown error".
    static AudioConverterError conversionFailed(std::optional<std::string> underlyingDescription);
    static AudioConverterError failedToCreateConverter();
    static AudioConverterError failedToCreateBuffer();

    Kind kind() const { return m_kind; }
    const std::optional<std::string>& underlyingDescription() const { return m_underlyingDescription; }

private:
    AudioConverterError(Kind kind, const std::string& description, std::optional<std::string> underlying);

    Kind m_kind;
    std::optional<std::string> m_underlyingDescription;
};

} // namespace orvanta
