/*
 * Runs a recording from opening the microphone to delivering its text. Audio blocks pass through a
 * converting proxy, are posted to this object's thread, and there set the level, restart the
 * silence timer and go to the sink. A stop by the caller, by silence or by a lost microphone goes
 * through stopRecording, which launches a wind-down: wait, close the stream, let posted blocks
 * arrive, finalise, deliver. m_windDowns holds back the next start until the sink has taken the
 * old recording; m_unfinished counts until its text is done. The member coroutines check a
 * QPointer before touching members again after a suspension.
 */
#include "TessivarCore/Dictation/OrvantaSpeechRecognition.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "TessivarCore/Dictation/OrvantaError.h"
#include "TessivarCore/Services/Diagnostics.h"

#include <QCoroSignal>
#include <QPointer>
#include <QString>
#include <QTextBoundaryFinder>

#include <fmt/format.h>

#include <cmath>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr auto levelInterval = 100ms;
constexpr auto drainInterval = 300ms;
constexpr float levelDecay = 0.9f;
constexpr float levelFloor = 0.01f;
// Compared with the raw RMS, not with the displayed level: 0.005 is about -46 dB, which the meter
// shows as roughly 0.23.
constexpr double activityThreshold = 0.005;
constexpr int loggedCharacters = 100;

void print(const std::string& line)
{
    printDiagnostic("OrvantaSpeechRecognition", line);
}

// Numbers as the product prints them: "15.0", "2.5".
std::string decimal(double value)
{
    // With a plain {} fmt writes the double 15.0 as "15", so whole values get their one decimal
    // explicitly.
    return value == std::floor(value) ? fmt::format("{:.1f}", value) : fmt::format("{}", value);
}

std::string trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// Counts graphemes, not UTF-16 units, so an emoji or a letter with a combining accent is not cut
// in half. A text shorter than count comes back whole; toNextBoundary reports -1 when there is no
// further boundary.
std::string firstCharacters(const std::string& text, int count)
{
    const QString string = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, string);
    qsizetype end = 0;
    for (int seen = 0; seen < count && end != -1 && end < string.size(); ++seen)
        end = graphemes.toNextBoundary();
    return string.left(end == -1 ? string.size() : end).toStdString();
}

// Resumes a coroutine after every event already posted to the context has been handled.
struct NextEventLoopTurn {
    QObject* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The connection must be queued: a direct one would resume at once on the same thread,
        // ahead of the events already waiting.
        QMetaObject::invokeMethod(
            context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

} // namespace

OrvantaSpeechRecognition::OrvantaSpeechRecognition(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(*m_dependencies.clock)
{
}

OrvantaSpeechRecognition::~OrvantaSpeechRecognition()
{
    // No audio callback may outlive the object it calls into.
    m_dependencies.microphone->stop();
    // A destructor cannot await, so the reset runs on by itself. The sink is a parameter and not a
    // capture because parameters are copied into the coroutine's frame, while captures would die
    // with the temporary lambda.
    [](std::shared_ptr<RecordingSink> sink) -> QCoro::Task<void> { co_await sink->reset(); }(m_dependencies.sink);
}

float OrvantaSpeechRecognition::levelOf(double rms)
{
    // The lower bound of 0.0001 (-80 dB) keeps log10 away from zero; the clamp then makes
    // everything below -60 dB a 0. An RMS of 0.1 is -20 dB and gives 40 / 60, about 0.67.
    const double decibels = 20 * std::log10(std::max(rms, 0.0001));
    return static_cast<float>(std::clamp((decibels + 60) / 60, 0.0, 1.0));
}

double OrvantaSpeechRecognition::rootMeanSquare(const std::vector<float>& samples)
{
    // An empty block counts as silence; without this the mean would divide by zero.
    if (samples.empty())
        return 0;
    double squares = 0;
    for (float sample : samples)
        squares += static_cast<double>(sample) * sample;
    return std::sqrt(squares / static_cast<double>(samples.size()));
}

QCoro::Task<void> OrvantaSpeechRecognition::startRecording()
{
    QPointer<OrvantaSpeechRecognition> self(this);
    const bool recognizerReady = co_await m_dependencies.setupRecognizer();
    if (!self)
        co_return;
    if (!recognizerReady)
        throw OrvantaError(
            OrvantaError::Kind::recognizerUnavailable, "Orvanta ASR not available. Models may need to be downloaded.");
    // Looked at only after the recogniser is ready, since the flag can change during that wait.
    // stopRecording raises m_windDowns at once, so the loop below waits for the recording just
    // stopped.
    if (isRecording) {
        print("[OrvantaSpeechRecognition] Already recording, stopping first...");
        stopRecording();
    }
    // The previous recording keeps its capture and its delivery: its microphone is
    // drained and closed and its samples handed over before this one opens it.
    while (m_windDowns > 0) {
        // Several stopped recordings may be winding down, and the signal comes once for each, so
        // the count is tested again after every wake-up.
        co_await qCoro(this, &OrvantaSpeechRecognition::recordingHandedOver);
        if (!self)
            co_return;
    }
    // Set before the microphone opens, because openMicrophone reads the generation and stores the
    // proxy here. A wind-down works on its own copy, so replacing this value does not disturb an
    // earlier recording.
    m_recording = Recording { ++m_generation, nullptr, std::make_shared<std::atomic<bool>>(false) };
    transcription = std::string();
    // Throws on failure, and isRecording is set only afterwards, so a failed start leaves the flag
    // false and no timer running.
    openMicrophone();
    isRecording = true;
    startAudioLevelMonitoring();
    co_await m_dependencies.sink->startRecording();
    // A stop may have come while the sink was starting; arming the silence timer then would leave
    // it running for an ended recording.
    if (!self || !isRecording)
        co_return;
    startSilenceDetectionTimer();
    print("[OrvantaSpeechRecognition] Recording started successfully");
    print("[OrvantaSpeechRecognition] Waiting for audio data...");
}

void OrvantaSpeechRecognition::openMicrophone()
{
    const uint64_t generation = m_recording.generation;
    // The proxy calls this with converted samples; the queued call carries them to this object's
    // thread, where the published values and the sink are used.
    const auto deliver = [this](std::vector<float> samples) {
        QMetaObject::invokeMethod(
            this, [this, samples = std::move(samples)]() mutable { processAudioBuffer(std::move(samples)); },
            Qt::QueuedConnection);
    };
    // Holds deliver by reference, so it may be called only while openMicrophone is still running.
    // The handler it returns holds just the proxy, through a shared pointer of its own.
    const auto prepare = [this, &deliver](platform::MicrophoneFormat format) -> platform::Microphone::BlockHandler {
        print("[OrvantaSpeechRecognition] 📊 Input format: " + decimal(format.sampleRate) + "Hz, "
            + std::to_string(format.channels) + " channel(s)");
        try {
            m_recording.proxy = std::make_shared<OrvantaTapProxy>(format, m_dependencies.makeConverter, deliver);
        } catch (const std::runtime_error&) {
            print("[OrvantaSpeechRecognition] Failed to create audio tap proxy");
            throw OrvantaError(OrvantaError::Kind::microphoneSetupFailed,
                "The microphone's audio cannot be converted for recognition");
        }
        print("[OrvantaSpeechRecognition] Installing audio tap...");
        return [proxy = m_recording.proxy](std::span<const float> block) { proxy->handleTap(block); };
    };
    // The generation is captured by value, so a report that arrives late can be told from one
    // about the current stream.
    const auto ended = [this, generation](const std::string& reason) {
        QMetaObject::invokeMethod(
            this, [this, generation, reason] { microphoneEnded(generation, reason); }, Qt::QueuedConnection);
    };
    print("[OrvantaSpeechRecognition] Starting audio engine...");
    try {
        m_dependencies.microphone->start(prepare, ended);
    } catch (const platform::DesktopError& error) {
        print(std::string("[OrvantaSpeechRecognition] ❌ Microphone unavailable: ") + error.what());
        // The shortcut starts a recording with no window open: only a notification reaches the user.
        if (m_dependencies.sendNotification)
            m_dependencies.sendNotification("Microphone unavailable", error.what(), "microphone-unavailable");
        throw OrvantaError(OrvantaError::Kind::microphoneSetupFailed, error.what());
    }
    print("[OrvantaSpeechRecognition] ✅ Audio engine started successfully");
}

void OrvantaSpeechRecognition::processAudioBuffer(std::vector<float> samples)
{
    // Measured before the samples are moved into the sink, after which the vector can no longer be
    // relied on.
    const double rms = rootMeanSquare(samples);
    audioLevel = levelOf(rms);
    const bool hasAudioActivity = rms > activityThreshold;
    if (hasAudioActivity)
        resetSilenceDetectionTimer();
    // Blocks of the drain after a stop count too: the recording flag is not consulted.
    m_dependencies.sink->appendSamples(std::move(samples), hasAudioActivity);
}

void OrvantaSpeechRecognition::startAudioLevelMonitoring()
{
    // Each block overwrites the level, and this timer lets it fall when none arrive. Shrinking by
    // a tenth every 100 ms, a level of 1.0 passes below the 0.01 floor after 44 ticks, about 4.4
    // s; from there it is left alone, so nothing more is published.
    m_audioLevelTimer = m_clock.startTimer(levelInterval, TimerRepetition::repeating, [this] {
        if (audioLevel.get() > levelFloor)
            audioLevel = audioLevel.get() * levelDecay;
    });
}

void OrvantaSpeechRecognition::startSilenceDetectionTimer()
{
    const auto timeout = m_dependencies.silenceTimeoutSeconds ? m_dependencies.silenceTimeoutSeconds() : std::nullopt;
    if (!timeout)
        return;
    print("[OrvantaSpeechRecognition] Starting silence detection timer with timeout: " + decimal(*timeout) + "s");
    // False because this timer counts from the start, not from speech: if it runs out, the
    // recording stops without the silence notification.
    armSilenceTimer(*timeout, false);
}

void OrvantaSpeechRecognition::resetSilenceDetectionTimer()
{
    const auto timeout = m_dependencies.silenceTimeoutSeconds ? m_dependencies.silenceTimeoutSeconds() : std::nullopt;
    // Blocks drained after a stop also arrive here and must not arm a timer again. The timeout is
    // read anew each time, so a changed setting applies from the next block above the threshold.
    if (!isRecording || !timeout)
        return;
    m_silenceDetectionTimer.reset();
    armSilenceTimer(*timeout, true);
}

// Arms a one-shot timer that stops the recording unless a louder block replaces it first. The test
// is written as !(timeout > 0), so a negative value or NaN arms nothing either.
void OrvantaSpeechRecognition::armSilenceTimer(double timeout, bool heardSpeech)
{
    // The settings offer 0 as "Unlimited": no silence stops such a recording.
    if (!(timeout > 0))
        return;
    // Cut to whole milliseconds: 2.5 s becomes 2500 ms.
    const auto interval = std::chrono::milliseconds(static_cast<int64_t>(timeout * 1000));
    m_silenceDetectionTimer = m_clock.startTimer(interval, TimerRepetition::once, [this, timeout, heardSpeech] {
        if (!isRecording)
            return;
        if (heardSpeech) {
            print(
                "[OrvantaSpeechRecognition] ⏱️ Silence detected for " + decimal(timeout) + "s, stopping recording");
            if (m_dependencies.sendNotification)
                m_dependencies.sendNotification("Transcription stopped",
                    "Transcription automatically stopped after silence detected", "silence-timeout");
        } else {
            print("[OrvantaSpeechRecognition] ⏱️ Silence timeout reached after " + decimal(timeout)
                + "s, stopping recording");
        }
        stopRecording();
    });
}

// Returns at once; draining and transcription go on in windDown, whose task nobody awaits. Both
// counters rise before that, so a start called right afterwards already sees the recording as
// unfinished. Each call launches a wind-down, so the callers in this class check isRecording
// first.
void OrvantaSpeechRecognition::stopRecording()
{
    print("[OrvantaSpeechRecognition] Stopping recording...");
    isRecording = false;
    audioLevel = 0.0f;
    m_audioLevelTimer.reset();
    m_silenceDetectionTimer.reset();
    ++m_windDowns;
    ++m_unfinished;
    windDown(m_recording);
}

QCoro::Task<void> OrvantaSpeechRecognition::windDown(Recording recording)
{
    QPointer<OrvantaSpeechRecognition> self(this);
    print("[OrvantaSpeechRecognition] Waiting for pending audio buffers...");
    // The stream stays open for these 300 ms so that audio still in the microphone's buffers is
    // recorded too.
    co_await m_clock.sleep(drainInterval);
    if (!self)
        co_return;
    print("[OrvantaSpeechRecognition] Cleaning up audio engine...");
    cleanupAudioEngine(recording);
    // Blocks already on their way to the main thread reach the sink before it finalises.
    co_await NextEventLoopTurn { this };
    if (!self)
        co_return;
    // The sink takes this recording as the finalisation begins; from then on a new
    // recording may start while this one's last chunk is still being transcribed.
    auto finalizing = finalizeChunkedTranscription(recording);
    // QCoro tasks start when called, so the line above has already entered the sink's finalize().
    // The count falls before the signal because a waiting start tests it as soon as it is resumed.
    --m_windDowns;
    emit recordingHandedOver();
    co_await finalizing;
    // With two stopped recordings still being transcribed, the first to end lowers the count from
    // 2 to 1 and stays silent; the second emits the signal.
    if (self && --m_unfinished == 0)
        emit recordingsFinished();
}

void OrvantaSpeechRecognition::cleanupAudioEngine(const Recording& recording)
{
    // The microphone is shared by all recordings, so it is closed only if no newer recording has
    // taken it over.
    if (recording.generation == m_recording.generation)
        m_dependencies.microphone->stop();
    // With the stream closed the audio thread is done with the proxy; its converter's tail follows.
    if (recording.proxy)
        recording.proxy->finish();
}

QCoro::Task<void> OrvantaSpeechRecognition::finalizeChunkedTranscription(Recording recording)
{
    QPointer<OrvantaSpeechRecognition> self(this);
    print("[OrvantaSpeechRecognition] Finalizing chunked transcription...");
    // A local shared pointer keeps the sink alive across the waits even if this object is
    // destroyed meanwhile; the metrics are then still logged, but no text is delivered.
    auto sink = m_dependencies.sink;
    RecordingResult result = co_await sink->finalize();
    auto logging = sink->logMetrics(result);
    co_await logging;
    if (!self)
        co_return;
    // Text of nothing but white space becomes empty here and is treated as no speech.
    const std::string text = trimmed(result.text);
    if (text.empty()) {
        print("[OrvantaSpeechRecognition] ⚠️ Transcription returned empty text");
        // Nothing is delivered; without a word the user would wait for text that never comes.
        if (m_dependencies.sendNotification)
            m_dependencies.sendNotification(
                "Nothing transcribed", "No speech was heard in the recording", "empty-transcription");
        co_return;
    }
    transcription = text;
    print("[OrvantaSpeechRecognition] ✅ Transcription complete: "
        + platform::privateText(firstCharacters(text, loggedCharacters)) + "... (" + std::to_string(result.chunkCount)
        + " chunks, " + fmt::format("{:.1f}", result.totalDurationSeconds) + "s)");
    // exchange returns the earlier value, so only the first caller finds false and delivers.
    // Copies of a Recording share the flag through their pointer, which keeps the limit of one
    // delivery across them.
    const bool due = recording.hasCalledCompletion && !recording.hasCalledCompletion->exchange(true);
    if (due && onTranscriptionComplete)
        onTranscriptionComplete(text, result.totalDurationSeconds);
}

void OrvantaSpeechRecognition::microphoneEnded(uint64_t generation, const std::string& reason)
{
    // Reports about an earlier stream, or about one already being wound down, are dropped;
    // otherwise they would stop the wrong recording or start a second wind-down.
    if (generation != m_recording.generation || !isRecording)
        return;
    print("[OrvantaSpeechRecognition] ⚠️ " + reason + ": stopping and delivering what was heard");
    stopRecording();
}

// Queued, so the call returns before anything is released, and events posted earlier are handled
// first. The sink is reset here, not finalised, so this path hands no text to the callback.
void OrvantaSpeechRecognition::cleanup()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_audioLevelTimer.reset();
            m_silenceDetectionTimer.reset();
            m_dependencies.microphone->stop();
            [](std::shared_ptr<RecordingSink> sink) -> QCoro::Task<void> {
                co_await sink->reset();
                print("[OrvantaSpeechRecognition] Cleaned up resources");
            }(m_dependencies.sink);
        },
        Qt::QueuedConnection);
}

} // namespace tessivar
