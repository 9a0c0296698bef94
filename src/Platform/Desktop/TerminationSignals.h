// Turns the signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) into a
// call on the main thread, so that the application can finish what it owes
// the user before it goes. The handler only writes a byte to a pipe.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process; onTermination runs on the main thread, once per signal.
    explicit TerminationSignals(std::function<void()> onTermination);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onTermination;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
