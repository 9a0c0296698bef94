// A view's redraw after a change of what it observes. A published value tells
// its observers before the new value lands, so the redraw runs in a later
// turn of the event loop, once however many changes came in the meantime;
// it is dropped when the view has gone by then.
#pragma once

#include <QObject>

#include <functional>

namespace tessivar {

class QueuedRefresh {
public:
    QueuedRefresh(QObject* view, std::function<void()> refresh);

    void schedule();
    // Redraws now, and forgets a scheduled redraw.
    void now();

private:
    QObject* m_view;
    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace tessivar
