// Puts the recognition models on the machine, loads them, and keeps the
// recogniser that transcribes every chunk of a dictation. The models come
// from the hub, or from a folder on this machine that holds the published
// files (one the user chooses, or TESSIVAR_MODELS_DIR), checked as a download
// is. The files are tested and loaded on a worker, never on the main thread,
// and loads never overlap: a caller that comes while one runs waits for that
// one. A failure is told as a ModelSetupError, which says what went wrong in
// words and keeps the detail.
//
// A download attempt is abandoned when it makes no progress for its time
// limit, not when it merely takes long: a slow line still gets its models.
// Attempts are repeated with pauses, except after a file that arrived damaged
// twice: fetching it a third time would only cost the user more.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif
#include <QFuture>

#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Platform/Base/Clock.h"
#include "TessivarCore/Dictation/ChunkTranscriber.h"
#include "TessivarCore/Dictation/ModelSetupFailure.h"
#include "TessivarCore/SerialWorker.h"

namespace tessivar {

// How the model download is retried: attempts in all, the first pause between
// them (doubling after each), and how long an attempt may make no progress.
struct ModelDownloadPolicy {
    int maxRetries = 3;
    std::chrono::duration<double> baseDelay { 2.0 };
    std::chrono::duration<double> stallTimeout { 120.0 };
};

class RecognitionModelLoader final : public ChunkTranscriber {
public:
    // What the loader does with the speech package; tests replace it.
    struct Operations {
        std::function<bool()> modelsExist;
        // Loads the models from the local folder without any network access.
        std::function<orvanta::AsrModels(std::stop_token)> loadLocal;
        // Downloads what is missing, then loads.
        std::function<orvanta::AsrModels(std::stop_token)> downloadAndLoad;
        // Bytes on disk of the models being downloaded, staging files included.
        std::function<std::uint64_t()> bytesOnDisk;
        // Makes a recogniser ready with the models; throws when it cannot.
        std::function<std::shared_ptr<orvanta::AsrManager>(orvanta::AsrModels)> makeRecognizer;
        // Checks and copies the published files of a folder into the local
        // folder, without any network access, then loads.
        std::function<orvanta::AsrModels(std::filesystem::path, std::stop_token)> installFromFolder;
        // The folder that the set-up takes the models from instead of the hub; none for the hub.
        std::function<std::optional<std::filesystem::path>()> namedFolder
            = [] { return std::optional<std::filesystem::path>(); };

        static Operations real();
    };

    explicit RecognitionModelLoader(Operations operations = Operations::real(),
        std::shared_ptr<const platform::Clock> clock = platform::Clock::system());
    ~RecognitionModelLoader() override;

    // True once a recogniser is ready with loaded models.
    bool isModelsReady() const;
    // True when the model files are in the local folder. Touches only the disk.
    bool areModelsCached() const;

    // Throws std::runtime_error with the reason when the models are not in the
    // local folder or do not load. Never touches the network.
    QCoro::Task<void> loadModelsIfAvailable();
    // Downloads the models when they are missing, with retries, and loads
    // them; from the named folder instead, when there is one. Throws
    // ModelSetupError.
    QCoro::Task<void> setupOrvanta(ModelDownloadPolicy policy = ModelDownloadPolicy());
    // Takes the models from a folder that holds the published files, once a
    // load that runs has ended without them. Throws ModelSetupError.
    QCoro::Task<void> installFromFolder(std::filesystem::path folder);

    // Transcribes one chunk with the current recogniser (called by the chunked
    // recording's worker). Throws when there is none or the recognition fails.
    std::string transcribe(std::span<const float> samples) override;

private:
    // The outcome of a job on the worker: nothing, or why it failed.
    using Outcome = std::optional<ModelSetupFailure>;

    QCoro::Task<void> runExclusively(std::function<Outcome()> job);
    Outcome loadFromDisk();
    Outcome setUp(const ModelDownloadPolicy& policy);
    Outcome downloadWithRetry(const ModelDownloadPolicy& policy);
    Outcome copyFromFolder(const std::filesystem::path& folder);
    orvanta::AsrModels attemptWithStallWatch(const ModelDownloadPolicy& policy);
    std::future<orvanta::AsrModels> startAttempt(std::stop_token stop);
    void install(orvanta::AsrModels models);

    Operations m_operations;
    std::shared_ptr<const platform::Clock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<orvanta::AsrManager> m_recognizer;
    std::optional<QFuture<Outcome>> m_running;
    SerialWorker m_worker;
};

} // namespace tessivar
