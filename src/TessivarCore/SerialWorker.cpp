#include "TessivarCore/SerialWorker.h"

namespace tessivar {

SerialWorker::SerialWorker()
    : m_thread([this](std::stop_token stop) { run(stop); })
{
}

SerialWorker::~SerialWorker()
{
    m_thread.request_stop();
    m_wake.notify_all();
}

void SerialWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::run(std::stop_token stop)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // False only when a stop was requested and nothing is left to do.
            if (!m_wake.wait(lock, stop, [&] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace tessivar
