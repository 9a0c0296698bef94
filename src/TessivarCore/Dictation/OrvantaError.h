// The errors of starting a recording, with a description fit for the interface.
#pragma once

#include <stdexcept>
#include <string>

namespace tessivar {

class OrvantaError : public std::runtime_error {
public:
    enum class Kind { microphoneSetupFailed, modelsNotLoaded, transcriptionFailed, recognizerUnavailable };

    OrvantaError(Kind kind, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace tessivar
