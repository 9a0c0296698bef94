// The offline diarizer's error: a kind with its fixed English description and,
// for processingFailed and invalidConfiguration, the text that says why.
// Every stage reports a stop of its caller's stop token as cancelled.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class OfflineDiarizationError : public std::runtime_error {
public:
    enum class Kind { noSpeechDetected, processingFailed, invalidConfiguration, cancelled };

    explicit OfflineDiarizationError(Kind kind, std::string message = {});

    static OfflineDiarizationError noSpeechDetected() { return OfflineDiarizationError(Kind::noSpeechDetected); }
    static OfflineDiarizationError processingFailed(std::string message)
    {
        return OfflineDiarizationError(Kind::processingFailed, std::move(message));
    }
    static OfflineDiarizationError invalidConfiguration(std::string message)
    {
        return OfflineDiarizationError(Kind::invalidConfiguration, std::move(message));
    }

    // The caller's stop token ended the work.
    static OfflineDiarizationError cancelled() { return OfflineDiarizationError(Kind::cancelled); }

    Kind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }

private:
    Kind m_kind;
    std::string m_message;
};

} // namespace orvanta
