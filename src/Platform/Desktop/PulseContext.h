// A connection to the sound server with its own event thread: the threaded main
// loop of libpulse and a context that is ready to use. Every call into libpulse
// made from another thread holds the loop's lock, which Lock gives as a scope guard.
#pragma once

#include "Platform/Desktop/Microphone.h"

#include <pulse/pulseaudio.h>

#include <optional>
#include <string>

namespace platform {

class PulseContext {
public:
    // Connects without starting a server; throws DesktopError (noSoundServer).
    explicit PulseContext(const char* applicationName);
    ~PulseContext();
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    class Lock {
    public:
        explicit Lock(pa_threaded_mainloop* loop)
            : m_loop(loop)
        {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_context* context() const { return m_context; }

    struct SourceDescription {
        std::string name;
        pa_sample_spec sampleSpec;
        pa_channel_map channelMap;
    };
    // The default input source; throws DesktopError (noInputSource). Call with the lock held.
    SourceDescription defaultSource();

    // Waits for an operation to finish. Call with the lock held.
    void wait(pa_operation* operation);

private:
    bool connect();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

} // namespace platform
