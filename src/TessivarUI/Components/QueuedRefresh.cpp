/*
 * Merges repeated requests into one queued call: schedule() posts only while m_pending is false,
 * and a posted call that finds the flag cleared by now() does nothing.
 */
#include "TessivarUI/Components/QueuedRefresh.h"

namespace tessivar {

QueuedRefresh::QueuedRefresh(QObject* view, std::function<void()> refresh)
    : m_view(view)
    , m_refresh(std::move(refresh))
{
}

void QueuedRefresh::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        m_view,
        [this] {
            if (m_pending)
                now();
        },
        Qt::QueuedConnection);
}

void QueuedRefresh::now()
{
    // Cleared before the refresh runs, so a schedule() made from within it posts another turn.
    m_pending = false;
    m_refresh();
}

} // namespace tessivar
