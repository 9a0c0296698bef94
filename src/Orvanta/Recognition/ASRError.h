// The recogniser's error: a kind with its fixed English description.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class ASRErrorKind { processingFailed, notInitialized, invalidAudioData, modelLoadFailed, modelCompilationFailed };

class ASRError : public platform::KindedError<ASRErrorKind> {
public:
    explicit ASRError(Kind kind, std::string message = {});

    static ASRError processingFailed(std::string message)
    {
        return ASRError(Kind::processingFailed, std::move(message));
    }
};

} // namespace orvanta
