// The dictation engine as the views see it: whether the recognition models
// are ready, the engine's last error and the model download progress. The
// engine assigns these; views and view models follow them. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "TessivarCore/Published.h"

namespace tessivar {

class EngineCoordinatorViewModel {
public:
    Published<bool> isModelsReady { false };
    Published<std::optional<std::string>> engineError;
    Published<double> downloadProgress { 0.0 };
};

} // namespace tessivar
