// The default input source as one recording stream. It is open only between
// start() and stop(), reports the source's own rate and channels, and hands
// every block it captures, interleaved 32-bit float, to a handler on its own
// audio thread.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace platform {

// The rate and channel count of the source, as it records.
struct MicrophoneFormat {
    int sampleRate = 0;
    int channels = 0;

    friend bool operator==(const MicrophoneFormat&, const MicrophoneFormat&) = default;
};

class Microphone {
public:
    // Runs on the audio thread; it must not call start() or stop().
    using BlockHandler = std::function<void(std::span<const float> interleaved)>;
    // Runs on the audio thread, at most once, when the source or the sound server
    // went away; no block follows it.
    using EndHandler = std::function<void(const std::string& reason)>;

    // Told the source's format before the first block; answers the handler of the
    // blocks. An exception it throws fails the start and passes through start().
    using Preparation = std::function<BlockHandler(MicrophoneFormat format)>;

    virtual ~Microphone() = default;

    // Opens the stream; throws DesktopError (noSoundServer, noInputSource, streamFailed).
    virtual MicrophoneFormat start(Preparation prepare, EndHandler onEnd) = 0;
    // Closes the stream; no handler runs once it has returned. Does nothing when closed.
    virtual void stop() = 0;
};

} // namespace platform
