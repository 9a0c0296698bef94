// The "kokoro" bundle: the Kokoro speech graph presented as the synthesis
// model the speech package calls. Takes "input_ids" and "attention_mask" i32
// [1, T] (T the bundle's "max_input_ids": 124 for the 5 s variant, 242 for
// the 15 s one), "ref_s" f32 [1, 256] (the voice) and "random_phases" f32
// [1, 9] (unused); gives "audio" f32 [1, samples] at 24 kHz and
// "audio_length_samples". The ids are cut to the attention mask, so padding
// is never spoken, and the graph runs at its own speed of 1.
//
// The graph: "input_ids" i64 [1, n + 2], "style" f32 [1, 256], "speed" f32
// [1] -> "waveform" f32. Keeps nothing between predictions, which may run at once.
#pragma once

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class KokoroAdapter final : public ModelAdapter {
public:
    static constexpr int defaultMaxInputIds = 242;
    // The graph's own limit: 510 phonemes and the two boundary ids.
    static constexpr int largestInputIds = 512;

    KokoroAdapter(std::shared_ptr<OnnxGraph> graph, int maxInputIds);
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;
    bool allowsConcurrentPredictions() const override { return true; }

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
    std::int64_t m_styleWidth;
};

} // namespace platform
