// The offline diarizer's error: a kind with its fixed English description and,
// for processingFailed and invalidConfiguration, the text that says why.
// Every stage reports a stop of its caller's stop token as cancelled.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class OfflineDiarizationErrorKind { noSpeechDetected, processingFailed, invalidConfiguration, cancelled };

class OfflineDiarizationError : public platform::KindedError<OfflineDiarizationErrorKind> {
public:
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
};

} // namespace orvanta
