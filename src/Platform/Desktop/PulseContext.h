// A connection to the sound server with its own event thread: the threaded main
// loop of libpulse and a context that is ready to use. Every call into libpulse
// made from another thread holds the loop's lock, which Lock gives as a scope guard.
#pragma once

#include "Platform/Desktop/Microphone.h"

#include <pulse/pulseaudio.h>

#include <optional>
#include <string>
#include <vector>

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
        std::string description;
        pa_sample_spec sampleSpec;
        pa_channel_map channelMap;
        // It hears what a sink plays, not a microphone.
        bool isMonitor = false;
        // Its port is not known to be unplugged.
        bool isAvailable = true;
    };
    // The source a dictation records from: the one the user named in PULSE_SOURCE,
    // else the default source. The server falls back to the monitor of the
    // speakers when no microphone is there; such a default is refused, while a
    // monitor the user made the default over a microphone is taken. Throws
    // DesktopError (noInputSource). Call with the lock held.
    SourceDescription recordingSource();

    // Waits for an operation to finish. Call with the lock held.
    void wait(pa_operation* operation);

private:
    bool connect();
    std::string defaultSourceName();
    std::vector<SourceDescription> sources();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

} // namespace platform
