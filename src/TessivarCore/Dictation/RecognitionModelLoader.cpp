/*
 * Loads the speech models from the local folder, a named folder or the hub, and publishes the
 * finished recogniser for transcription. Each kind of load is a job that runExclusively() puts on
 * m_worker; the job returns its failure as a value, which is thrown to the awaiting callers as a
 * ModelSetupError. A download runs on a thread of Qt's pool while the worker watches the bytes on
 * disk, and failed attempts are repeated after growing pauses. The paths meet in install(), which
 * sets m_recognizer under m_mutex, where isModelsReady() and transcribe() read it.
 */
#include "TessivarCore/Dictation/RecognitionModelLoader.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>

#include <QCoroFuture>
#include <QThreadPool>
#include <fmt/format.h>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Platform/Inference/PublishedModels.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

using orvanta::AsrModels;
using orvanta::AsrModelVersion;

// How often the stall watch measures the folder; a finished attempt ends the wait at once.
constexpr std::chrono::milliseconds progressPollInterval { 250 };

const platform::Logger logger = coreLogger("RecognitionModelLoader", "[OrvantaSpeechRecognition] ");

std::filesystem::path modelFolder()
{
    return AsrModels::defaultCacheDirectory(AsrModelVersion::v3);
}

// Adds up the regular files at every depth. The error codes keep the walk from throwing while a
// download creates and renames files under it: a folder that does not exist yet gives 0, and an
// error on the way ends the walk with the total so far.
std::uint64_t bytesBelow(const std::filesystem::path& folder)
{
    std::error_code error;
    std::uint64_t total = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            total += it->file_size(sizeError);
    }
    return total;
}

// TESSIVAR_MODELS_DIR, when it names a folder.
std::optional<std::filesystem::path> modelsFolderFromEnvironment()
{
    const char* named = std::getenv("TESSIVAR_MODELS_DIR");
    // A variable that is set but empty counts as unset. The path itself is not checked here.
    if (named == nullptr || *named == '\0')
        return std::nullopt;
    return std::filesystem::path(named);
}

} // namespace

RecognitionModelLoader::Operations RecognitionModelLoader::Operations::real()
{
    Operations operations;
    operations.modelsExist = [] { return AsrModels::modelsExist(modelFolder(), AsrModelVersion::v3); };
    operations.loadLocal = [](std::stop_token) {
        // Checked first so that missing models are reported with the folder's path.
        if (!AsrModels::modelsExist(modelFolder(), AsrModelVersion::v3))
            throw std::runtime_error("The speech recognition models are not in " + modelFolder().string());
        return AsrModels::load(modelFolder(), std::nullopt, AsrModelVersion::v3);
    };
    operations.downloadAndLoad = [](std::stop_token) {
        auto folder = AsrModels::download(std::nullopt, false, AsrModelVersion::v3);
        return AsrModels::load(folder, std::nullopt, AsrModelVersion::v3);
    };
    operations.bytesOnDisk = [] { return bytesBelow(modelFolder()); };
    operations.installFromFolder = [](std::filesystem::path folder, std::stop_token stop) {
        // The installer gets the parent directory, while the load below reads the model folder
        // itself.
        orvanta::DownloadUtils::installRepoFromFolder(
            orvanta::Repo::parakeet, folder, modelFolder().parent_path(), platform::PublishedModels::standard(), stop);
        return AsrModels::load(modelFolder(), std::nullopt, AsrModelVersion::v3);
    };
    operations.namedFolder = [] { return modelsFolderFromEnvironment(); };
    operations.makeRecognizer = [](AsrModels models) {
        auto recognizer = std::make_shared<orvanta::AsrManager>(orvanta::ASRConfig::defaults());
        // Dictations come minutes apart: between them the process holds the weights only.
        recognizer->setReleasesWorkingMemory(true);
        recognizer->initialize(std::move(models));
        return recognizer;
    };
    return operations;
}

RecognitionModelLoader::RecognitionModelLoader(Operations operations, std::shared_ptr<const platform::Clock> clock)
    : m_operations(std::move(operations))
    , m_clock(std::move(clock))
{
}

RecognitionModelLoader::~RecognitionModelLoader() = default;

bool RecognitionModelLoader::isModelsReady() const
{
    std::lock_guard lock(m_mutex);
    return m_recognizer != nullptr;
}

// Asks the disk on each call and says nothing about readiness: models can be cached while no
// recogniser has been made yet.
bool RecognitionModelLoader::areModelsCached() const
{
    return m_operations.modelsExist();
}

QCoro::Task<void> RecognitionModelLoader::loadModelsIfAvailable()
{
    logger.info("Attempting to load cached models...");
    co_await runExclusively([this] { return loadFromDisk(); });
    // Reached only on success, since a failed load leaves the line above as an exception.
    logger.info("✅ Models loaded from cache successfully");
}

QCoro::Task<void> RecognitionModelLoader::setupOrvanta(ModelDownloadPolicy policy)
{
    logger.info("Setting up Orvanta ASR...");
    // The failure is logged inside the job, so it appears once however many callers await the same
    // run. The policy is captured by value because the job runs on another thread.
    co_await runExclusively([this, policy] {
        auto outcome = setUp(policy);
        if (outcome) {
            logger.info("❌ Failed to initialize Orvanta: " + outcome->detail);
            logger.info("Error details: " + outcome->detail);
        }
        return outcome;
    });
}

QCoro::Task<void> RecognitionModelLoader::installFromFolder(std::filesystem::path folder)
{
    // Waits here because runExclusively() would join the running load and drop this job, and the
    // chosen folder would never be read. A failure of that load is not thrown from here; if it
    // succeeded, the folder is not needed.
    if (m_running && !m_running->isFinished()) {
        QFuture<Outcome> running = *m_running;
        co_await running;
    }
    if (isModelsReady())
        co_return;
    // Named, not a temporary of the co_await: g++ 12 destroys such a temporary
    // that owns memory twice.
    std::function<Outcome()> job = [this, folder] { return copyFromFolder(folder); };
    co_await runExclusively(std::move(job));
}

// Runs a load on the worker; a caller that finds one running awaits that one
// instead of starting another. Throws ModelSetupError.
QCoro::Task<void> RecognitionModelLoader::runExclusively(std::function<Outcome()> job)
{
    // m_running has no lock, so the callers of the loading methods must share one thread. A caller
    // that joins gets the outcome of the running job, not of its own.
    if (!m_running || m_running->isFinished())
        m_running = m_worker.submit(std::move(job));
    // A copy of its own, because a later caller may replace m_running while this one is suspended.
    QFuture<Outcome> running = *m_running;
    co_await running;
    const Outcome outcome = running.result();
    if (outcome)
        throw ModelSetupError(*outcome);
}

RecognitionModelLoader::Outcome RecognitionModelLoader::loadFromDisk()
{
    try {
        install(m_operations.loadLocal({}));
        return std::nullopt;
    } catch (...) {
        auto failure = ModelSetupFailure::of(std::current_exception(), ModelSetupFailure::Source::hub);
        logger.info("⚠️ Failed to load cached models: " + failure.detail);
        return failure;
    }
}

// A named folder takes the place of the hub altogether: when it fails, its failure is the outcome
// and no download is tried.
RecognitionModelLoader::Outcome RecognitionModelLoader::setUp(const ModelDownloadPolicy& policy)
{
    if (const auto folder = m_operations.namedFolder ? m_operations.namedFolder() : std::nullopt)
        return copyFromFolder(*folder);
    return downloadWithRetry(policy);
}

RecognitionModelLoader::Outcome RecognitionModelLoader::downloadWithRetry(const ModelDownloadPolicy& policy)
{
    // Without this check the loop would not run and an empty failure would be returned.
    if (policy.maxRetries <= 0)
        return ModelSetupFailure { ModelSetupFailure::Kind::other,
            fmt::format("Failed to download models after {} attempts", policy.maxRetries) };
    ModelSetupFailure lastFailure;
    for (int attempt = 0; attempt < policy.maxRetries; ++attempt) {
        try {
            auto models = attemptWithStallWatch(policy);
            // Inside the try, so a recogniser that cannot be made counts as a failed attempt, just
            // as a broken download does.
            install(std::move(models));
            return std::nullopt;
        } catch (...) {
            lastFailure = ModelSetupFailure::of(std::current_exception(), ModelSetupFailure::Source::hub);
            logger.info(fmt::format("Model download failed on attempt {}: {}", attempt + 1, lastFailure.detail));
        }
        // The download fetched the damaged file twice already.
        if (lastFailure.kind == ModelSetupFailure::Kind::damaged)
            break;
        // The pause doubles after each failure, and none follows the last attempt. With three
        // attempts and a base of 2 s, the pauses are 2 s and 4 s. The sleep blocks the worker, not
        // the caller's thread.
        if (attempt < policy.maxRetries - 1) {
            const auto delay = policy.baseDelay * std::pow(2.0, attempt);
            m_clock->sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(delay));
        }
    }
    return lastFailure;
}

RecognitionModelLoader::Outcome RecognitionModelLoader::copyFromFolder(const std::filesystem::path& folder)
{
    logger.info("Installing the speech models from " + folder.string());
    try {
        install(m_operations.installFromFolder(folder, {}));
        return std::nullopt;
    } catch (...) {
        auto failure = ModelSetupFailure::of(std::current_exception(), ModelSetupFailure::Source::folder);
        logger.info(fmt::format("Could not use the models in {}: {}", folder.string(), failure.detail));
        return failure;
    }
}

// One download and load, cancelled once the files on disk stop growing for
// the policy's stall time.
orvanta::AsrModels RecognitionModelLoader::attemptWithStallWatch(const ModelDownloadPolicy& policy)
{
    std::stop_source stop;
    auto result = startAttempt(stop.get_token());

    // The starting size is the baseline, so files left by an earlier attempt do not count as
    // progress.
    std::uint64_t lastBytes = m_operations.bytesOnDisk();
    auto lastProgress = m_clock->now();
    while (result.wait_for(progressPollInterval) != std::future_status::ready) {
        const auto bytes = m_operations.bytesOnDisk();
        const auto now = m_clock->now();
        // Any change of size restarts the stall time, a shrinking folder included. With a limit of
        // 120 s and the last change seen at 30 s, the stop is requested at the first poll from 150
        // s on.
        if (bytes != lastBytes) {
            lastBytes = bytes;
            lastProgress = now;
        } else if (now - lastProgress >= policy.stallTimeout && !stop.stop_requested()) {
            logger.info(fmt::format("Model download made no progress for {:.0f}s, cancelling the attempt",
                std::chrono::duration<double>(policy.stallTimeout).count()));
            stop.request_stop();
        }
    }
    // Models that arrive despite a stop request are still used. An exception passes unchanged when
    // no stop was requested; otherwise it is marked as a stall.
    try {
        return result.get();
    } catch (...) {
        if (!stop.stop_requested())
            throw;
        throw ModelSetupError(
            ModelSetupFailure::of(std::current_exception(), ModelSetupFailure::Source::hub, /*stalled=*/true));
    }
}

// The download and load on Qt's shared pool, so this job can watch the files grow.
std::future<orvanta::AsrModels> RecognitionModelLoader::startAttempt(std::stop_token stop)
{
    // Shared because the pool keeps its job in a std::function, which must be copyable, and a
    // promise can only be moved.
    auto attempt = std::make_shared<std::promise<AsrModels>>();
    auto result = attempt->get_future();
    // The job uses this loader's operations, so the loader must outlive it;
    // attemptWithStallWatch() waits for the result. Exceptions go into the promise, to be thrown
    // again by result.get() on the worker.
    QThreadPool::globalInstance()->start([this, attempt, stop] {
        try {
            attempt->set_value(m_operations.downloadAndLoad(stop));
        } catch (...) {
            attempt->set_exception(std::current_exception());
        }
    });
    return result;
}

// The recogniser is made before the lock is taken, so the slow part holds up neither
// isModelsReady() nor transcribe(). If making it throws, the previous recogniser stays in place.
void RecognitionModelLoader::install(orvanta::AsrModels models)
{
    // A recogniser that fails to become ready is not kept: readiness means it can transcribe.
    auto recognizer = m_operations.makeRecognizer(std::move(models));
    std::lock_guard lock(m_mutex);
    m_recognizer = std::move(recognizer);
}

// Copies the pointer under the lock and transcribes without it. The copy keeps the recogniser
// alive if install() replaces it meanwhile, and a long transcription does not block the other
// users of the lock.
std::string RecognitionModelLoader::transcribe(std::span<const float> samples)
{
    std::shared_ptr<orvanta::AsrManager> recognizer;
    {
        std::lock_guard lock(m_mutex);
        recognizer = m_recognizer;
    }
    if (!recognizer)
        throw std::runtime_error("The speech recogniser is not ready");
    return recognizer->transcribe(samples, orvanta::AudioSource::system).text;
}

} // namespace tessivar
