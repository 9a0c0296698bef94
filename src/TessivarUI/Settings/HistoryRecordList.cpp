#include "TessivarUI/Settings/HistoryRecordList.h"

#include "TessivarUI/Components/ScrollBars.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace tessivar {
namespace {

constexpr int scrollStep = 24;
// Cards just outside the view are kept made, so a small scroll makes none.
constexpr int overscan = 200;
constexpr int maximumLayoutPasses = 4;

} // namespace

HistoryRecordList::HistoryRecordList(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useThinScrollBars(this);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(scrollStep);
    // The arrows, Page Up and Down, Home and End scroll it.
    setFocusPolicy(Qt::StrongFocus);
    m_focusWatch
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { bringIntoView(now); });
}

HistoryRecordList::~HistoryRecordList()
{
    // The cards go after this part of the list: focus that leaves them then
    // must not reach a list whose cards are gone.
    disconnect(m_focusWatch);
}

void HistoryRecordList::setCards(
    std::size_t count, CardFactory makeCard, HeightEstimate estimate, CardIdentity identity)
{
    if (m_identity && identity) {
        for (const auto& [position, card] : m_cards)
            m_previous.emplace(m_identity(position), card);
        m_cards.clear();
    } else {
        dropAllCards();
    }
    m_makeCard = std::move(makeCard);
    m_estimate = std::move(estimate);
    m_identity = std::move(identity);
    m_heights.assign(count, 0);
    m_measured.assign(count, false);
    estimateHeights();
    verticalScrollBar()->setValue(0);
    layoutCards();
    // What was not taken up again goes.
    for (const auto& [key, card] : m_previous) {
        card->hide();
        card->deleteLater();
    }
    m_previous.clear();
}

QWidget* HistoryRecordList::cardFor(std::size_t position)
{
    if (m_identity) {
        const auto kept = m_previous.find(m_identity(position));
        if (kept != m_previous.end()) {
            QWidget* card = kept->second;
            m_previous.erase(kept);
            return card;
        }
    }
    QWidget* card = m_makeCard(position);
    card->setParent(viewport());
    return card;
}

std::vector<QWidget*> HistoryRecordList::cards() const
{
    std::vector<QWidget*> made;
    for (const auto& [position, card] : m_cards)
        made.push_back(card);
    return made;
}

int HistoryRecordList::cardWidth() const
{
    return std::max(1, viewport()->width() - 2 * margin);
}

void HistoryRecordList::estimateHeights()
{
    m_measuredWidth = cardWidth();
    for (std::size_t position = 0; position < m_heights.size(); ++position) {
        m_measured[position] = false;
        m_heights[position] = m_estimate ? m_estimate(position, m_measuredWidth) : 100;
    }
    updateOffsets();
}

void HistoryRecordList::updateOffsets()
{
    m_offsets.resize(m_heights.size() + 1);
    int top = margin;
    for (std::size_t position = 0; position < m_heights.size(); ++position) {
        m_offsets[position] = top;
        top += m_heights[position] + spacing;
    }
    m_offsets.back() = m_heights.empty() ? 0 : top - spacing + margin;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_offsets.back() - viewport()->height()));
}

std::pair<std::size_t, std::size_t> HistoryRecordList::rangeInView() const
{
    const int top = verticalScrollBar()->value() - overscan;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + overscan;
    const auto ends = m_offsets.begin() + static_cast<std::ptrdiff_t>(m_heights.size());
    // The first card whose end lies below the top, and the first that starts below the bottom.
    auto first = std::upper_bound(m_offsets.begin(), ends, top);
    if (first != m_offsets.begin())
        --first;
    auto last = std::lower_bound(first, ends, bottom);
    return { static_cast<std::size_t>(first - m_offsets.begin()), static_cast<std::size_t>(last - m_offsets.begin()) };
}

void HistoryRecordList::layoutCards()
{
    if (m_laying)
        return;
    m_laying = true;
    if (cardWidth() != m_measuredWidth)
        estimateHeights();
    for (int pass = 0; pass < maximumLayoutPasses; ++pass) {
        const auto [first, last] = rangeInView();
        dropCardsOutside(first, last);
        if (!placeCards(first, last, verticalScrollBar()->value()))
            break;
        updateOffsets();
    }
    m_laying = false;
}

// Makes and places the cards of the range; true when a height turned out
// other than its estimate, so that the offsets must be made again.
bool HistoryRecordList::placeCards(std::size_t first, std::size_t last, int top)
{
    bool changed = false;
    const int width = cardWidth();
    for (std::size_t position = first; position < last; ++position) {
        QWidget*& card = m_cards[position];
        if (!card)
            card = cardFor(position);
        const int height = std::max(1, card->heightForWidth(width));
        card->setGeometry(margin, m_offsets[position] - top, width, height);
        card->show();
        if (!m_measured[position] || m_heights[position] != height) {
            changed = changed || m_heights[position] != height;
            m_heights[position] = height;
            m_measured[position] = true;
        }
    }
    return changed;
}

void HistoryRecordList::dropCardsOutside(std::size_t first, std::size_t last)
{
    for (auto entry = m_cards.begin(); entry != m_cards.end();) {
        if (entry->first >= first && entry->first < last) {
            ++entry;
            continue;
        }
        // Later: the card may be where the event that moved the list began.
        entry->second->hide();
        entry->second->deleteLater();
        entry = m_cards.erase(entry);
    }
}

void HistoryRecordList::dropAllCards()
{
    dropCardsOutside(0, 0);
}

void HistoryRecordList::bringIntoView(QWidget* focused)
{
    for (const auto& [position, card] : m_cards) {
        if (!focused || (card != focused && !card->isAncestorOf(focused)))
            continue;
        QScrollBar* bar = verticalScrollBar();
        const int top = m_offsets[position] - margin;
        const int bottom = m_offsets[position] + m_heights[position] + margin;
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + viewport()->height())
            bar->setValue(std::min(top, bottom - viewport()->height()));
        return;
    }
}

void HistoryRecordList::keyPressEvent(QKeyEvent* event)
{
    // Home and End reach the ends of the list, as in the desktop's other lists.
    QScrollBar* bar = verticalScrollBar();
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void HistoryRecordList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateOffsets();
    layoutCards();
}

void HistoryRecordList::scrollContentsBy(int, int)
{
    layoutCards();
}

bool HistoryRecordList::viewportEvent(QEvent* event)
{
    // The viewport draws nothing of its own; its cards draw themselves.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace tessivar
