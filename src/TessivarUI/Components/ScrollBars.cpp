/*
 * Applies one fixed style sheet to the vertical scroll bar of a scroll area, leaving the
 * horizontal one as it is.
 */
#include "TessivarUI/Components/ScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace tessivar {
namespace {

// The 10px bar less 2px on each side leaves a 6px thumb, which the 3px radius rounds fully. The
// minimum height keeps the thumb large enough to grab in a long list.
constexpr const char* thinStyle = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: rgba(128, 128, 128, 120); border-radius: 3px; min-height: 24px; margin: 2px 2px 2px 2px; }
QScrollBar::handle:vertical:hover { background: rgba(128, 128, 128, 170); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

} // namespace

void useThinScrollBars(QAbstractScrollArea* area)
{
    area->verticalScrollBar()->setStyleSheet(QString::fromLatin1(thinStyle));
}

} // namespace tessivar
