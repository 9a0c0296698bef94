// The dictation engine's one face towards the rest of the application. It owns
// the recogniser (capture, chunked transcription, the recognition models),
// republishes its recording flag, live transcript and input level, keeps the
// models-ready flag and the last user-facing error, pre-loads the models (the
// local folder first, then the download), starts and stops recordings with
// their feedback sounds, and hands each finished transcription to the delivery
// pipeline. Main thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Base/Clock.h"
#include "Platform/Desktop/Microphone.h"
#include "TessivarCore/Dictation/ChunkTranscriber.h"
#include "TessivarCore/Dictation/DictationEngine.h"
#include "TessivarCore/Dictation/ModelSetupFailure.h"
#include "TessivarCore/Dictation/OrvantaSpeechRecognition.h"
#include "TessivarCore/Dictation/RecognitionModelLoader.h"
#include "TessivarCore/Dictation/SampleConverter.h"
#include "TessivarCore/History/MetricsLogger.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/EngineStatus.h"
#include "TessivarCore/State/SpeechEngineType.h"

#include <QCoroTask>
#endif

#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class ChunkedRecordingManager;

class EngineCoordinatorViewModel final : public DictationEngine, public EngineStatus {
public:
    // What the coordinator and its recogniser use of the application.
    struct Services {
        std::weak_ptr<AppState> appState; // read for the sound feedback and silence settings
        SoundManager& sounds;
        NotificationManager& notifications;
        Clock& clock;
    };

    // What the recogniser is made of. The chunks go to the transcriber, which is
    // the model loader's recogniser unless another is given.
    struct RecognizerParts {
        std::shared_ptr<platform::Microphone> microphone;
        SampleConverterFactory makeConverter;
        std::shared_ptr<RecognitionModelLoader> models;
        std::shared_ptr<ChunkTranscriber> transcriber;
        MetricsLogger* metrics = nullptr; // none: the recordings' figures are not kept
        std::shared_ptr<const platform::Clock> chunkClock = platform::Clock::system();

        // The product's parts: the default input source, the resampler, the
        // published models and the metrics log beside the history.
        static RecognizerParts real();
    };

    using TranscriptionHandler = std::function<void(const std::string& text, double durationSeconds)>;
    using Callback = std::function<QCoro::Task<void>()>;

    // Without parts there is no recogniser: starts and pre-loads then fail with their error texts.
    EngineCoordinatorViewModel(Services services, std::optional<RecognizerParts> parts);
    ~EngineCoordinatorViewModel() override;
    EngineCoordinatorViewModel(const EngineCoordinatorViewModel&) = delete;
    EngineCoordinatorViewModel& operator=(const EngineCoordinatorViewModel&) = delete;

    // isRecording (from DictationEngine) follows the recogniser as well;
    // engineError, isModelsReady and downloadProgress come from EngineStatus.
    Published<std::string> currentTranscript;
    Published<float> audioLevel { 0 };
    // Why the last set-up of the models failed, in words; none after a success or while one runs.
    Published<std::optional<ModelSetupFailure>> modelFailure;

    // The delivery pipeline; called on the main thread, a turn after the recogniser finished.
    TranscriptionHandler onTranscriptionComplete;

    // Whether the model files are in the local folder. Loads and publishes nothing.
    bool isModelDownloaded() const;
    // The local folder first, then the download; the outcome is published in
    // isModelsReady and engineError. A call while a pre-load runs waits for
    // that one and shares its outcome. Never throws.
    QCoro::Task<void> preInitializeAllModels();
    // Takes the models from a folder that holds the published files; the
    // outcome is published as a pre-load's is. Never throws.
    QCoro::Task<void> installModelsFrom(std::filesystem::path folder);
    // Throws EngineCoordinatorError, or the recogniser's own error unchanged.
    QCoro::Task<void> startRecording() override;
    QCoro::Task<void> stopRecording() override;
    // Stops the recording that runs, if any, and returns once every stopped
    // recording has been transcribed and its text handed to onTranscriptionComplete.
    QCoro::Task<void> finishRecordings();
    void setCallbacks(Callback onStartRecording, Callback onStopRecording);
    QCoro::Task<void> switchEngine(SpeechEngineType engine);

    // The recogniser, for the views that show it; none without parts.
    OrvantaSpeechRecognition* orvantaSpeechRecognition() const { return m_recognition.get(); }

private:
    void setupSubscriptions();
    void relayCompletion(const std::string& text, double durationSeconds);
    bool soundFeedbackEnabled() const;
    QCoro::Task<void> loadOrDownload();
    QCoro::Task<bool> loadFromCache();
    QCoro::Task<bool> download();
    // Publishes the end of a set-up: ready, or the failure with its words.
    void publishSetupOutcome(std::exception_ptr failure, std::string_view errorPrefix);
    QCoro::Task<void> announceModelsReady();

    Services m_services;
    std::shared_ptr<RecognitionModelLoader> m_models;
    std::shared_ptr<ChunkedRecordingManager> m_chunks;
    std::unique_ptr<OrvantaSpeechRecognition> m_recognition;
    std::vector<Subscription> m_relays;
    Callback m_recordingCallback;
    Callback m_stopCallback;
    // While a pre-load runs: the callers waiting for it.
    std::shared_ptr<std::vector<std::coroutine_handle<>>> m_preloadWaiters;
    // Tasks and queued calls hold it weakly and do nothing once the coordinator is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
