// The "parakeet-preprocessor" bundle: our own log-mel front end, no graph.
// Takes "audio_signal" f32 [1, N] and "audio_length" i32 [1]; gives "mel"
// f32 [1, 128, L] and "mel_length" i32 [1] with L = floor(audio_length / 160),
// reading only the first audio_length samples.
#pragma once

#include "Platform/Inference/ModelAdapter.h"
#include "Platform/Inference/ParakeetFeatureExtractor.h"

namespace platform {

class ParakeetPreprocessorAdapter final : public ModelAdapter {
public:
    ParakeetPreprocessorAdapter();
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

private:
    ModelDescription m_description;
    ParakeetFeatureExtractor m_extractor;
    std::vector<float> m_samples;
};

} // namespace platform
