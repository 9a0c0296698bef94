#include "Platform/Base/WorkerThread.h"

namespace platform {

WorkerThread::WorkerThread()
    : m_thread([this](std::stop_token stop) { serve(std::move(stop)); })
{
}

void WorkerThread::enqueue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerThread::serve(std::stop_token stop)
{
    // Once asked to stop, the worker empties its queue before it ends: each job
    // sees the request and may cut itself short, but every future gets an answer.
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(stop);
    }
}

} // namespace platform
