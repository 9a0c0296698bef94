/*
 * Copies the valid samples into a dense buffer, has the extractor turn them into mel frames, and
 * delivers these with their count. No model is loaded, so make ignores its context and predict its
 * stop token. The buffer and the extractor are reused from call to call, so calls on one adapter
 * must not overlap.
 */
#include "Platform/Inference/ParakeetPreprocessorAdapter.h"

#include <algorithm>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ParakeetAdapterSupport.h"

namespace platform {

ParakeetPreprocessorAdapter::ParakeetPreprocessorAdapter()
{
    using Type = ArrayDataType;
    m_description.inputs = { { "audio_signal", Type::float32, { 1, -1 } }, { "audio_length", Type::int32, { 1 } } };
    m_description.outputs = { { "mel", Type::float32, { 1, ParakeetFeatureExtractor::melBands, -1 } },
        { "mel_length", Type::int32, { 1 } } };
}

std::unique_ptr<ModelAdapter> ParakeetPreprocessorAdapter::make(const AdapterContext&)
{
    return std::make_unique<ParakeetPreprocessorAdapter>();
}

DictionaryFeatureProvider ParakeetPreprocessorAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token)
{
    const auto signal = requireArray(input, "audio_signal", ArrayDataType::float32, 2);
    if (signal.shape()[0] != 1)
        throw ModelError(ModelError::Kind::missingFeature, "audio_signal must hold one channel of one batch");
    const auto available = signal.shape()[1];
    // Clamped so that the copy stays inside the signal: with 1000 samples, an audio_length of 2000
    // reads 1000 and gives 6 frames.
    const auto length = std::clamp<std::int64_t>(requireScalar(input, "audio_length"), 0, available);

    // Only the first audio_length samples are read; the rest is padding.
    m_samples.resize(static_cast<size_t>(length));
    const float* data = signal.pointer<float>();
    const auto stride = signal.strides()[1];
    for (std::int64_t index = 0; index < length; ++index)
        m_samples[static_cast<size_t>(index)] = data[index * stride];

    // Sizes mel to exactly what extract writes. Below 160 samples there are no frames, and the
    // result is an empty mel with mel_length 0.
    const auto frames = ParakeetFeatureExtractor::frameCount(length);
    auto mel = MultiArray::zeros(ArrayDataType::float32, { 1, ParakeetFeatureExtractor::melBands, frames });
    m_extractor.extract(m_samples, std::span<float>(mel.pointer<float>(), static_cast<size_t>(mel.count())));
    auto melLength = MultiArray::zeros(ArrayDataType::int32, { 1 });
    melLength.setValue(0, static_cast<double>(frames));

    DictionaryFeatureProvider result;
    result.set("mel", deliverOutput("mel", mel, options));
    result.set("mel_length", deliverOutput("mel_length", melLength, options));
    return result;
}

} // namespace platform
