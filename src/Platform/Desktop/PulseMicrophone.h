// The microphone as a low-latency PulseAudio record stream on the default source
// (PipeWire serves the same protocol). The stream may not move: when its source
// disappears the recording ends instead of going on from another device. Nor does
// it record the speakers' monitor that the server falls back to once no
// microphone is left, unless the user chose it.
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

    // The format of the source start() would record from; throws DesktopError like start().
    static MicrophoneFormat recordingSourceFormat();

    struct Session;

private:
    std::unique_ptr<Session> m_session;
};

} // namespace platform
