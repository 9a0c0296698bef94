// The recogniser's error: a kind with its fixed English description.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class ASRError : public std::runtime_error {
public:
    enum class Kind { processingFailed, notInitialized, invalidAudioData, modelLoadFailed, modelCompilationFailed };

    explicit ASRError(Kind kind, std::string message = {});

    static ASRError processingFailed(std::string message)
    {
        return ASRError(Kind::processingFailed, std::move(message));
    }

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }

private:
    Kind m_kind;
    std::string m_message;
};

} // namespace orvanta
