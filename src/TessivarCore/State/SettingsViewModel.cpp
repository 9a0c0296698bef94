/*
 * Wires the settings model to its sources in the constructor: three values follow the engine's,
 * and the fourth is recounted from the list of transcripts.
 */
#include "TessivarCore/State/SettingsViewModel.h"

#include <algorithm>

#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/EngineStatus.h"

namespace tessivar {

SettingsViewModel::SettingsViewModel(EngineStatus& engineCoordinator, AppState& appState)
{
    m_bindings.push_back(isModelsReady.follow(engineCoordinator.isModelsReady));
    m_bindings.push_back(engineError.follow(engineCoordinator.engineError));
    m_bindings.push_back(downloadProgress.follow(engineCoordinator.downloadProgress));
    // The callback holds this, so it must end before the model does; m_bindings is declared last
    // and is therefore destroyed before the values it writes.
    m_bindings.push_back(appState.recentTranscripts.subscribe([this](const std::vector<TranscriptItem>& items) {
        // Written so that a duration that is not a number is not counted.
        validTranscriptsCount = static_cast<int>(
            std::count_if(items.begin(), items.end(), [](const TranscriptItem& item) { return item.duration > 0; }));
    }));
}

} // namespace tessivar
