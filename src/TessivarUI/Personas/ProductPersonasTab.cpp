/*
 * Hands the Personas tab two factories, one for the app rules panel and one for the OpenRouter
 * model picker, and leaves it to PersonasTab::make to place them.
 */
#include "TessivarUI/Personas/ProductPersonasTab.h"

#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Personas/AppRulePickerView.h"
#include "TessivarUI/Personas/AppRulesPanel.h"
#include "TessivarUI/Personas/AppSelectorView.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"
#include "TessivarUI/Personas/OpenRouterModelPickerView.h"
#include "TessivarUI/Personas/PersonaEditorSheet.h"
#include "TessivarUI/Personas/PersonasTab.h"

namespace tessivar {

QWidget* makeProductPersonasTab(AppState& appState)
{
    // Both lambdas hold appState by reference, so it must outlive them.
    PersonasTab::Places places {
        [&appState](PersonasTab&) { return new AppRulesPanel(appState, AppDetectionService::shared()); },
        [&appState](PersonasTab& tab) { return new OpenRouterModelPickerView(appState, tab.modelCache()); },
    };
    return PersonasTab::make(appState, std::move(places));
}

} // namespace tessivar
