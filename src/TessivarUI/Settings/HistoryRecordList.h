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
#include <vector>

namespace tessivar {

class HistoryRecordList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget*(std::size_t position)>;
    using HeightEstimate = std::function<int(std::size_t position, int width)>;

    static constexpr int margin = 20;
    static constexpr int spacing = 12;

    explicit HistoryRecordList(QWidget* parent = nullptr);

    // Replaces every card: count of them, from the top.
    void setCards(std::size_t count, CardFactory makeCard, HeightEstimate estimate);
    // The cards that exist, from the top.
    std::vector<QWidget*> cards() const;
    std::size_t count() const { return m_heights.size(); }

protected:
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
    void bringIntoView(QWidget* focused);

    CardFactory m_makeCard;
    HeightEstimate m_estimate;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<int> m_offsets; // the top of each card, then the end
    std::map<std::size_t, QWidget*> m_cards;
    int m_measuredWidth = 0;
    bool m_laying = false;
};

} // namespace tessivar
