// The engine coordinator over its real recogniser, chunked recording and model
// loader, with a fake microphone, scripted model files, a fake transcriber and
// clocks that the tests move.
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"

#include "Platform/Base/URLError.h"
#include "Support/DesktopFakes.h"
#include "Support/EventLoop.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"
#include "Support/ManualPlatformClock.h"
#include "Support/ScriptedModels.h"
#include "TessivarCore/Dictation/EngineCoordinatorError.h"
#include "TessivarCore/Dictation/OrvantaError.h"
#include "TessivarCore/Dictation/ResamplingSampleConverter.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <semaphore>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using tessivar::EngineCoordinatorViewModel;
using testing_support::FakeNotifications;
using testing_support::FakeSounds;
using Sounds = std::vector<std::string>;

// The recogniser of the chunks: one text per call, in order, each call held
// until the test lets it go when asked to.
class FakeTranscriber final : public tessivar::ChunkTranscriber {
public:
    // Handed out by order of call, whatever the audio; a call past the last text gets an empty
    // string. Fill it before the first chunk is transcribed, since it is written without the lock.
    std::vector<std::string> texts;
    bool holdEachCall = false;
    // Permits may be given before a call asks for them; one permit lets one call through.
    std::counting_semaphore<8> released { 0 };

    std::string transcribe(std::span<const float> samples) override
    {
        // Waits before taking the lock, so that heard() can still be called while a transcription
        // is held.
        if (holdEachCall)
            released.acquire();
        std::lock_guard lock(m_mutex);
        heardSamples.push_back(samples.size());
        return m_calls < texts.size() ? texts[m_calls++] : std::string();
    }
    std::vector<std::size_t> heard() const
    {
        // Transcriptions run on other threads, so the list is copied out under the lock.
        std::lock_guard lock(m_mutex);
        return heardSamples;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::size_t> heardSamples;
    std::size_t m_calls = 0;
};

using testing_support::ScriptedModels;

// The third value drops the fixture's hold on the app state, to show what a coordinator does once
// that state is gone.
enum class Feedback { on, off, stateReleased };

class EngineCoordinatorTest : public testing::Test {
protected:
    // A new coordinator gets a new model loader but shares the fixture's microphone, sounds,
    // clocks and scripted models. What those have gathered carries over from one case to the next
    // unless the test clears it.
    std::unique_ptr<EngineCoordinatorViewModel> makeCoordinator(bool withRecognizer = true)
    {
        // The coordinator itself runs on `clock`, while model loading and chunking run on
        // `platformClock`; moving one does not move the other.
        EngineCoordinatorViewModel::Services services { appState, sounds, notifications, clock };
        if (!withRecognizer)
            return std::make_unique<EngineCoordinatorViewModel>(services, std::nullopt);
        EngineCoordinatorViewModel::RecognizerParts parts;
        parts.microphone = microphone;
        parts.makeConverter = tessivar::ResamplingSampleConverter::factory();
        parts.models = std::make_shared<tessivar::RecognitionModelLoader>(models.operations(), platformClock);
        parts.transcriber = transcriber;
        parts.metrics = keepMetrics ? &metrics : nullptr;
        parts.chunkClock = platformClock;
        return std::make_unique<EngineCoordinatorViewModel>(services, std::move(parts));
    }

    void setFeedback(Feedback feedback)
    {
        // Needs a live appState. After stateReleased the pointer is null, so a new state must be
        // made before the next call.
        appState->soundFeedbackEnabled = feedback == Feedback::on;
        if (feedback == Feedback::stateReleased)
            appState.reset();
    }

    // Serves the event loop until the preload ends, so do not use it while downloads are held:
    // nobody would be left to release them.
    void preload() { QCoro::waitFor(coordinator->preInitializeAllModels()); }

    // Runs a start to its end inside a coroutine: the error, if any, as the caller sees it.
    struct StartOutcome {
        // Set only for an EngineCoordinatorError; any other exception fills just the description.
        // Both empty means the start succeeded.
        std::optional<int> code;
        std::optional<std::string> description;
    };
    StartOutcome start()
    {
        // The coroutine reaches `this` through the closure, a temporary that lives to the end of
        // the full expression; waitFor blocks within it, so the capture stays valid.
        return QCoro::waitFor([this]() -> QCoro::Task<StartOutcome> {
            try {
                co_await coordinator->startRecording();
            } catch (const tessivar::EngineCoordinatorError& error) {
                // This handler has to stand before the one for std::exception, which would
                // otherwise be able to take the error and lose its code.
                co_return StartOutcome { error.code(), error.what() };
            } catch (const std::exception& error) {
                co_return StartOutcome { std::nullopt, error.what() };
            }
            co_return StartOutcome {};
        }());
    }

    // One second of speech from the 48 kHz stereo microphone, in 1024-frame blocks.
    void speak(int blocks = 47)
    {
        for (int block = 0; block < blocks; ++block) {
            // 2048 interleaved values are 1024 frames of two channels; 47 such blocks are 48128
            // frames, just over a second at 48 kHz.
            std::vector<float> interleaved(2048, 0.2f);
            microphone->onBlock(interleaved);
        }
        settle();
    }

    // The other threads' work (chunk transcriptions) comes back through the event loop.
    template <typename Predicate> static bool settleUntil(Predicate done) { return testing_support::settleUntil(done); }
    // For showing that nothing more happens. Where a result is awaited, settleUntil is the one to
    // use, because it does not guess how long the other threads take.
    static void settle() { testing_support::settle(5); }

    void finishStop()
    {
        // Nothing else in the fixture moves `clock`, so whatever a stop leaves waiting on it gets
        // its turn only here. Tests call this before they expect the text of a stopped recording.
        clock.advance(300ms);
        settle();
    }

    testing_support::LogRecorder log;
    testing_support::FakeUserDefaults defaults;
    testing_support::FakeLoginItem loginItem;
    // Made from `defaults` and `loginItem`, so it stays below them.
    std::shared_ptr<tessivar::AppState> appState = std::make_shared<tessivar::AppState>(defaults, loginItem);
    // Owned by `sounds` through the unique_ptr on the next line; this pointer only looks on and
    // must not be deleted.
    FakeSounds* playedSounds = new FakeSounds;
    tessivar::SoundManager sounds { std::unique_ptr<FakeSounds>(playedSounds) };
    // The same split as with the sounds: `notifications` owns the object and this pointer reads
    // it.
    FakeNotifications* postedNotifications = new FakeNotifications;
    tessivar::NotificationManager notifications { std::unique_ptr<FakeNotifications>(postedNotifications) };
    testing_support::ManualClock clock;
    std::shared_ptr<testing_support::ManualPlatformClock> platformClock
        = std::make_shared<testing_support::ManualPlatformClock>();
    std::shared_ptr<testing_support::FakeMicrophone> microphone = std::make_shared<testing_support::FakeMicrophone>();
    std::shared_ptr<FakeTranscriber> transcriber = std::make_shared<FakeTranscriber>();
    tessivar::MetricsLogger metrics { std::nullopt };
    bool keepMetrics = true;
    ScriptedModels models;
    // Must stay last. makeCoordinator() reads the members above it, and being destroyed first
    // keeps the coordinator from outliving the clock, sounds and metrics it was given.
    std::unique_ptr<EngineCoordinatorViewModel> coordinator = makeCoordinator();
};

// The task is taken by value, so this coroutine's frame owns it while it runs. `done` is a
// reference and must outlive the call; it stays false if the task throws. A QCoro task starts at
// once, so the body has already run up to its first real wait when this returns.
QCoro::Task<void> noteWhenDone(QCoro::Task<void> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

// `description` is what the caller of startRecording() catches, `engineError` what the coordinator
// shows; the two may differ for the same refusal.
struct StartCase {
    const char* name;
    bool withRecognizer;
    bool modelsReady;
    bool microphoneFails;
    Feedback feedback;
    std::optional<int> code;
    std::optional<std::string> description;
    std::optional<std::string> engineError;
    bool recording;
    Sounds sounds;
};

TEST_F(EngineCoordinatorTest, StartsOrRefusesWithTheRightTextCodeAndSound)
{
    const std::string micFailure = "No sound server: Connection refused";
    // The two refusals that carry a code are silent even with feedback on. A failing microphone
    // has no code, passes its own text to the caller and plays "Basso" if feedback is on.
    const std::vector<StartCase> cases {
        { "no recogniser", false, true, false, Feedback::on, 1, "Orvanta speech recognition not initialized",
            "Orvanta speech recognition not initialized", false, {} },
        { "models not ready", true, false, false, Feedback::on, 2,
            "Speech recognition models not downloaded. Please complete onboarding first.",
            "Please download the speech recognition model first", false, {} },
        { "microphone fails", true, true, true, Feedback::on, std::nullopt, micFailure,
            "Failed to start Orvanta recognition: " + micFailure, false, { "Basso" } },
        { "microphone fails, quietly", true, true, true, Feedback::off, std::nullopt, micFailure,
            "Failed to start Orvanta recognition: " + micFailure, false, {} },
        { "starts", true, true, false, Feedback::on, std::nullopt, std::nullopt, std::nullopt, true, { "Purr" } },
        { "starts without a state", true, true, false, Feedback::stateReleased, std::nullopt, std::nullopt,
            std::nullopt, true, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Set before the coordinator is made and preloaded, so that the preload finds the files
        // and needs no download.
        models.filesPresent = testCase.modelsReady;
        coordinator = makeCoordinator(testCase.withRecognizer);
        if (testCase.withRecognizer && testCase.modelsReady)
            preload();
        // Has to follow makeCoordinator(): a state released earlier would reach the services as a
        // null pointer, not as a state that went away later.
        setFeedback(testCase.feedback);
        microphone->failure = testCase.microphoneFails ? std::optional(micFailure) : std::nullopt;
        // The list is shared by all rounds and would still hold the sounds of the one before.
        playedSounds->played.clear();

        const auto outcome = start();
        EXPECT_EQ(outcome.code, testCase.code);
        EXPECT_EQ(outcome.description, testCase.description);
        EXPECT_EQ(coordinator->engineError.get(), testCase.engineError);
        EXPECT_EQ(coordinator->isRecording.get(), testCase.recording);
        EXPECT_EQ(playedSounds->played, testCase.sounds);
        EXPECT_EQ(models.downloads.load(), 0) << "a start never downloads behind the user's back";
        // The old coordinator goes before the new state comes. The next round's setFeedback()
        // needs that state, as stateReleased leaves the pointer null.
        coordinator.reset();
        appState = std::make_shared<tessivar::AppState>(defaults, loginItem);
    }
}

TEST_F(EngineCoordinatorTest, AStartAfterAFailureKeepsTheOldErrorAndAStopWhileIdleStillPops)
{
    models.filesPresent = true;
    preload();
    microphone->failure = "No sound server: Connection refused";
    // Fails on purpose; what matters is the error it leaves behind.
    start();
    microphone->failure.reset();
    EXPECT_EQ(start().description, std::nullopt);
    // The second start succeeded, yet the text of the first failure is still shown: a start does
    // not clear it.
    EXPECT_EQ(
        coordinator->engineError.get(), "Failed to start Orvanta recognition: No sound server: Connection refused");
    QCoro::waitFor(coordinator->stopRecording());
    finishStop();

    bool stopCallbackRan = false;
    coordinator->setCallbacks(nullptr, [&]() -> QCoro::Task<void> {
        stopCallbackRan = true;
        co_return;
    });
    // Drops the sounds of the starts and the stop above, so the "Pop" below can come only from the
    // stop while idle.
    playedSounds->played.clear();
    QCoro::waitFor(coordinator->stopRecording());
    EXPECT_EQ(playedSounds->played, Sounds { "Pop" });
    EXPECT_TRUE(stopCallbackRan);
    EXPECT_FALSE(coordinator->isRecording.get());
}

// An empty `logLine` means that no line is expected for the case and the log is not looked at.
struct PreloadCase {
    const char* name;
    bool withRecognizer;
    bool filesPresent;
    bool downloadFails;
    platform::NotificationAuthorization authorization;
    bool ready;
    std::optional<std::string> engineError;
    bool notified;
    const char* logLine;
};

TEST_F(EngineCoordinatorTest, PreloadsFromTheCacheElseDownloadsAndAnnouncesIt)
{
    using enum platform::NotificationAuthorization;
    // A notification needs both a finished download and permission: loading from the cache posts
    // none, and neither does a download without permission.
    const std::vector<PreloadCase> cases {
        { "cached", true, true, false, authorized, true, std::nullopt, false,
            "✅ Models loaded from cache (fast-path)" },
        { "downloaded", true, false, false, authorized, true, std::nullopt, true,
            "✅ Sent model download completion notification" },
        { "downloaded, not authorised", true, false, false, denied, true, std::nullopt, false,
            "⏭️ Skipping notification - permissions not granted" },
        { "download fails", true, false, true, authorized, false, "Model download failed: the hub is unreachable",
            false, "Cache load failed, falling back to download: no models on disk" },
        { "no recogniser", false, false, false, authorized, false, "Speech recognition engine not initialized", false,
            "" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        models.filesPresent = testCase.filesPresent;
        models.downloadFails = testCase.downloadFails;
        models.downloads = 0;
        coordinator = makeCoordinator(testCase.withRecognizer);
        postedNotifications->status = testCase.authorization;
        postedNotifications->posted.clear();
        // The log keeps the lines of earlier rounds, so the check below asks for exactly one more
        // than before.
        const size_t linesBefore = *testCase.logLine ? log.count(testCase.logLine) : 0;
        // An old error is planted so that a preload that succeeds must clear it and one that fails
        // must replace it.
        coordinator->engineError = std::string("an earlier failure");

        preload();
        settle();
        EXPECT_EQ(coordinator->isModelsReady.get(), testCase.ready);
        EXPECT_EQ(coordinator->engineError.get(), testCase.engineError);
        // Files on disk count in themselves; otherwise it takes a recogniser and a download that
        // worked. In the "download fails" row this gives false || (true && false), so false.
        EXPECT_EQ(coordinator->isModelDownloaded(),
            testCase.filesPresent || (testCase.withRecognizer && !testCase.downloadFails));
        // Stops the test on a wrong count, before posted[0] is read.
        ASSERT_EQ(postedNotifications->posted.size(), testCase.notified ? 1u : 0u);
        if (testCase.notified) {
            EXPECT_EQ(postedNotifications->posted[0].identifier, "models-downloaded");
            EXPECT_EQ(postedNotifications->posted[0].title, "Models Ready!");
            EXPECT_EQ(postedNotifications->posted[0].body, "Speech recognition is ready to use");
        }
        if (*testCase.logLine) {
            EXPECT_EQ(log.count(testCase.logLine), linesBefore + 1);
        }
        // Progress is back at zero after success as well as failure, and does not stay at full.
        EXPECT_EQ(coordinator->downloadProgress.get(), 0.0);
    }
}

TEST_F(EngineCoordinatorTest, APreloadAskedForWhileOneRunsWaitsForItAndSharesItsOutcome)
{
    constexpr auto oneLoad = "[OrvantaSpeechRecognition] Setting up Orvanta ASR...";
    const std::vector<std::pair<const char*, bool>> cases { { "download succeeds", false },
        { "download fails", true } };
    for (const auto& [name, downloadFails] : cases) {
        SCOPED_TRACE(name);
        models.filesPresent = false;
        models.downloadFails = downloadFails;
        // Holds the first download open, so the second request surely arrives while the first is
        // running.
        models.holdDownloads = true;
        // A new coordinator has no models loaded, so the second round does not begin with the
        // result of the first.
        coordinator = makeCoordinator();
        postedNotifications->status = platform::NotificationAuthorization::authorized;
        postedNotifications->posted.clear();
        // Counts set-ups by their opening log line; the log is not emptied between rounds.
        const size_t loadsBefore = log.count(oneLoad);
        int finished = 0;
        // Kept in a variable because its coroutines read the captures through the closure after
        // their first wait; a temporary would be gone by then.
        auto preloadCounted = [&]() -> QCoro::Task<void> {
            co_await coordinator->preInitializeAllModels();
            ++finished;
        };
        auto launch = preloadCounted();
        auto onboarding = preloadCounted();
        // Without this wait the zero below would prove little, since the download might not have
        // begun.
        ASSERT_TRUE(settleUntil([&] { return models.downloads > 0; }));
        settle();
        EXPECT_EQ(finished, 0) << "the second waits while the first downloads";

        // A failed download is tried again: let those attempts through at once.
        models.holdDownloads = false;
        // Lets the held attempt go. Holding was switched off first, or the next attempt would be
        // held with nobody to release it.
        models.releasedDownloads.release();
        ASSERT_TRUE(settleUntil([&] { return finished == 2; }));
        EXPECT_EQ(log.count(oneLoad), loadsBefore + 1) << "the models load once";
        EXPECT_EQ(coordinator->isModelsReady.get(), !downloadFails);
        EXPECT_EQ(coordinator->engineError.get().has_value(), downloadFails);
        // Two requests shared the download, so one notification is right, not two.
        EXPECT_EQ(postedNotifications->posted.size(), downloadFails ? 0u : 1u);

        // Once it has ended, a new request loads again.
        models.downloadFails = false;
        preload();
        // In the failing round this shows that a failure is not kept as the final answer: the
        // second request loads anew and clears the error.
        EXPECT_TRUE(coordinator->isModelsReady.get());
        EXPECT_FALSE(coordinator->engineError.get());
    }
}

TEST_F(EngineCoordinatorTest, AFailedSetUpIsToldInWordsUntilTheNextAndAFolderCanStandInForTheHub)
{
    const auto refusal = platform::URLError::badStatus(
        "https://huggingface.co/csukuangfj/x/resolve/2bda32ec70b097a55adaa07d9a7173915b43cc78/tokens.txt", 403);
    models.downloadFails = true;
    // The scripted download now throws this very error, so the status 403 can be followed into the
    // kind and the text of the failure.
    models.downloadError = std::make_exception_ptr(refusal);
    coordinator = makeCoordinator();
    preload();
    ASSERT_TRUE(coordinator->modelFailure.get());
    EXPECT_EQ(coordinator->modelFailure.get()->kind, tessivar::ModelSetupFailure::Kind::hubRefused);
    EXPECT_EQ(coordinator->engineError.get(), std::string("Model download failed: ") + refusal.what());
    EXPECT_EQ(coordinator->modelFailure.get()->detail, refusal.what());

    // Keeps the next set-up running long enough to look at the coordinator in the middle of it.
    models.holdDownloads = true;
    int finished = 0;
    auto preloadCounted = [&]() -> QCoro::Task<void> {
        co_await coordinator->preInitializeAllModels();
        ++finished;
    };
    auto again = preloadCounted();
    // Checked without settling: the task has run to its first wait, and the old failure must be
    // cleared by then.
    EXPECT_FALSE(coordinator->modelFailure.get()) << "a set-up that runs has not failed";
    EXPECT_FALSE(coordinator->engineError.get());
    models.holdDownloads = false;
    models.releasedDownloads.release();
    ASSERT_TRUE(settleUntil([&] { return finished == 1; }));
    // The retried download fails again, so the failure must come back once the set-up has ended.
    EXPECT_TRUE(coordinator->modelFailure.get());

    QCoro::waitFor(coordinator->installModelsFrom("/media/usb/empty"));
    ASSERT_TRUE(coordinator->modelFailure.get());
    // The failure of the hub is replaced by one of its own kind, so the view can tell a bad folder
    // from a refused download.
    EXPECT_EQ(coordinator->modelFailure.get()->kind, tessivar::ModelSetupFailure::Kind::folderUnusable);
    EXPECT_EQ(coordinator->engineError.get(),
        "Could not use the model folder: The folder /media/usb/empty holds no encoder.int8.onnx");
    EXPECT_FALSE(coordinator->isModelsReady.get());

    // This flag, not the path, decides whether the scripted folder is accepted.
    models.folderHoldsModels = true;
    QCoro::waitFor(coordinator->installModelsFrom("/media/usb/parakeet"));
    EXPECT_TRUE(coordinator->isModelsReady.get());
    EXPECT_FALSE(coordinator->modelFailure.get());
    EXPECT_FALSE(coordinator->engineError.get());
    // Both attempts count, the refused folder as well as the good one.
    EXPECT_EQ(models.folderCopies, 2);
}

TEST_F(EngineCoordinatorTest, ATranscriptionWithoutACallbackIsDropped)
{
    models.filesPresent = true;
    preload();
    transcriber->texts = { "nobody listens" };
    start();
    speak();
    QCoro::waitFor(coordinator->stopRecording());
    finishStop();
    // The transcript appears although nobody takes it, which proves that the transcription had
    // ended before the callback is set below.
    ASSERT_TRUE(settleUntil([&] { return coordinator->currentTranscript.get() == "nobody listens"; }));
    settle();
    std::vector<std::string> delivered;
    coordinator->onTranscriptionComplete = [&](const std::string& text, double) { delivered.push_back(text); };
    settle();
    EXPECT_TRUE(delivered.empty()) << "the dropped transcription is not delivered later";
}

TEST_F(EngineCoordinatorTest, StopThenStartAtOnceLosesNothingAndDeliversInOrder)
{
    models.filesPresent = true;
    preload();
    transcriber->texts = { "first thought", "second thought" };
    // Keeps the first text back until both recordings are over, so the second start meets an
    // unfinished transcription.
    transcriber->holdEachCall = true;
    std::vector<std::string> delivered;
    coordinator->onTranscriptionComplete = [&](const std::string& text, double) { delivered.push_back(text); };

    start();
    speak();
    QCoro::waitFor(coordinator->stopRecording());
    // Kept as a task and awaited only after finishStop(): should the start have to wait for the
    // stop, it would wait in vain while the clock stood still.
    auto restart = coordinator->startRecording();
    finishStop();
    QCoro::waitFor(std::move(restart));
    EXPECT_TRUE(coordinator->isRecording.get()) << "the second recording runs while the first is transcribed";
    EXPECT_TRUE(delivered.empty());

    // Twice the length of the first recording, so the sizes checked below show which audio went
    // into which transcription.
    speak(2 * 47);
    QCoro::waitFor(coordinator->stopRecording());
    finishStop();
    // One permit for each recording; both calls may now finish, and the order of delivery must
    // still be that of speaking.
    transcriber->released.release(2);
    ASSERT_TRUE(settleUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<std::string> { "first thought", "second thought" }));
    const auto heard = transcriber->heard();
    ASSERT_EQ(heard.size(), 2u);
    // 47 and 94 blocks of 1024 frames at 48 kHz, a third as many samples at 16 kHz.
    EXPECT_NEAR(static_cast<double>(heard[0]), 47 * 1024 / 3.0, 2);
    EXPECT_NEAR(static_cast<double>(heard[1]), 94 * 1024 / 3.0, 2);
    // Nothing was cleared since the test began, so this is the complete list: start, stop, start,
    // stop.
    EXPECT_EQ(playedSounds->played, (Sounds { "Purr", "Pop", "Purr", "Pop" }));
}

TEST_F(EngineCoordinatorTest, FinishingStopsTheRecordingAndReturnsOnceEveryTextIsHandedOn)
{
    struct Case {
        const char* name;
        bool recording; // else the user stopped it and its transcription still runs
        std::string heard;
    };
    const Case cases[] = {
        { "a recording that runs", true, "five seconds of words" },
        { "one stopped but not yet transcribed", false, "stopped just before" },
        { "a recording of silence", true, "" },
    };
    models.filesPresent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permits and the call count belong to the object, so each case takes a new one. It must
        // exist before makeCoordinator(), which hands it on.
        transcriber = std::make_shared<FakeTranscriber>();
        transcriber->texts = { c.heard };
        transcriber->holdEachCall = true;
        coordinator = makeCoordinator();
        preload();
        std::vector<std::string> delivered;
        coordinator->onTranscriptionComplete = [&](const std::string& text, double) { delivered.push_back(text); };
        start();
        speak(5 * 47);
        if (!c.recording)
            QCoro::waitFor(coordinator->stopRecording());
        bool finished = false;
        // Started but not awaited here: waitFor would block while the transcriber is held and the
        // clock stands still. noteWhenDone shows from outside whether the task has ended.
        auto finishing = noteWhenDone(coordinator->finishRecordings(), finished);
        finishStop();
        EXPECT_FALSE(coordinator->isRecording.get());
        EXPECT_FALSE(finished) << "the transcription still runs";
        transcriber->released.release();
        // For silence no text is delivered, yet finishing must return all the same; waiting for a
        // delivery would never end.
        ASSERT_TRUE(settleUntil([&] { return finished; }));
        // Read without settling first, so a text handed on only after finishing returned would be
        // missing here.
        EXPECT_EQ(delivered, c.heard.empty() ? std::vector<std::string> {} : std::vector { c.heard })
            << "handed on before finishing returns";
    }
}

TEST_F(EngineCoordinatorTest, PartsWithoutAMetricsLogStillDeliver)
{
    // makeCoordinator() reads this flag, and the fixture has already built a coordinator with
    // metrics, so a new one must be made after the change.
    keepMetrics = false;
    models.filesPresent = true;
    coordinator = makeCoordinator();
    preload();
    transcriber->texts = { "kept nowhere" };
    std::vector<std::string> delivered;
    coordinator->onTranscriptionComplete = [&](const std::string& text, double) { delivered.push_back(text); };

    start();
    speak();
    QCoro::waitFor(coordinator->stopRecording());
    finishStop();
    ASSERT_TRUE(settleUntil([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], "kept nowhere");
    // The fixture's logger was not given to this coordinator and so must have recorded nothing of
    // the dictation.
    EXPECT_TRUE(metrics.getRecentMetrics().result().empty());
}

} // namespace
