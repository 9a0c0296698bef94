/*
 * Puts a loading, a content and an empty page into one column and shows the one that fits the
 * state of the cache. Observers of the cache and of the selected model request a deferred refresh,
 * which works out the state, switches the pages and fills in their texts. The model button opens
 * the browser sheet. The browser's dismiss callback, a refresh that leaves the content state and
 * the destructor all close it through closeBrowser.
 */
#include "TessivarUI/Personas/OpenRouterModelPickerView.h"

#include "TessivarUI/Components/Badge.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"
#include "TessivarUI/Personas/SheetFonts.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

// Hands back two things: the widget as the result and its layout through the reference. The
// pointer passed in is overwritten, so callers start with null.
QWidget* bareColumn(QVBoxLayout*& layout, int spacing)
{
    auto* holder = new QWidget;
    layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return holder;
}

} // namespace

OpenRouterModelPickerView::OpenRouterModelPickerView(
    AppState& appState, OpenRouterModelCache& modelCache, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_modelCache(modelCache)
    , m_redraw(this, [this] { refresh(); })
{
    // One page per state, in the order of ModelPickerState; only the current one shows and takes room.
    auto* pages = new QVBoxLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    // refresh compares a page's position in m_pages with the number of the state: loading is 0,
    // content 1 and empty 2. Moving a page here without moving its state would show the wrong one.
    for (QWidget* page : { buildLoading(), buildContent(), buildEmpty() }) {
        m_pages.push_back(page);
        pages->addWidget(page);
    }
    const auto redraw = [this](const auto&) { m_redraw.request(); };
    m_subscriptions.push_back(m_modelCache.isLoading.observe(redraw));
    m_subscriptions.push_back(m_modelCache.models.observe(redraw));
    m_subscriptions.push_back(m_modelCache.lastError.observe(redraw));
    m_subscriptions.push_back(m_appState.selectedOpenRouterModelId.observe(redraw));
    refresh();
}

// Runs while the members are still alive, which closeBrowser needs, and before QWidget deletes the
// children.
OpenRouterModelPickerView::~OpenRouterModelPickerView()
{
    closeBrowser();
}

QWidget* OpenRouterModelPickerView::buildLoading()
{
    auto* loading = new QWidget;
    auto* row = new QHBoxLayout(loading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Spinner(12));
    row->addWidget(new TextLabel("Loading models...", captionFont(), Tone::secondary));
    row->addStretch();
    return loading;
}

QWidget* OpenRouterModelPickerView::buildContent()
{
    QVBoxLayout* column = nullptr;
    QWidget* content = bareColumn(column, 8);
    m_modelButton = new RowButton({ Tone::secondary, 0.08, 8, false }, 10);
    QVBoxLayout* text = nullptr;
    QWidget* textColumn = bareColumn(text, 2);
    text->addWidget(new TextLabel("Model", captionFont(), Tone::secondary));
    // The name line and the placeholder share one place in the column; refreshContent shows one
    // and hides the other. In the name line the name is item 0 and the stretch follows it, and
    // refreshBadge counts on that order.
    m_nameLine = new QWidget;
    auto* nameRow = new QHBoxLayout(m_nameLine);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    m_modelName = new WrappedText(subheadlineFont(FontWeight::medium), Tone::primary);
    m_modelName->setMaximumLines(1);
    nameRow->addWidget(m_modelName);
    nameRow->addStretch();
    text->addWidget(m_nameLine);
    m_placeholder = new TextLabel("Select a model...", subheadlineFont(), Tone::secondary);
    text->addWidget(m_placeholder);
    m_modelButton->row()->addWidget(textColumn, 1);
    m_modelButton->row()->addWidget(new SymbolLabel("chevron.right", 11, Tone::secondary));
    m_modelButton->passThroughClicks();
    connect(m_modelButton, &QAbstractButton::clicked, this, [this] { openBrowser(); });
    column->addWidget(m_modelButton);
    m_counts = new TextLabel(captionFont(), Tone::secondary);
    column->addWidget(m_counts);
    return content;
}

QWidget* OpenRouterModelPickerView::buildEmpty()
{
    QVBoxLayout* column = nullptr;
    QWidget* empty = bareColumn(column, 8);
    // Symbol and text sit in one widget so that refresh can hide both at once when there is no
    // error, leaving the refresh button by itself.
    m_errorLine = new QWidget;
    auto* errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(4);
    errorRow->addWidget(new SymbolLabel("exclamationmark.triangle", 11, Tone::orange), 0, Qt::AlignTop);
    m_error = new TextLabel(captionFont(), Tone::orange);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    errorRow->addWidget(m_error, 1);
    column->addWidget(m_errorLine);
    m_refresh = new SecondaryButton("Refresh Models", SecondaryButton::bordered(11));
    // The task is not kept: the catalogue finishes it whatever becomes of this view.
    connect(m_refresh, &QPushButton::clicked, this, [cache = &m_modelCache] { cache->refresh(); });
    column->addWidget(m_refresh, 0, Qt::AlignLeft);
    return empty;
}

// Does nothing while a sheet is open, so a second click can't stack another one, and nothing
// outside the content state, where there is no list to show.
void OpenRouterModelPickerView::openBrowser()
{
    if (m_sheet || m_state != ModelPickerState::content)
        return;
    // The sheet follows the browser's own fixed size.
    auto* sheet = new ModalSheet(this);
    // "Done", a chosen row and, through answer, the sheet's cancel all run this callback and so
    // end in closeBrowser.
    auto* browser = new OpenRouterModelBrowserView(m_appState, m_modelCache, [this] { closeBrowser(); });
    browser->answer(*sheet);
    sheet->contentLayout()->addWidget(browser);
    m_sheet = sheet;
    m_browser = browser;
    sheet->present();
}

// Can be called with nothing open. Both members are QPointers, which turn null when their object
// is deleted, so a sheet that is already gone isn't dismissed again. Clearing them lets
// openBrowser open a new sheet.
void OpenRouterModelPickerView::closeBrowser()
{
    if (m_sheet)
        m_sheet->dismiss();
    m_sheet = nullptr;
    m_browser = nullptr;
}

void OpenRouterModelPickerView::refresh()
{
    m_state = modelPickerState(m_modelCache.isLoading, !m_modelCache.models->empty());
    // With the content state, number 1, page 1 becomes visible and pages 0 and 2 are hidden.
    for (size_t page = 0; page < m_pages.size(); ++page)
        m_pages[page]->setVisible(page == static_cast<size_t>(m_state));
    if (m_state != ModelPickerState::content)
        closeBrowser();
    // Runs whatever page is showing, so the content page is already up to date when it appears.
    refreshContent();
    const auto& error = m_modelCache.lastError.get();
    m_errorLine->setVisible(error.has_value());
    m_error->setVerbatimText(error.value_or(std::string()));
}

// A stored identifier that the catalogue doesn't know gives no model and looks the same as no
// choice: the placeholder shows. The stored identifier itself is not changed.
void OpenRouterModelPickerView::refreshContent()
{
    const auto& selected = m_appState.selectedOpenRouterModelId.get();
    const auto model = selected ? m_modelCache.model(*selected) : std::nullopt;
    m_nameLine->setVisible(model.has_value());
    m_placeholder->setVisible(!model);
    m_modelName->setText(model ? model->name : std::string());
    // Without a model the placeholder's text takes the place of the name, so a screen reader hears
    // the same as the eye sees.
    m_modelButton->setAccessibleName(
        productText("Model") + ": " + (model ? QString::fromStdString(model->name) : m_placeholder->text()));
    refreshBadge(model);
    m_counts->setVerbatimText(modelCountsCaption(m_modelCache.freeModels().size(), m_modelCache.paidModels().size()));
}

// Makes the badge anew each time. Deleting the old one also takes it out of the layout, and the
// pointer is cleared at once because the early return below would otherwise leave it dangling.
void OpenRouterModelPickerView::refreshBadge(const std::optional<OpenRouterModel>& model)
{
    delete m_badge;
    m_badge = nullptr;
    const auto badge = model ? priceBadge(*model) : std::nullopt;
    if (!badge)
        return;
    const Tone tone = badge->kind == PriceBadge::Kind::free ? Tone::green : Tone::orange;
    m_badge = new Badge(badge->text, { tone, 0.15, 10, 4, 1 });
    auto* row = static_cast<QHBoxLayout*>(m_nameLine->layout());
    // Position 1 lies between the name at 0 and the stretch, so the badge follows the name
    // directly.
    row->insertWidget(1, m_badge);
}

} // namespace tessivar
