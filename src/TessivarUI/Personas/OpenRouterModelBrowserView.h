// The sheet in which the user chooses the OpenRouter model that rewrites
// transcripts: the text models of the cached catalogue, narrowed by a search,
// a provider and a price tier and put in one of four orders, with their
// number. Clicking a model (or Return on it) stores its identifier and closes
// the sheet; "Done" and Escape only close it. It neither fetches nor
// refreshes: it shows what the catalogue holds and follows its changes.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/DeferredCall.h"
#include "TessivarUI/Personas/ModelBrowserQuery.h"

class QHBoxLayout;
class QListView;

namespace tessivar {

class MenuPicker;
class ModalSheet;
class ModelListModel;
class SearchField;
class SecondaryButton;
class TextLabel;

class OpenRouterModelBrowserView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size { 600, 500 };

    OpenRouterModelBrowserView(AppState& appState, OpenRouterModelCache& modelCache, std::function<void()> onDismiss,
        QWidget* parent = nullptr);

    const ModelBrowserQuery& query() const { return m_query; }
    void setQuery(ModelBrowserQuery query);
    const std::vector<std::string>& providers() const { return m_providers; }

    SearchField* searchField() const { return m_search; }
    MenuPicker* priceTierPicker() const { return m_priceTier; }
    MenuPicker* providerPicker() const { return m_provider; }
    MenuPicker* sortPicker() const { return m_sort; }
    TextLabel* countLabel() const { return m_count; }
    SecondaryButton* doneButton() const { return m_done; }
    QListView* list() const { return m_list; }
    const ModelListModel& rows() const { return *m_rows; }

    // Stores the model of the row and closes the sheet.
    void select(int row);
    // Lets the sheet that holds the view close with Escape.
    void answer(ModalSheet& sheet);

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QHBoxLayout* buildPickers();
    MenuPicker* labelledPicker(QHBoxLayout* row, std::string_view label, int width, std::vector<std::string> choices);
    void rebuildProviderPicker();
    void refresh();

    AppState& m_appState;
    OpenRouterModelCache& m_modelCache;
    std::function<void()> m_onDismiss;
    ModelBrowserQuery m_query;
    std::vector<std::string> m_providers;
    ModelListModel* m_rows;
    DeferredCall m_redraw;
    SearchField* m_search = nullptr;
    MenuPicker* m_priceTier = nullptr;
    MenuPicker* m_provider = nullptr;
    QHBoxLayout* m_providerHolder = nullptr;
    MenuPicker* m_sort = nullptr;
    TextLabel* m_count = nullptr;
    SecondaryButton* m_done = nullptr;
    QListView* m_list = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
