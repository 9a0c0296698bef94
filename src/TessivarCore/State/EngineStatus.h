// What the settings need of the dictation engine: whether its recognition
// models are ready, its last user-facing error and the model download
// progress. The engine coordinator assigns them; observers follow them.
#pragma once

#include <optional>
#include <string>

#include "TessivarCore/Published.h"

namespace tessivar {

class EngineStatus {
public:
    virtual ~EngineStatus() = default;

    Published<std::optional<std::string>> engineError;
    Published<bool> isModelsReady { false };
    // Offered to observers; nothing reports download progress, so it stays 0.
    Published<double> downloadProgress { 0.0 };
};

} // namespace tessivar
