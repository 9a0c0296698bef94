// The sheet that chooses, for one application, the persona its dictations
// get, or "No persona" for the raw transcription. It starts on the
// application's rule, else on the default persona; Save stores a new rule
// that replaces any earlier one for the application. In its sheet Escape
// cancels and Ctrl+Return saves. The personas are read once, when it is built.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {

class ModalSheet;
class PrimaryButton;
class RowButton;
class SecondaryButton;
class SymbolLabel;

class AppRulePickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static constexpr int listHeightAtMost = 300;

    AppRulePickerView(DetectedApp app, AppState& appState, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const std::string& selectedPersonaId() const { return m_selectedPersonaId; }
    // "No persona" first, then one option per persona.
    const std::vector<RowButton*>& options() const { return m_options; }
    SecondaryButton* cancelButton() const { return m_cancel; }
    PrimaryButton* saveButton() const { return m_save; }
    // Whether the header shows the fallback symbol instead of an icon.
    bool showsFallbackIcon() const { return m_fallbackIcon; }

    void save();
    void cancel();
    // Lets the sheet that holds the view cancel with Escape and save with Ctrl+Return.
    void answer(ModalSheet& sheet);

private:
    QWidget* buildHeader();
    QWidget* buildOptions();
    RowButton* option(const std::string& personaId, QWidget* face, QWidget* text, const QString& name);
    QWidget* personaText(const Persona& persona);
    void choose(const std::string& personaId);

    DetectedApp m_app;
    AppState& m_appState;
    std::function<void()> m_onDismiss;
    std::string m_selectedPersonaId;
    std::vector<RowButton*> m_options;
    std::vector<std::pair<std::string, SymbolLabel*>> m_marks;
    SecondaryButton* m_cancel = nullptr;
    PrimaryButton* m_save = nullptr;
    bool m_fallbackIcon = false;
};

} // namespace tessivar
