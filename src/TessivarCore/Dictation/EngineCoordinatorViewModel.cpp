/*
 * Ties the speech recogniser to the rest of the application: it republishes the recogniser's
 * state, gets the models ready and relays finished texts. A pre-load tries the local folder, then
 * the download, and callers that ask meanwhile are parked in a shared list and resumed when it
 * ends. Tasks that touch members after a suspension first take a weak copy of m_alive and test it
 * when they resume, because the coordinator may have been destroyed in between. Failures are
 * caught into an exception_ptr, so that this test comes before any member is written, whichever
 * way the awaited call ended.
 */
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"

#include "Platform/Desktop/PulseMicrophone.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Dictation/ChunkedRecordingManager.h"
#include "TessivarCore/Dictation/ChunkedRecordingSink.h"
#include "TessivarCore/Dictation/EngineCoordinatorError.h"
#include "TessivarCore/Dictation/ResamplingSampleConverter.h"
#include "TessivarCore/Services/Diagnostics.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("EngineCoordinatorViewModel");

// Reads the loader's readiness off the main thread's recogniser set-up.
std::function<QCoro::Task<bool>()> recognizerSetup(std::weak_ptr<RecognitionModelLoader> models)
{
    // The loader is captured weakly, so the recogniser's dependencies do not keep it alive. Once
    // locked, the local shared pointer holds it across the suspension, and the readiness is read
    // again afterwards because a set-up that returned is not itself taken as proof.
    return [models]() -> QCoro::Task<bool> {
        auto loader = models.lock();
        if (!loader)
            co_return false;
        if (!loader->isModelsReady()) {
            auto settingUp = loader->setupOrvanta();
            co_await settingUp;
        }
        co_return loader->isModelsReady();
    };
}

// Suspends a caller until the pre-load that is running ends; that load resumes it.
struct JoinPreload {
    // Shared with the running load, so the list outlives the coordinator if that is destroyed
    // before the load ends.
    std::shared_ptr<std::vector<std::coroutine_handle<>>> waiters;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters->push_back(handle); }
    void await_resume() const noexcept { }
};

// Each waiter goes on in a later turn, not inside the load that ended.
void resumeLater(const std::vector<std::coroutine_handle<>>& waiters)
{
    // The calls are queued on the application object and not on the coordinator, so the waiters
    // are resumed even when the coordinator is gone by then.
    for (std::coroutine_handle<> handle : waiters)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// Resumes a coroutine after the calls already queued on the application, such as a relayed completion.
struct AfterQueuedCalls {
    // Qt delivers queued calls to one receiver in the order they were posted. relayCompletion()
    // posts to the same application object, so a completion posted before this suspension has run
    // by the time the coroutine resumes.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

} // namespace

EngineCoordinatorViewModel::RecognizerParts EngineCoordinatorViewModel::RecognizerParts::real()
{
    // The transcriber stays empty here, which makes the constructor send the chunks to the model
    // loader.
    RecognizerParts parts;
    parts.microphone = std::make_shared<platform::PulseMicrophone>();
    parts.makeConverter = ResamplingSampleConverter::factory();
    parts.models = std::make_shared<RecognitionModelLoader>();
    parts.metrics = &MetricsLogger::shared();
    return parts;
}

EngineCoordinatorViewModel::EngineCoordinatorViewModel(Services services, std::optional<RecognizerParts> parts)
    : m_services(std::move(services))
{
    if (parts) {
        // Parts must come with a model loader: the methods that test only m_recognition go on to
        // use m_models without a test of their own.
        m_models = parts->models;
        m_chunks = std::make_shared<ChunkedRecordingManager>(parts->chunkClock);
        // The chunk manager gets only a weak reference. A transcriber given in the parts is not
        // stored here, so whoever supplied it has to keep it alive.
        m_chunks->configure(parts->transcriber ? std::weak_ptr<ChunkTranscriber>(parts->transcriber)
                                               : std::weak_ptr<ChunkTranscriber>(m_models));
        OrvantaSpeechRecognition::Dependencies dependencies;
        dependencies.microphone = parts->microphone;
        dependencies.makeConverter = parts->makeConverter;
        dependencies.sink = std::make_shared<ChunkedRecordingSink>(m_chunks, parts->metrics);
        // The setting is looked up at each call, so a changed timeout is seen the next time the
        // recogniser asks. Once the application state is gone there is no timeout.
        dependencies.silenceTimeoutSeconds = [appState = m_services.appState]() -> std::optional<double> {
            if (auto state = appState.lock())
                return state->silenceTimeoutSeconds.get();
            return std::nullopt;
        };
        dependencies.setupRecognizer = recognizerSetup(m_models);
        // Captured by reference, as is the clock below by pointer: both services must outlive the
        // recogniser.
        dependencies.sendNotification
            = [&notifications = m_services.notifications](std::string title, std::string body, std::string identifier) {
                  notifications.sendNotification(std::move(title), std::move(body), std::move(identifier));
              };
        dependencies.clock = &m_services.clock;
        m_recognition = std::make_unique<OrvantaSpeechRecognition>(std::move(dependencies));
    }
    setupSubscriptions();
}

// Members go in reverse order of declaration. m_alive expires first, which stops tasks and queued
// calls that come back later, and the relays are dropped before the recogniser they follow.
EngineCoordinatorViewModel::~EngineCoordinatorViewModel() = default;

void EngineCoordinatorViewModel::setupSubscriptions()
{
    // Dropping the old subscriptions first keeps a repeated call from following the recogniser
    // twice.
    m_relays.clear();
    if (m_recognition) {
        m_relays.push_back(audioLevel.follow(m_recognition->audioLevel));
        m_relays.push_back(currentTranscript.follow(m_recognition->transcription));
        m_relays.push_back(isRecording.follow(m_recognition->isRecording));
        m_recognition->onTranscriptionComplete
            = [this](const std::string& text, double durationSeconds) { relayCompletion(text, durationSeconds); };
    }
    engineError = std::nullopt;
}

// The pipeline runs a turn later, on its own, never inside the recogniser's finalisation.
void EngineCoordinatorViewModel::relayCompletion(const std::string& text, double durationSeconds)
{
    // Text and duration are copied into the call, since the caller's reference need not last until
    // a later turn.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<bool>(m_alive), text, durationSeconds] {
            // The order of the two tests matters: onTranscriptionComplete is read through this,
            // which is valid only while the token lives.
            if (alive.expired() || !onTranscriptionComplete)
                return;
            onTranscriptionComplete(text, durationSeconds);
        },
        Qt::QueuedConnection);
}

bool EngineCoordinatorViewModel::soundFeedbackEnabled() const
{
    const auto state = m_services.appState.lock();
    // With the application state gone, sounds count as switched off.
    return state && state->soundFeedbackEnabled.get();
}

bool EngineCoordinatorViewModel::isModelDownloaded() const
{
    return m_models && m_models->areModelsCached();
}

QCoro::Task<void> EngineCoordinatorViewModel::preInitializeAllModels()
{
    if (!m_recognition) {
        engineError = std::string("Speech recognition engine not initialized");
        co_return;
    }
    // The launch, the onboarding and the settings may each ask; the models load once.
    if (m_preloadWaiters) {
        logger.info("[EngineCoordinatorViewModel] Models are already loading; waiting for that load");
        // Named, not a temporary: g++ 12 destroys a temporary awaitable twice.
        JoinPreload joining { m_preloadWaiters };
        co_await joining;
        co_return;
    }
    // The local copy lets this load reach its waiters after m_preloadWaiters has been reset or
    // destroyed with the coordinator.
    const auto waiters = std::make_shared<std::vector<std::coroutine_handle<>>>();
    m_preloadWaiters = waiters;
    // A load that runs has no failure yet: the views show it loading again.
    engineError = std::nullopt;
    modelFailure = std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    auto loading = loadOrDownload();
    co_await loading;
    // Cleared before any waiter can run, so a waiter that asks again starts a new load and does
    // not join the finished one.
    if (!alive.expired())
        m_preloadWaiters.reset();
    // Runs also when the coordinator is gone, as joined callers would otherwise stay suspended for
    // good. They return straight after resuming and touch no member.
    resumeLater(*waiters);
}

QCoro::Task<void> EngineCoordinatorViewModel::loadOrDownload()
{
    const std::weak_ptr<bool> alive = m_alive;
    auto loading = loadFromCache();
    const bool loaded = co_await loading;
    // Models found in the local folder end the work silently; only a successful download goes on
    // to the notification.
    if (alive.expired() || loaded)
        co_return;
    auto downloading = download();
    const bool downloaded = co_await downloading;
    if (alive.expired() || !downloaded)
        co_return;
    auto announcing = announceModelsReady();
    co_await announcing;
}

// True when the models came from the local folder; the outcome is published.
QCoro::Task<bool> EngineCoordinatorViewModel::loadFromCache()
{
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        auto loading = m_models->loadModelsIfAvailable();
        co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // False also stands for a destroyed coordinator here, which is why loadOrDownload() tests its
    // own token before it goes on to download.
    if (alive.expired())
        co_return false;
    if (failure) {
        // Only logged, not published: the download follows, and its outcome is the one the user
        // sees.
        logger.info(
            "[EngineCoordinatorViewModel] Cache load failed, falling back to download: " + describeFailure(failure));
        co_return false;
    }
    logger.info("[EngineCoordinatorViewModel] ✅ Models loaded from cache (fast-path)");
    isModelsReady = m_models->isModelsReady();
    engineError = std::nullopt;
    co_return true;
}

QCoro::Task<bool> EngineCoordinatorViewModel::download()
{
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        auto settingUp = m_models->setupOrvanta();
        co_await settingUp;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return false;
    // Unlike a failed cache load, a failed download is the end of the attempt, so it is published
    // in modelFailure and engineError.
    publishSetupOutcome(failure, "Model download failed: ");
    co_return !failure;
}

// The folder is taken by value so that the path lives in the coroutine's frame while the
// installation is suspended.
QCoro::Task<void> EngineCoordinatorViewModel::installModelsFrom(std::filesystem::path folder)
{
    if (!m_recognition) {
        engineError = std::string("Speech recognition engine not initialized");
        co_return;
    }
    engineError = std::nullopt;
    modelFailure = std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        auto installing = m_models->installFromFolder(folder);
        co_await installing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        publishSetupOutcome(failure, "Could not use the model folder: ");
}

void EngineCoordinatorViewModel::publishSetupOutcome(std::exception_ptr failure, std::string_view errorPrefix)
{
    // An empty exception_ptr means success. On failure the prefix tells the two callers apart: the
    // download gives "Model download failed: " followed by the described exception.
    if (failure) {
        modelFailure = ModelSetupFailure::of(failure, ModelSetupFailure::Source::hub);
        engineError = std::string(errorPrefix) + describeFailure(failure);
        isModelsReady = false;
        return;
    }
    // Taken from the loader and not simply set to true, so the flag shows what the loader itself
    // reports.
    isModelsReady = m_models->isModelsReady();
    modelFailure = std::nullopt;
    engineError = std::nullopt;
}

QCoro::Task<void> EngineCoordinatorViewModel::announceModelsReady()
{
    const std::weak_ptr<bool> alive = m_alive;
    auto checking = m_services.notifications.checkPermissionStatus();
    const bool authorised = co_await checking;
    if (alive.expired())
        co_return;
    // A missing permission drops the notification only; the ready state was already published by
    // download().
    if (!authorised) {
        logger.info("[EngineCoordinatorViewModel] ⏭️ Skipping notification - permissions not granted");
        co_return;
    }
    m_services.notifications.sendNotification(
        "Models Ready!", "Speech recognition is ready to use", std::string("models-downloaded"));
    logger.info("[EngineCoordinatorViewModel] ✅ Sent model download completion notification");
}

QCoro::Task<void> EngineCoordinatorViewModel::startRecording()
{
    logger.info("[EngineCoordinatorViewModel] Starting recording with Orvanta");
    // Both refusals come before the recogniser is touched, so they play no sound and leave
    // isRecording as it was. Each sets engineError for the views and throws for the caller, and
    // the two texts may differ.
    if (!m_recognition) {
        engineError = std::string("Orvanta speech recognition not initialized");
        throw EngineCoordinatorError(
            EngineCoordinatorError::Kind::recognizerNotInitialized, "Orvanta speech recognition not initialized");
    }
    if (!m_models->isModelsReady()) {
        logger.info("[EngineCoordinatorViewModel] ⚠️ Models not ready, attempting to initialize...");
        engineError = std::string("Please download the speech recognition model first");
        throw EngineCoordinatorError(EngineCoordinatorError::Kind::modelsNotReady,
            "Speech recognition models not downloaded. Please complete onboarding first.");
    }
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        auto starting = m_recognition->startRecording();
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a coordinator the task ends normally, even if the start failed: there is no state
    // left to publish.
    if (alive.expired())
        co_return;
    if (failure) {
        engineError = "Failed to start Orvanta recognition: " + describeFailure(failure);
        isRecording = false;
        if (soundFeedbackEnabled())
            m_services.sounds.playError();
        // Rethrown last, once the views and the error sound have been served, so the caller can
        // still handle the failure itself.
        std::rethrow_exception(failure);
    }
    isRecording = m_recognition->isRecording.get();
    if (soundFeedbackEnabled())
        m_services.sounds.playStartRecording();
}

QCoro::Task<void> EngineCoordinatorViewModel::stopRecording()
{
    logger.info("[EngineCoordinatorViewModel] Stopping recording");
    if (m_recognition) {
        // Returns without the text. The transcription goes on afterwards, and its result arrives
        // through relayCompletion().
        m_recognition->stopRecording();
        isRecording = m_recognition->isRecording.get();
        if (soundFeedbackEnabled())
            m_services.sounds.playStopRecording();
    }
    if (m_stopCallback) {
        // A copy: the callback may replace the stored ones while it runs.
        const Callback callback = m_stopCallback;
        // The local copy also has to live until the task ends, because a coroutine lambda reads
        // its captures from the closure object while it runs.
        auto stopping = callback();
        co_await stopping;
    }
}

QCoro::Task<void> EngineCoordinatorViewModel::finishRecordings()
{
    if (!m_recognition)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_recognition->isRecording.get()) {
        auto stopping = stopRecording();
        co_await stopping;
        if (alive.expired())
            co_return;
    }
    // Becomes null when the recogniser is destroyed, which ends the loop without reading a member
    // of the coordinator.
    const QPointer<OrvantaSpeechRecognition> recognition(m_recognition.get());
    // The condition is tested again after each signal, so a recording still unfinished at that
    // moment is waited for as well.
    while (recognition && recognition->hasUnfinishedRecordings())
        co_await qCoro(recognition.data(), &OrvantaSpeechRecognition::recordingsFinished);
    // The recogniser may be finished while its last text is still queued by relayCompletion();
    // this lets that call run first.
    co_await AfterQueuedCalls {};
}

void EngineCoordinatorViewModel::setCallbacks(Callback onStartRecording, Callback onStopRecording)
{
    // Either callback may be empty; stopRecording() tests the stop callback before it calls it.
    m_recordingCallback = std::move(onStartRecording);
    m_stopCallback = std::move(onStopRecording);
}

QCoro::Task<void> EngineCoordinatorViewModel::switchEngine(SpeechEngineType)
{
    logger.info("[EngineCoordinatorViewModel] Orvanta is the only available engine");
    co_return;
}

} // namespace tessivar
