// A call made once the event loop next turns, once for any number of requests
// before then: a view that observes published values redraws after the
// assignment it hears of has landed (observers hear of it first), and once
// for a burst of them. Main thread; the call dies with its owner.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace tessivar {

class DeferredCall {
public:
    DeferredCall(QObject* owner, std::function<void()> call)
        : m_owner(owner)
        , m_call(std::move(call))
    {
    }

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            m_owner,
            [this] {
                m_pending = false;
                m_call();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_owner;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace tessivar
