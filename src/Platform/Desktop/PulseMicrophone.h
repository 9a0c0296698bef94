// The microphone as a low-latency PulseAudio record stream on the default source
// (PipeWire serves the same protocol). The stream may not move: when its source
// disappears the recording ends instead of going on from another device.
#pragma once

#include "Platform/Desktop/Microphone.h"

#include <memory>

namespace platform {

class PulseMicrophone final : public Microphone {
public:
    PulseMicrophone();
    ~PulseMicrophone() override;

    MicrophoneFormat start(Preparation prepare, EndHandler onEnd) override;
    void stop() override;

    // The default source's own format; throws DesktopError like start().
    static MicrophoneFormat defaultSourceFormat();

    struct Session;

private:
    std::unique_ptr<Session> m_session;
};

} // namespace platform
