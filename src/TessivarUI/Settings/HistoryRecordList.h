// A scrolling column of cards of which only those in view exist: it knows
// how many there are and makes each from a factory when it scrolls into view,
// and drops it when it leaves. Until a card has been made, its height is the
// estimate the caller gives; the real one replaces it once known, so ten
// thousand records cost no more to show than the few in view.
#pragma once

#include <QAbstractScrollArea>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tessivar {

class HistoryRecordList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget*(std::size_t position)>;
    using HeightEstimate = std::function<int(std::size_t position, int width)>;
    // What a card shows, the same for the same record, so that a card still
    // wanted after the cards are replaced is kept rather than made again.
    using CardIdentity = std::function<std::string(std::size_t position)>;

    static constexpr int margin = 20;
    static constexpr int spacing = 12;

    explicit HistoryRecordList(QWidget* parent = nullptr);
    ~HistoryRecordList() override;

    // Replaces every card: count of them, from the top.
    void setCards(std::size_t count, CardFactory makeCard, HeightEstimate estimate, CardIdentity identity = nullptr);
    // The cards that exist, from the top.
    std::vector<QWidget*> cards() const;
    std::size_t count() const { return m_heights.size(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    int cardWidth() const;
    void estimateHeights();
    void updateOffsets();
    void layoutCards();
    bool placeCards(std::size_t first, std::size_t last, int top);
    std::pair<std::size_t, std::size_t> rangeInView() const;
    void dropCardsOutside(std::size_t first, std::size_t last);
    void dropAllCards();
    QWidget* cardFor(std::size_t position);
    void bringIntoView(QWidget* focused);

    CardFactory m_makeCard;
    HeightEstimate m_estimate;
    CardIdentity m_identity;
    // The cards of the last set, by identity, until they are taken up again or dropped.
    std::map<std::string, QWidget*> m_previous;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<int> m_offsets; // the top of each card, then the end
    std::map<std::size_t, QWidget*> m_cards;
    int m_measuredWidth = 0;
    bool m_laying = false;
    QMetaObject::Connection m_focusWatch;
};

} // namespace tessivar
