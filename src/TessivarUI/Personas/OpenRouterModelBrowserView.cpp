/*
 * Builds the header, filters and list once and then drives them from a single query object. A
 * filter's handler copies the query, changes one field and hands it to setQuery, which stores it
 * and runs refresh. Changes to the catalogue or to the selected model reach the same refresh
 * through m_redraw. refresh works out the pickers, count and rows again from query, catalogue and
 * selection, so no handler updates them itself. A choice leaves through select, which stores the
 * identifier before calling the owner's dismiss callback.
 */
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"

#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/ScrollBars.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Personas/ModelListModel.h"
#include "TessivarUI/Personas/ModelRowDelegate.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <algorithm>

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

namespace tessivar {
namespace {

constexpr int standardInset = 16;
constexpr int priceWidth = 120;
constexpr int providerWidth = 150;
constexpr int sortWidth = 180;

// The labels keep the order of the array, so a label's position is also the position of its case.
// The picker handlers rely on this when they turn a picked value back into a case.
template <typename Enumeration, size_t count>
std::vector<std::string> labelsOf(const std::array<Enumeration, count>& cases)
{
    std::vector<std::string> labels;
    labels.reserve(count);
    for (Enumeration each : cases)
        labels.emplace_back(rawValue(each));
    return labels;
}

// Each choice carries its own position as its value: two labels get 0.0 and 1.0. The handlers cast
// that number back to an index, so the list must not be sorted or filtered on its way here.
std::vector<MenuPicker::Choice> choicesOf(const std::vector<std::string>& labels)
{
    std::vector<MenuPicker::Choice> choices;
    for (size_t index = 0; index < labels.size(); ++index)
        choices.push_back({ labels[index], static_cast<double>(index) });
    return choices;
}

// Gives the first match, or -1 when the label is absent, as when the query names a provider that
// the catalogue doesn't list. In a list of three, the last label gives 2.
int indexIn(const std::vector<std::string>& labels, std::string_view label)
{
    const auto found = std::find(labels.begin(), labels.end(), label);
    return found == labels.end() ? -1 : static_cast<int>(found - labels.begin());
}

// Space presses the current row as Return does.
class SpaceActivates final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the list from handling the key press as well. Without a current row the
    // press goes on to the list unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QListView*>(watched);
        if (list && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
            && list->currentIndex().isValid()) {
            emit list->activated(list->currentIndex());
            return true;
        }
        return false;
    }
};

} // namespace

// The header, the filters and the list have to exist before the closing refresh, which uses their
// pointers without a check. m_rows is made earlier still, in the initializers, because both the
// list and its delegate take it.
OpenRouterModelBrowserView::OpenRouterModelBrowserView(
    AppState& appState, OpenRouterModelCache& modelCache, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_modelCache(modelCache)
    , m_onDismiss(std::move(onDismiss))
    , m_rows(new ModelListModel(this))
    , m_redraw(this, [this] { refresh(); })
{
    setFixedSize(size);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider);
    column->addWidget(buildFilters());
    column->addWidget(new Divider);

    m_list = new QListView;
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new ModelRowDelegate(*m_rows, m_list));
    // Lets the list measure one row and use that size for the others, which keeps a long catalogue
    // quick to lay out. It holds only as long as the delegate gives rows of one height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The chosen model is marked through m_rows by refresh, so Qt's own selection is switched off.
    // The current index still exists, and the keyboard path needs it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(productText("Models"));
    m_list->setMouseTracking(true);
    // The filter is a child of the list and is deleted with it.
    m_list->installEventFilter(new SpaceActivates(m_list));
    useThinScrollBars(m_list);
    auto* listHolder = new QVBoxLayout;
    // The side margin is standardInset less focusRingMargin, so the list's edge differs from the
    // inset of header and filters by exactly that margin.
    listHolder->setContentsMargins(standardInset - focusRingMargin, 8, standardInset - focusRingMargin, 8);
    listHolder->addWidget(m_list);
    column->addLayout(listHolder, 1);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { select(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { select(index.row()); });

    // The observers ignore the value they are given, because refresh reads all its sources afresh.
    // m_subscriptions is the last member declared and so the first destroyed, before the m_redraw
    // that these observers use.
    const auto redraw = [this](const auto&) { m_redraw.request(); };
    m_subscriptions.push_back(m_modelCache.models.observe(redraw));
    m_subscriptions.push_back(m_appState.selectedOpenRouterModelId.observe(redraw));
    refresh();
}

QWidget* OpenRouterModelBrowserView::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(standardInset, standardInset, standardInset, standardInset);
    row->addWidget(new TextLabel("Choose a Model", headlineFont(), Tone::primary));
    row->addStretch();
    m_done = new SecondaryButton("Done", SecondaryButton::bordered(13));
    connect(m_done, &QPushButton::clicked, this, [this] { m_onDismiss(); });
    row->addWidget(m_done);
    return header;
}

QWidget* OpenRouterModelBrowserView::buildFilters()
{
    auto* filters = new QWidget;
    auto* column = new QVBoxLayout(filters);
    column->setContentsMargins(standardInset, 12, standardInset, 12);
    column->setSpacing(12);
    m_search = new SearchField("Search models...");
    m_search->lineEdit()->setAccessibleName(productText("Search models"));
    // Starting from a copy of m_query keeps the provider, price tier and order as they are while
    // the text changes.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        ModelBrowserQuery query = m_query;
        query.searchText = text.toStdString();
        setQuery(std::move(query));
    });
    column->addWidget(m_search);
    column->addLayout(buildPickers());
    auto* countRow = new QHBoxLayout;
    m_count = new TextLabel(captionFont(), Tone::secondary);
    countRow->addWidget(m_count);
    countRow->addStretch();
    column->addLayout(countRow);
    return filters;
}

QHBoxLayout* OpenRouterModelBrowserView::buildPickers()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_priceTier = labelledPicker(row, "Price", priceWidth, labelsOf(allModelPriceTiers));
    // The value is the position that choicesOf assigned: 2.0 becomes allModelPriceTiers.at(2). at
    // throws for a position outside the array instead of reading past it.
    connect(m_priceTier, &MenuPicker::picked, this, [this](double value) {
        ModelBrowserQuery query = m_query;
        query.priceTier = allModelPriceTiers.at(static_cast<size_t>(value));
        setQuery(std::move(query));
    });
    // Keeps the provider picker's place between price and sort, since that picker is replaced when
    // the provider list changes. It stays empty until the first refresh.
    m_providerHolder = new QHBoxLayout;
    m_providerHolder->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_providerHolder);
    row->addStretch();
    m_sort = labelledPicker(row, "Sort", sortWidth, labelsOf(allModelSortOptions));
    connect(m_sort, &MenuPicker::picked, this, [this](double value) {
        ModelBrowserQuery query = m_query;
        query.sortOption = allModelSortOptions.at(static_cast<size_t>(value));
        setQuery(std::move(query));
    });
    return row;
}

// The fixed width belongs to the holder and covers the name, the gap of 6 and the picker together.
// With a width of 120, the picker gets what remains after the name and the gap. Only the picker is
// returned; the holder is its parent, so deleting the holder deletes both name and picker.
MenuPicker* OpenRouterModelBrowserView::labelledPicker(
    QHBoxLayout* row, std::string_view label, int width, std::vector<std::string> choices)
{
    auto* holder = new QWidget;
    holder->setFixedWidth(width);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* name = new TextLabel(label, systemFont(13), Tone::primary);
    layout->addWidget(name);
    auto* picker = new MenuPicker(choicesOf(choices));
    // Together with the minimum length of 1, this stops a long choice from widening the picker
    // beyond the fixed holder.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picker->setMinimumContentsLength(1);
    picker->setAccessibleName(name->text());
    layout->addWidget(picker, 1);
    row->addWidget(holder);
    return picker;
}

// Deleting the holder also deletes the old picker inside it, so m_provider must be assigned anew
// before anything uses it. takeAt returns null once the layout is empty, which ends the loop and
// makes the first call, with nothing to remove, work too.
void OpenRouterModelBrowserView::rebuildProviderPicker()
{
    while (QLayoutItem* item = m_providerHolder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_provider = labelledPicker(m_providerHolder, "Provider", providerWidth, m_providers);
    // The position is looked up in m_providers at the time of the pick. refresh therefore stores
    // the new list before it rebuilds the picker from it.
    connect(m_provider, &MenuPicker::picked, this, [this](double value) {
        ModelBrowserQuery query = m_query;
        query.provider = m_providers.at(static_cast<size_t>(value));
        setQuery(std::move(query));
    });
}

// Refreshes at once and not through m_redraw, so the rows and the count match the query when the
// call returns.
void OpenRouterModelBrowserView::setQuery(ModelBrowserQuery query)
{
    m_query = std::move(query);
    refresh();
}

// A row outside the list, such as the -1 of an invalid index, neither stores nor closes anything.
// The callback comes last because the owner closes the browser in it.
void OpenRouterModelBrowserView::select(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    m_appState.selectedOpenRouterModelId = m_rows->modelAt(row).id;
    m_onDismiss();
}

// The callback holds a plain pointer to this view, so it may run only while the view exists.
void OpenRouterModelBrowserView::answer(ModalSheet& sheet)
{
    sheet.onCancel = [this] { m_onDismiss(); };
}

void OpenRouterModelBrowserView::refresh()
{
    const auto& catalogue = m_modelCache.models.get();
    auto providers = providerChoices(catalogue);
    // The null check builds the picker on the first run even if the provider list is empty and
    // equals the initial m_providers. Otherwise an unchanged list keeps its picker, along with its
    // focus.
    if (providers != m_providers || !m_provider) {
        m_providers = std::move(providers);
        rebuildProviderPicker();
    }
    m_priceTier->showValue(indexIn(labelsOf(allModelPriceTiers), rawValue(m_query.priceTier)));
    m_provider->showValue(indexIn(m_providers, m_query.provider));
    m_sort->showValue(indexIn(labelsOf(allModelSortOptions), rawValue(m_query.sortOption)));
    // Writes to the field only when the query was changed from elsewhere. While the user types,
    // the two already agree, so the text and cursor are left alone.
    if (m_search->text().toStdString() != m_query.searchText)
        m_search->setText(QString::fromStdString(m_query.searchText));
    // The count is read before the move into setModels, which may leave matching empty. Equal rows
    // are not set again, so a change of the selected model alone only updates the selected
    // identifier.
    auto matching = modelsMatching(catalogue, m_query);
    m_count->setVerbatimText(modelCountText(matching.size()));
    if (matching != m_rows->models())
        m_rows->setModels(std::move(matching));
    m_rows->setSelectedId(m_appState.selectedOpenRouterModelId.get());
}

} // namespace tessivar
