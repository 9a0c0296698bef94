// The diarization error: one fixed English description per kind. The aligned
// array pool reports its allocation and bounds failures with it.
#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

class DiarizerError : public std::runtime_error {
public:
    enum class Kind {
        processingFailed,
        notInitialized,
        modelDownloadFailed,
        modelCompilationFailed,
        embeddingExtractionFailed,
        invalidAudioData,
        memoryAllocationFailed,
        invalidArrayBounds,
    };

    explicit DiarizerError(Kind kind, std::string message = {});

    Kind kind() const { return m_kind; }
    // The payload of processingFailed; empty for the other kinds.
    const std::string& message() const { return m_message; }

private:
    Kind m_kind;
    std::string m_message;
};

} // namespace orvanta
