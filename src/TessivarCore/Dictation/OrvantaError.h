// The errors of starting a recording, with a description fit for the interface.
#pragma once

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class OrvantaErrorKind { microphoneSetupFailed, modelsNotLoaded, transcriptionFailed, recognizerUnavailable };

class OrvantaError : public platform::KindedError<OrvantaErrorKind> {
public:
    using KindedError::KindedError;
};

} // namespace tessivar
