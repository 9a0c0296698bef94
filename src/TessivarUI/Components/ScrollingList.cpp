#include "TessivarUI/Components/ScrollingList.h"

#include "TessivarUI/Components/ScrollBars.h"

namespace tessivar {

ScrollingList::ScrollingList(int spacing, int heightAtMost, QWidget* parent)
    : QScrollArea(parent)
    , m_heightAtMost(heightAtMost)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(this);
    auto* content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(spacing);
    setWidget(content);
}

void ScrollingList::clear()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ScrollingList::fitHeight()
{
    // Rows added in this turn would be shown only once the event loop comes
    // round, and until then the layout leaves them out of its hint: a first
    // row would get no height at all. They are shown now, as they would be.
    for (int index = 0; index < m_rows->count(); ++index) {
        QWidget* row = m_rows->itemAt(index)->widget();
        if (row && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            row->show();
    }
    m_rows->invalidate();
    // The layout, not its widget: the widget's hint waits for the layout's next pass.
    setFixedHeight(std::min(m_heightAtMost, m_rows->sizeHint().height()));
}

} // namespace tessivar
