// The engine coordinator's refusals to start a recording, each with its code in
// the coordinator's domain and a description fit for the interface.
#pragma once

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class EngineCoordinatorErrorKind { recognizerNotInitialized = 1, modelsNotReady = 2 };

class EngineCoordinatorError : public platform::KindedError<EngineCoordinatorErrorKind> {
public:
    static constexpr const char* domain = "EngineCoordinatorViewModel";

    using KindedError::KindedError;

    int code() const { return static_cast<int>(kind()); }
};

} // namespace tessivar
