/*
 * Records from the chosen source as float samples and passes them on in small blocks until stopped
 * or until the source or server disappears. Each recording is one session that owns its own server
 * connection, so stopping means destroying the session. Starting prepares the caller's block
 * handler with the format, connects the stream and waits until it is ready; from then on the
 * callbacks run on the sound server loop's thread, with its lock held. The end handler is told at
 * most once why a recording ended, and not at all when it was stopped on purpose.
 */
#include "Platform/Desktop/PulseMicrophone.h"

#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/PulseContext.h"

namespace platform {
namespace {

// Blocks of about 21 ms at 48 kHz: small enough for a live level meter.
constexpr uint32_t framesPerBlock = 1024;

} // namespace

struct PulseMicrophone::Session {
    // Declared first and so destroyed last: the stream and the probe need its loop and context
    // until the destructor's body is done.
    PulseContext pulse { "Tessivar" };
    pa_stream* stream = nullptr;
    pa_operation* probe = nullptr; // the question asked when the stream ended
    BlockHandler onBlock;
    EndHandler onEnd;
    bool ended = false;
    bool stopping = false;

    // Several callbacks may notice the same loss, for instance the stream first and then the
    // context; only the first reason is passed on.
    void end(const std::string& reason)
    {
        if (ended || stopping)
            return;
        ended = true;
        if (onEnd)
            onEnd(reason);
    }

    static void onRead(pa_stream* stream, size_t, void* data)
    {
        auto* session = static_cast<Session*>(data);
        const void* bytes = nullptr;
        size_t length = 0;
        // A length of 0 means the buffer is empty, and then there is nothing to drop. Any other
        // fragment, a hole included, has to be dropped, or the next peek would return it again.
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &bytes, &length) == 0 && length > 0) {
            // A hole (no bytes but a length) is time the server did not capture: nothing to hand on.
            if (bytes && !session->ended && !session->stopping)
                session->onBlock({ static_cast<const float*>(bytes), length / sizeof(float) });
            pa_stream_drop(stream);
        }
    }

    static void onStreamState(pa_stream* stream, void* data)
    {
        auto* session = static_cast<Session*>(data);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            session->askWhetherTheServerIsThere();
        pa_threaded_mainloop_signal(session->pulse.loop(), 0);
    }

    // A server that shuts down may end the stream before it drops the
    // connection. Which of the two went away is known once the server
    // answers a question, or never does.
    void askWhetherTheServerIsThere()
    {
        // One question at a time: a stream can report more than one final state, and a second
        // probe would overwrite the first.
        if (ended || stopping || probe)
            return;
        probe = pa_context_get_server_info(pulse.context(), onServerAnswer, this);
        if (!probe)
            end("The sound server went away");
    }

    static void onServerAnswer(pa_context* context, const pa_server_info* info, void* data)
    {
        auto* session = static_cast<Session*>(data);
        pa_operation_unref(session->probe);
        session->probe = nullptr;
        // A missing info alone does not prove the server gone; while the context is still good,
        // the source is blamed.
        const bool serverThere = info || PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
        session->end(serverThere ? "The input source went away" : "The sound server went away");
    }

    static void onContextState(pa_context* context, void* data)
    {
        auto* session = static_cast<Session*>(data);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            session->end("The sound server went away");
        pa_threaded_mainloop_signal(session->pulse.loop(), 0);
    }

    MicrophoneFormat open(const Preparation& prepare)
    {
        PulseContext::Lock lock(pulse.loop());
        const auto source = pulse.recordingSource();
        // Keeps the source's own rate and channel count and asks only for floats, so a 44100 Hz
        // stereo source is delivered as 44100 Hz stereo.
        const pa_sample_spec sampleFormat { PA_SAMPLE_FLOAT32NE, source.sampleSpec.rate, source.sampleSpec.channels };
        // Read callbacks need the lock held here, so the handler is in place before the first block.
        onBlock = prepare({ static_cast<int>(sampleFormat.rate), sampleFormat.channels });
        stream = pa_stream_new(pulse.context(), "Dictation", &sampleFormat, &source.channelMap);
        if (!stream)
            throw DesktopError(DesktopError::Kind::streamFailed, "Cannot open a recording stream");
        pa_stream_set_read_callback(stream, onRead, this);
        pa_stream_set_state_callback(stream, onStreamState, this);
        // Replaces the callback PulseContext set, and therefore has to signal the loop as well, or
        // waits on it would sleep on.
        pa_context_set_state_callback(pulse.context(), onContextState, this);
        // For stereo a frame is 2 x 4 bytes, so a block is 8 x 1024 = 8192 bytes; for mono it is
        // 4096.
        const uint32_t blockBytes = static_cast<uint32_t>(pa_frame_size(&sampleFormat) * framesPerBlock);
        // The first value leaves the buffer's maximum length to the server. The three zeros apply
        // to playback only, and the last is the fragment size for recording.
        const pa_buffer_attr attributes { static_cast<uint32_t>(-1), 0, 0, 0, blockBytes };
        // ADJUST_LATENCY lets the server tune the source's latency to the block size. DONT_MOVE
        // ties the stream to this source, so losing the source ends the stream instead of
        // switching microphones unnoticed.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, source.name.c_str(), &attributes, flags) < 0)
            throw DesktopError(DesktopError::Kind::streamFailed, "Cannot record from " + source.name);
        waitUntilReady(source.name);
        return { static_cast<int>(sampleFormat.rate), sampleFormat.channels };
    }

    // Woken by onStreamState and onContextState. The lock must be held, as it is in open.
    void waitUntilReady(const std::string& sourceName)
    {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                return;
            if (!PA_STREAM_IS_GOOD(state))
                throw DesktopError(DesktopError::Kind::streamFailed,
                    "Cannot record from " + sourceName + ": " + pa_strerror(pa_context_errno(pulse.context())));
            pa_threaded_mainloop_wait(pulse.loop());
        }
    }

    ~Session()
    {
        PulseContext::Lock lock(pulse.loop());
        // Set under the lock and before the disconnect, so that the closing of the stream is not
        // reported as a loss.
        stopping = true;
        pa_context_set_state_callback(pulse.context(), nullptr, nullptr);
        if (probe) {
            // Cancelled so that onServerAnswer does not run later with a pointer to a destroyed
            // session.
            pa_operation_cancel(probe);
            pa_operation_unref(probe);
        }
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
    }
};

PulseMicrophone::PulseMicrophone() = default;

PulseMicrophone::~PulseMicrophone()
{
    stop();
}

// Ends a running recording first, even if the new one then fails. The session is stored only once
// it is open; if open throws, its destructor takes down whatever was set up and m_session stays
// empty.
MicrophoneFormat PulseMicrophone::start(Preparation prepare, EndHandler onEnd)
{
    stop();
    auto session = std::make_unique<Session>();
    session->onEnd = std::move(onEnd);
    const MicrophoneFormat format = session->open(prepare);
    m_session = std::move(session);
    return format;
}

void PulseMicrophone::stop()
{
    m_session.reset();
}

// Opens a connection of its own just for the question and closes it on return, so a running
// recording is not touched. Throws like start when there is no server or no usable source.
MicrophoneFormat PulseMicrophone::recordingSourceFormat()
{
    PulseContext pulse("Tessivar");
    PulseContext::Lock lock(pulse.loop());
    const auto source = pulse.recordingSource();
    return { static_cast<int>(source.sampleSpec.rate), source.sampleSpec.channels };
}

} // namespace platform
