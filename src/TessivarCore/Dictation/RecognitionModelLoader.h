// Puts the recognition models on the machine, loads them, and keeps the
// recogniser that transcribes every chunk of a dictation. The files are tested
// and loaded on a worker, never on the main thread, and loads never overlap: a
// caller that comes while one runs waits for that one.
//
// A download attempt is abandoned when it makes no progress for its time
// limit, not when it merely takes long: a slow line still gets its models.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
    // Downloads the models when they are missing, with retries, and loads them.
    QCoro::Task<void> setupOrvanta(ModelDownloadPolicy policy = ModelDownloadPolicy());

    // Transcribes one chunk with the current recogniser (called by the chunked
    // recording's worker). Throws when there is none or the recognition fails.
    std::string transcribe(std::span<const float> samples) override;

private:
    // The outcome of a job on the worker: nothing, or the reason it failed.
    using Outcome = std::optional<std::string>;

    QCoro::Task<void> runExclusively(std::function<Outcome()> job);
    Outcome loadFromDisk();
    Outcome downloadWithRetry(const ModelDownloadPolicy& policy);
    orvanta::AsrModels attemptWithStallWatch(const ModelDownloadPolicy& policy);
    void install(orvanta::AsrModels models);

    Operations m_operations;
    std::shared_ptr<const platform::Clock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<orvanta::AsrManager> m_recognizer;
    std::optional<QFuture<Outcome>> m_running;
    SerialWorker m_worker;
};

} // namespace tessivar
