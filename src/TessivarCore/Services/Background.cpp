#include "TessivarCore/Services/Background.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <list>
#include <mutex>

namespace tessivar {
namespace {

// The running calls of the application object that exists now.
class Registry {
public:
    // Far more than the calls that ever run at once; beyond it a call waits for a free thread.
    static constexpr int maximumCalls = 256;

    using Call = std::function<std::coroutine_handle<>(std::stop_token)>;

    static Registry& shared()
    {
        static Registry registry;
        return registry;
    }

    bool start(Call call)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr)
            return false;
        std::lock_guard lock(m_mutex);
        if (!m_endInstalled) {
            qAddPostRoutine(&Registry::applicationEnds);
            m_endInstalled = true;
        }
        m_application = application;
        forgetFinishedCalls();
        auto& entry = m_calls.emplace_back();
        // The job reports back under the mutex, which is held until entry is complete.
        m_pool.start([this, &entry, call = std::move(call)] { finish(entry, call(entry.stop.get_token())); });
        return true;
    }

    int running()
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const auto& entry : m_calls)
            count += entry.finished ? 0 : 1;
        return count;
    }

private:
    struct Entry {
        std::stop_source stop;
        bool finished = false;
    };

    Registry()
    {
        // Every call gets a thread at once, so a slow one (a server, a
        // permission prompt) never holds up a key press; idle threads are
        // kept a while for the next calls.
        m_pool.setMaxThreadCount(maximumCalls);
        m_pool.setObjectName("Background calls");
    }

    // Runs while the application object is destroyed, on the main thread,
    // before anything of it is gone.
    static void applicationEnds() { shared().stopAndWait(); }

    void stopAndWait()
    {
        std::list<Entry> calls;
        {
            std::lock_guard lock(m_mutex);
            m_resuming = false;
            calls.swap(m_calls);
        }
        for (auto& entry : calls)
            entry.stop.request_stop();
        m_pool.waitForDone();
        std::lock_guard lock(m_mutex);
        m_resuming = true;
        m_application = nullptr;
        m_endInstalled = false; // the application took its post routines with it
    }

    void finish(Entry& entry, std::coroutine_handle<> handle)
    {
        std::lock_guard lock(m_mutex);
        entry.finished = true;
        if (!m_resuming)
            return;
        QMetaObject::invokeMethod(
            m_application, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    // Called with the mutex held; a finished call no longer uses its entry.
    void forgetFinishedCalls()
    {
        m_calls.remove_if([](const Entry& entry) { return entry.finished; });
    }

    std::mutex m_mutex;
    std::list<Entry> m_calls;
    QCoreApplication* m_application = nullptr;
    bool m_resuming = true;
    bool m_endInstalled = false;
    QThreadPool m_pool;
};

} // namespace

bool BackgroundCalls::start(std::function<std::coroutine_handle<>(std::stop_token)> call)
{
    return Registry::shared().start(std::move(call));
}

int BackgroundCalls::running()
{
    return Registry::shared().running();
}

} // namespace tessivar
