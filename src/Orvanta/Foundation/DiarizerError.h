// The diarization error: one fixed English description per kind. The aligned
// array pool reports its allocation and bounds failures with it.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class DiarizerErrorKind {
    processingFailed,
    notInitialized,
    modelDownloadFailed,
    modelCompilationFailed,
    embeddingExtractionFailed,
    invalidAudioData,
    memoryAllocationFailed,
    invalidArrayBounds,
};

class DiarizerError : public platform::KindedError<DiarizerErrorKind> {
public:
    // The message is the payload of processingFailed; empty for the other kinds.
    explicit DiarizerError(Kind kind, std::string message = {});
};

} // namespace orvanta
