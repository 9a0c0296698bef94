// A vertically scrolling list of rows for the settings' sheets and sections:
// no frame, slim scroll bars, rows as wide as the list, and a height that
// follows the rows up to a limit, beyond which the list scrolls.
#pragma once

#include <QBoxLayout>
#include <QScrollArea>

#include <vector>

namespace tessivar {

class ScrollingList : public QScrollArea {
    Q_OBJECT
public:
    // spacing: points between the rows; heightAtMost: the tallest the list grows.
    ScrollingList(int spacing, int heightAtMost, QWidget* parent = nullptr);

    // The rows go here, top to bottom; call fitHeight() once they are in.
    QVBoxLayout* rows() const { return m_rows; }
    // Removes and deletes every row.
    void clear();
    // As tall as the rows, up to the limit.
    void fitHeight();

    template <typename Row> std::vector<Row*> rowsOfType() const
    {
        std::vector<Row*> found;
        for (int index = 0; index < m_rows->count(); ++index) {
            if (auto* row = qobject_cast<Row*>(m_rows->itemAt(index)->widget()))
                found.push_back(row);
        }
        return found;
    }

private:
    QVBoxLayout* m_rows;
    int m_heightAtMost;
};

} // namespace tessivar
