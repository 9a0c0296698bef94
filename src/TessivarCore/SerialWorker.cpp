#include "TessivarCore/SerialWorker.h"

namespace tessivar {

SerialWorker::SerialWorker()
{
    // One thread, kept for the owner's life: its jobs run in the order queued.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

SerialWorker::~SerialWorker()
{
    m_pool.waitForDone();
}

void SerialWorker::enqueue(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

} // namespace tessivar
