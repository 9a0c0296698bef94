/*
 * Shows the saved transcriptions on a page that switches between loading, a read problem, two
 * empty states and the list. Loading and searching change m_browser, and showContent() then
 * carries its state to the widgets. A deletion goes to the store and is followed by a reload, so
 * the list is not edited in place. Coroutines that wait on the store hold a QPointer to the page
 * and test it before they touch the page again.
 */
#include "TessivarUI/Settings/HistoryTab.h"

#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Settings/HistoryRecordCard.h"
#include "TessivarUI/Settings/HistoryRecordList.h"
#include "TessivarUI/Settings/HistorySettingsSheet.h"
#include "TessivarUI/Settings/SettingsTabHeader.h"

#include <QBoxLayout>
#include <QCoroFuture>
#include <QFontMetrics>
#include <QLineEdit>
#include <QShowEvent>
#include <QStackedWidget>

namespace tessivar {
namespace {

constexpr double stateSymbolSize = 48;

// A card's height before it is made: its fixed parts and the longer of its
// two texts at an average letter width, at most five lines.
int estimatedCardHeight(const TranscriptionRecord& record, int width)
{
    // Made on the first call and kept, as the estimate runs for every match each time the list is
    // set.
    static const QFontMetrics metrics(textStyleFont(TextStyle::callout));
    // The inner width of one of two text columns: a card 560 wide gives (560 - 32 - 12) / 2 - 24 =
    // 234. The floor of 40 keeps the divisor below positive on a very narrow card, where the sum
    // goes negative.
    const int textWidth = std::max(40, (width - 2 * 16 - 12) / 2 - 2 * 12);
    const auto longest = std::max(record.rawText.size(), record.processedText.size());
    // With letters 7 wide and a text width of 234, 100 characters give 700 / 234 + 1 = 3 lines. An
    // empty text still counts as one line.
    const int lines = std::clamp(
        static_cast<int>(longest) * metrics.averageCharWidth() / textWidth + 1, 1, HistoryRecordCard::textLineLimit);
    // The fixed parts come to 148, so three lines of 17 make 199. It need only be near: the list
    // puts the real height in its place once the card is made.
    return 2 * 16 + 20 + 12 + 2 * 12 + 16 + 8 + lines * metrics.lineSpacing() + 8 + 28;
}

} // namespace

// Services holds references to the store and the pasteboard, so both must outlive the page. The
// store must also outlive a deletion that is still running after the page has gone.
HistoryTab::HistoryTab(AppState& appState, Services services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new SettingsTabHeader("History", "View and search your transcription history");
    m_count = new TextLabel(textStyleFont(TextStyle::caption), Tone::secondary);
    header->setAccessory(m_count);
    column->addWidget(header);
    column->addWidget(searchRow());
    column->addWidget(new Divider);
    column->addWidget(contentStack(), 1);
    // Comes last because it writes to the count label and the content stack made above. The
    // records themselves are first asked for in showEvent().
    showContent();
}

// Both members are QPointers, so a sheet or question that is already deleted reads as null and is
// passed over.
HistoryTab::~HistoryTab()
{
    // The sheet and the question belong to this page; they go with it.
    if (m_settingsSheet)
        m_settingsSheet->dismiss();
    if (m_clearConfirmation)
        m_clearConfirmation->dismiss();
}

QWidget* HistoryTab::searchRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(20, 0, 20, 12);
    line->setSpacing(12);
    m_search = new SearchField("Search transcriptions...");
    line->addWidget(m_search, 1);
    m_settingsButton = new SecondaryButton({}, SecondaryButton::plain(Tone::primary, 15, "gear"));
    m_settingsButton->setToolTip(productText("History settings"));
    m_settingsButton->setAccessibleName(productText("History settings"));
    line->addWidget(m_settingsButton);
    // Each edit filters through the browser alone; the store is not asked again.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_browser.setSearchText(text.toStdString());
        showContent();
    });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { openSettings(); });
    return row;
}

QWidget* HistoryTab::contentStack()
{
    m_content = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setSpacing(12);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new Spinner(20), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(
        new TextLabel("Loading history...", textStyleFont(TextStyle::caption), Tone::secondary), 0, Qt::AlignHCenter);
    loadingColumn->addStretch();
    m_list = new HistoryRecordList;
    // The order must match HistoryBrowser::Content: showContent() uses the enumerator's value as
    // an index here, and shownContent() turns the index back. The problem page starts with no
    // explanation; its label is kept in m_problem for the text that comes with a failure.
    m_contentPages = { loading, stateView("exclamationmark.triangle.fill", "History could not be read", {}, &m_problem),
        stateView("clock.arrow.circlepath", "No transcription history",
            "Your transcriptions will appear here after you record them."),
        stateView("magnifyingglass", "No results found", "Try a different search term."), m_list };
    for (QWidget* page : m_contentPages)
        m_content->addWidget(page);
    return m_content;
}

// Passes the explanation's label back through explanationLabel when the caller needs to change the
// text later; null means the text stays as given. The stretches above and below centre the block.
QWidget* HistoryTab::stateView(
    std::string_view symbol, std::string_view headline, std::string_view explanation, TextLabel** explanationLabel)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(40, 16, 40, 16);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new SymbolLabel(symbol, stateSymbolSize, Tone::secondary), 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(headline, textStyleFont(TextStyle::headline), Tone::primary), 0, Qt::AlignHCenter);
    auto* text = new TextLabel(explanation, textStyleFont(TextStyle::subheadline), Tone::secondary);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch();
    if (explanationLabel)
        *explanationLabel = text;
    return view;
}

void HistoryTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and do not reload.
    if (!event->spontaneous())
        loadRecords();
}

QCoro::Task<void> HistoryTab::loadRecords()
{
    // The page can be destroyed while the listing is awaited. After that no member may be touched,
    // so this local pointer is tested first.
    const QPointer<HistoryTab> self(this);
    m_browser.startLoading();
    showContent();
    auto listing = co_await m_services.store.list();
    if (!self)
        co_return;
    m_browser.finishLoading(std::move(listing));
    showContent();
}

void HistoryTab::showContent()
{
    const auto content = m_browser.content();
    const auto count = m_browser.countText();
    m_count->setVerbatimText(count.value_or(std::string()));
    m_count->setVisible(count.has_value());
    if (content == HistoryBrowser::Content::unreadable)
        m_problem->setVerbatimText(m_browser.problem().value_or(std::string()));
    // The cards are set before the page is raised, so the list does not appear with its former
    // content.
    if (content == HistoryBrowser::Content::list)
        showList();
    m_content->setCurrentWidget(m_contentPages[static_cast<std::size_t>(content)]);
}

// A position in the list is an index into matches, which in turn holds indexes into records: with
// matches 0, 4 and 7, position 1 shows record 4. The list keeps both functions and calls them
// after this returns, on scrolling or a change of width, so what they refer to must still exist
// then. The time is taken once, so cards made later in the same set use the same moment.
void HistoryTab::showList()
{
    const auto& records = m_browser.records();
    const auto& matches = m_browser.matches();
    const TimePoint now = m_services.now();
    m_list->setCards(
        matches.size(),
        [this, &records, &matches, now](std::size_t position) -> QWidget* {
            const TranscriptionRecord& record = records[matches[position]];
            // The id is copied, so the delete action does not depend on the record still being in
            // place when it runs.
            return new HistoryRecordCard(
                record, [this, id = record.id] { deleteRecord(id); }, m_services.pasteboard, now);
        },
        [&records, &matches](
            std::size_t position, int width) { return estimatedCardHeight(records[matches[position]], width); });
}

void HistoryTab::openSettings()
{
    m_settingsSheet = new HistorySettingsSheet(m_appState, this);
    connect(m_settingsSheet, &HistorySettingsSheet::clearAllRequested, this, [this] { askToClearAll(); });
    m_settingsSheet->present();
}

// The store is left alone until the question is confirmed; clearAll() is called from nowhere else.
void HistoryTab::askToClearAll()
{
    m_clearConfirmation = new ConfirmAlert({ "Clear All History",
                                               "This will permanently delete all transcription history. This action "
                                               "cannot be undone.",
                                               "Clear All", true, false },
        this);
    connect(m_clearConfirmation, &ConfirmAlert::confirmed, this, [this] { clearAll(); });
    m_clearConfirmation->present();
}

// The store's work runs to its end even when the page goes away; only the
// reload after it needs the page.
void HistoryTab::deleteRecord(const Uuid& id)
{
    // The lambda captures nothing, because its closure dies at the end of this statement while the
    // coroutine may still be suspended. Parameters live in the coroutine's own frame. The id is
    // taken by value for the same reason, as the caller's reference may not last.
    [](TranscriptionHistoryStore& store, Uuid record, QPointer<HistoryTab> tab) -> QCoro::Task<void> {
        co_await store.remove(record);
        if (tab)
            co_await tab->loadRecords();
    }(m_services.store, id, this);
}

void HistoryTab::clearAll()
{
    [](TranscriptionHistoryStore& store, QPointer<HistoryTab> tab) -> QCoro::Task<void> {
        // The reload waits for the deletion, so the page then shows what the store really holds.
        co_await store.deleteAll();
        if (tab)
            co_await tab->loadRecords();
    }(m_services.store, this);
}

// Reads the page actually on show, not the browser's state. The search finds it because the stack
// is filled from m_contentPages alone.
HistoryBrowser::Content HistoryTab::shownContent() const
{
    const auto found = std::find(m_contentPages.begin(), m_contentPages.end(), m_content->currentWidget());
    return static_cast<HistoryBrowser::Content>(found - m_contentPages.begin());
}

// Null until a sheet is opened and again once it is deleted. Defined here because QPointer's
// conversion needs the complete class, which the header only declares.
HistorySettingsSheet* HistoryTab::settingsSheet() const
{
    return m_settingsSheet;
}

ConfirmAlert* HistoryTab::clearConfirmation() const
{
    return m_clearConfirmation;
}

// Asks isHidden(), the label's own setting, since isVisible() would also be false whenever the
// page itself is not on screen.
QString HistoryTab::countText() const
{
    return m_count->isHidden() ? QString() : m_count->text();
}

QString HistoryTab::problemText() const
{
    return m_problem->text();
}

std::vector<HistoryRecordCard*> HistoryTab::cards() const
{
    std::vector<HistoryRecordCard*> cards;
    // The cast relies on showList(), whose factory makes nothing but HistoryRecordCard.
    for (QWidget* card : m_list->cards())
        cards.push_back(static_cast<HistoryRecordCard*>(card));
    return cards;
}

} // namespace tessivar
