// Slim scroll bars for the views' lists: a rounded grey thumb on a clear
// track, without arrow buttons, readable in both appearances.
#pragma once

class QAbstractScrollArea;

namespace tessivar {

void useThinScrollBars(QAbstractScrollArea* area);

} // namespace tessivar
