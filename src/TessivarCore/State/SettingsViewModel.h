// The model behind the general settings page: it follows the engine's model
// readiness, error and download progress, and counts the recent transcripts
// that have a real duration. One per settings window; main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TessivarCore/Published.h"

namespace tessivar {

class AppState;
class EngineStatus;

class SettingsViewModel {
public:
    SettingsViewModel(EngineStatus& engineCoordinator, AppState& appState);
    SettingsViewModel(const SettingsViewModel&) = delete;
    SettingsViewModel& operator=(const SettingsViewModel&) = delete;

    Published<bool> isModelsReady { false };
    Published<std::optional<std::string>> engineError;
    Published<double> downloadProgress { 0.0 };
    Published<int> validTranscriptsCount { 0 };

private:
    // The bindings end with the model; the sources may outlive it.
    std::vector<Subscription> m_bindings;
};

} // namespace tessivar
