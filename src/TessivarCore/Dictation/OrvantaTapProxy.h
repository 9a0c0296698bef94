// Receives the microphone's blocks on the audio thread and turns them into the
// recording's 16 kHz mono samples: the channels are mixed down, the converter is
// fed every block once and in order, and its output, including what it still held
// at the end, is handed on. Only the audio thread touches it while recording;
// finish() runs once the microphone has stopped.
#pragma once

#include "Platform/Desktop/Microphone.h"
#include "TessivarCore/Dictation/SampleConverter.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tessivar {

class OrvantaTapProxy {
public:
    static constexpr int outputSampleRate = 16000;
    using SamplesHandler = std::function<void(std::vector<float> samples)>;

    // Throws std::runtime_error when the factory cannot make a converter for the format.
    OrvantaTapProxy(
        platform::MicrophoneFormat inputFormat, const SampleConverterFactory& makeConverter, SamplesHandler onSamples);

    void handleTap(std::span<const float> interleaved);
    // Hands on the converter's tail; later blocks are ignored.
    void finish();

    int tapCount() const { return m_tapCount; }

private:
    std::vector<float> mixDown(std::span<const float> interleaved) const;
    void logTap(size_t frames, const std::vector<float>& samples) const;

    platform::MicrophoneFormat m_inputFormat;
    std::unique_ptr<SampleConverter> m_converter;
    SamplesHandler m_onSamples;
    int m_tapCount = 0;
    bool m_finished = false;
};

} // namespace tessivar
