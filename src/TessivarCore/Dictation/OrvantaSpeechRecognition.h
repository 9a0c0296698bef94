// One recording at a time: opens the microphone, turns its audio into 16 kHz mono
// samples, publishes the recording flag and the input level, stops after a period
// of silence, feeds the samples to the recording sink and, when the recording
// ends, hands its text to the completion callback at most once. If the microphone
// or the sound server goes away, the recording stops and what was heard is
// delivered. Main thread only; the conversion runs on the audio thread.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/Microphone.h"
#include "TessivarCore/Dictation/OrvantaTapProxy.h"
#include "TessivarCore/Dictation/RecordingSink.h"
#include "TessivarCore/Dictation/SampleConverter.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"

#include <QCoroTask>
#endif

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class OrvantaSpeechRecognition : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<platform::Microphone> microphone;
        SampleConverterFactory makeConverter;
        std::shared_ptr<RecordingSink> sink;
        // The silence timeout setting in seconds; none once the application state is gone.
        std::function<std::optional<double>()> silenceTimeoutSeconds;
        // Makes sure a recogniser exists; false when there is none even afterwards.
        std::function<QCoro::Task<bool>()> setupRecognizer;
        std::function<void(std::string title, std::string body, std::string identifier)> sendNotification;
        Clock* clock = nullptr;
    };

    explicit OrvantaSpeechRecognition(Dependencies dependencies);
    ~OrvantaSpeechRecognition() override;

    Published<bool> isRecording { false };
    Published<std::string> transcription;
    Published<float> audioLevel { 0 };
    std::function<void(const std::string& text, double durationSeconds)> onTranscriptionComplete;

    // Throws OrvantaError, or the microphone's DesktopError as microphoneSetupFailed.
    QCoro::Task<void> startRecording();
    void stopRecording();
    void cleanup();
    // Whether a stopped recording is still being drained or transcribed.
    bool hasUnfinishedRecordings() const { return m_unfinished > 0; }

    // The level meter's value for one block: -60 dB to 0 dB mapped onto 0 to 1.
    static float levelOf(double rms);
    static double rootMeanSquare(const std::vector<float>& samples);

signals:
    void recordingHandedOver();
    // The last stopped recording has been transcribed, and its text, if any, handed on.
    void recordingsFinished();

private:
    struct Recording {
        uint64_t generation = 0;
        std::shared_ptr<OrvantaTapProxy> proxy;
        std::shared_ptr<std::atomic<bool>> hasCalledCompletion;
    };

    void openMicrophone();
    void processAudioBuffer(std::vector<float> samples);
    void startAudioLevelMonitoring();
    void startSilenceDetectionTimer();
    void resetSilenceDetectionTimer();
    void armSilenceTimer(double timeout, bool heardSpeech);
    QCoro::Task<void> windDown(Recording recording);
    void cleanupAudioEngine(const Recording& recording);
    QCoro::Task<void> finalizeChunkedTranscription(Recording recording);
    void microphoneEnded(uint64_t generation, const std::string& reason);

    Dependencies m_dependencies;
    Clock& m_clock;
    Recording m_recording;
    uint64_t m_generation = 0;
    int m_windDowns = 0;
    int m_unfinished = 0; // stopped recordings not yet transcribed
    Clock::Timer m_audioLevelTimer;
    Clock::Timer m_silenceDetectionTimer;
};

} // namespace tessivar
