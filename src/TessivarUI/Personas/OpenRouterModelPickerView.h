// The compact control of the Personas tab that shows which OpenRouter model
// rewrites transcripts and opens the model browser to change it. It also
// tells the state of the catalogue: loading, empty with the last error and a
// refresh button, or the chosen model with the numbers of free and paid
// models. The browser is its sheet, open only while there is a catalogue to
// show; a refresh that starts closes it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/DeferredCall.h"
#include "TessivarUI/Personas/ModelPickerState.h"

namespace tessivar {

class Badge;
class ModalSheet;
class OpenRouterModelBrowserView;
class RowButton;
class SecondaryButton;
class TextLabel;
class WrappedText;

class OpenRouterModelPickerView : public QWidget {
    Q_OBJECT
public:
    OpenRouterModelPickerView(AppState& appState, OpenRouterModelCache& modelCache, QWidget* parent = nullptr);
    ~OpenRouterModelPickerView() override;

    ModelPickerState shownState() const { return m_state; }
    RowButton* modelButton() const { return m_modelButton; }
    WrappedText* modelName() const { return m_modelName; }
    TextLabel* countsCaption() const { return m_counts; }
    TextLabel* errorLabel() const { return m_error; }
    SecondaryButton* refreshButton() const { return m_refresh; }
    // The open browser, or none.
    OpenRouterModelBrowserView* browser() const { return m_browser; }

    void openBrowser();
    void closeBrowser();

private:
    QWidget* buildLoading();
    QWidget* buildContent();
    QWidget* buildEmpty();
    void refresh();
    void refreshContent();
    void refreshBadge(const std::optional<OpenRouterModel>& model);

    AppState& m_appState;
    OpenRouterModelCache& m_modelCache;
    DeferredCall m_redraw;
    ModelPickerState m_state = ModelPickerState::empty;
    std::vector<QWidget*> m_pages;
    RowButton* m_modelButton = nullptr;
    WrappedText* m_modelName = nullptr;
    Badge* m_badge = nullptr;
    QWidget* m_nameLine = nullptr;
    TextLabel* m_placeholder = nullptr;
    TextLabel* m_counts = nullptr;
    TextLabel* m_error = nullptr;
    QWidget* m_errorLine = nullptr;
    SecondaryButton* m_refresh = nullptr;
    QPointer<ModalSheet> m_sheet;
    QPointer<OpenRouterModelBrowserView> m_browser;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
