// The settings window's Personas page as the product shows it: the tab with
// the app-specific personas panel in its place and the model picker under
// the OpenRouter connection, on the shared services.
#pragma once

class QWidget;

namespace tessivar {

class AppState;

QWidget* makeProductPersonasTab(AppState& appState);

} // namespace tessivar
