// One chunk's prediction: the four inputs from the pool, the model of the
// chunk's variant, and the valid part of the predicted waveform.
#include <algorithm>
#include <chrono>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Platform/Base/Log.h"

namespace orvanta {
namespace {

using platform::ArrayDataType;
using platform::MultiArray;

// The four arrays rented for one prediction. They go back to the pool together, once, and must not
// be used afterwards.
struct ChunkInputs {
    MultiArray referenceVector;
    MultiArray inputIds;
    MultiArray attentionMask;
    MultiArray randomPhases;

    // The flag of each array repeats the one it was rented with in rentInputs, true for the random
    // phases alone; change the two places together.
    void recycle(MultiArrayPool& pool) const
    {
        pool.recycle(randomPhases, true);
        pool.recycle(attentionMask, false);
        pool.recycle(inputIds, false);
        pool.recycle(referenceVector, false);
    }
};

// Brings the ids to exactly targetTokens entries. With a target of 5, seven ids lose their last
// two and three ids gain two zeros. The chunk's text passes through privateText before it reaches
// a log message.
std::vector<std::int32_t> fittedIds(const std::vector<std::int32_t>& inputIds, int targetTokens, const TextChunk& chunk)
{
    const auto count = static_cast<int>(inputIds.size());
    const auto& logger = KokoroSynthesizer::logger();
    const std::string text = platform::privateText(chunk.text);
    std::vector<std::int32_t> fitted(inputIds.begin(), inputIds.begin() + std::min(count, targetTokens));
    if (count > targetTokens)
        logger.warning(fmt::format("input_ids length ({}) exceeds targetTokens={} for chunk '{}' \u2014 truncating",
            count, targetTokens, text));
    else if (count < targetTokens)
        logger.debug(fmt::format("input_ids length ({}) below targetTokens={} for chunk '{}' \u2014 padding with zeros",
            count, targetTokens, text));
    fitted.resize(static_cast<size_t>(targetTokens), 0);
    return fitted;
}

// Rents and fills the inputs of one chunk. The ids and the mask are both targetTokens wide, and
// the reference vector becomes a single row of its own length.
ChunkInputs rentInputs(MultiArrayPool& pool, const std::vector<std::int32_t>& inputIds, int targetTokens,
    const std::vector<float>& referenceVector, const TextChunk& chunk)
{
    const auto width = static_cast<std::int64_t>(referenceVector.size());
    MultiArray reference = pool.rent({ 1, width }, ArrayDataType::float32, false);
    std::copy(referenceVector.begin(), referenceVector.end(), reference.pointer<float>());
    const auto fitted = fittedIds(inputIds, targetTokens, chunk);
    MultiArray ids = pool.rent({ 1, targetTokens }, ArrayDataType::int32, false);
    MultiArray mask = pool.rent({ 1, targetTokens }, ArrayDataType::int32, false);
    MultiArray phases = pool.rent({ 1, 9 }, ArrayDataType::float32, true);
    std::copy(fitted.begin(), fitted.end(), ids.pointer<std::int32_t>());
    auto* maskValues = mask.pointer<std::int32_t>();
    // The mask marks real ids with 1 and padding with 0: three ids with a target of 5 give 1 1 1 0
    // 0. The count is capped because the ids may have been truncated.
    const auto ones = std::min<size_t>(inputIds.size(), static_cast<size_t>(targetTokens));
    // The whole mask is written first, so the result does not depend on what the rented array held
    // before.
    std::fill(maskValues, maskValues + targetTokens, 0);
    std::fill(maskValues, maskValues + ones, 1);
    MultiArrayPool::zero(phases);
    return { reference, ids, mask, phases };
}

// Reads the length the model states for its waveform, which may come as an array, an integer or a
// double. 0 stands for "not stated", and validSamples then keeps the whole array.
std::int64_t validLength(const platform::FeatureProvider& output)
{
    const auto value = output.featureValue("audio_length_samples");
    if (!value)
        return 0;
    if (const auto* array = std::get_if<MultiArray>(&*value))
        return array->count() > 0 ? static_cast<std::int64_t>(array->value(0)) : 0;
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return *integer;
    if (const auto* number = std::get_if<double>(&*value)) {
        // A length that is not a finite, representable count means "not stated".
        if (std::isfinite(*number) && *number > 0 && *number < 9.0e18)
            return static_cast<std::int64_t>(*number);
    }
    return 0;
}

// Copies the usable part of the waveform into a vector of its own. A stated length can shorten the
// array but not extend it: 1000 stated for 1200 samples keeps 1000, while 1500 keeps 1200.
std::vector<float> validSamples(const MultiArray& audio, std::int64_t statedLength, ModelNames::TTS::Variant variant)
{
    std::int64_t count = audio.count();
    if (statedLength > 0)
        count = std::min(count, statedLength);
    // The five-second variant loses a fixed number of samples at its end, but only below the
    // threshold length. The lower bound ensures that something is left after the cut.
    if (variant == ModelNames::TTS::Variant::fiveSecond && count > TtsConstants::shortVariantGuardSamples
        && count < TtsConstants::shortVariantGuardThresholdSamples)
        count -= TtsConstants::shortVariantGuardSamples;
    std::vector<float> samples(static_cast<size_t>(count));
    // A block copy is right only for float32 values lying side by side; other types or strides are
    // read one element at a time.
    if (audio.dataType() == ArrayDataType::float32 && audio.isContiguous()) {
        std::memcpy(samples.data(), audio.data(), samples.size() * sizeof(float));
    } else {
        for (std::int64_t index = 0; index < count; ++index)
            samples[static_cast<size_t>(index)] = static_cast<float>(audio.value(index));
    }
    return samples;
}

// Only reports. A constant signal, such as pure silence, is logged as a warning and still returned
// to the caller.
void logRange(const std::vector<float>& samples)
{
    if (samples.empty())
        return;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    if (*high - *low != 0)
        KokoroSynthesizer::logger().info(fmt::format("Audio range: [{:.4f}, {:.4f}]", *low, *high));
    else
        KokoroSynthesizer::logger().warning(fmt::format("Prediction produced constant signal (min=max={}).", *low));
}

std::string quotedNames(const std::vector<std::string>& names)
{
    std::vector<std::string> quoted;
    quoted.reserve(names.size());
    for (const auto& name : names)
        quoted.push_back("\"" + name + "\"");
    return fmt::format("[{}]", fmt::join(quoted, ", "));
}

} // namespace

// Puts a 0 before and after the phoneme ids. A phoneme without an id is logged and left out, so
// three phonemes of which one is unknown give four ids, and an empty list still gives two.
std::vector<std::int32_t> KokoroSynthesizer::phonemesToInputIds(
    const std::vector<std::string>& phonemes, const Vocabulary& vocabulary)
{
    std::vector<std::int32_t> ids;
    ids.reserve(phonemes.size() + 2);
    ids.push_back(0);
    for (const auto& token : phonemes) {
        auto found = vocabulary.find(token);
        if (found == vocabulary.end())
            logger().error("Missing phoneme in vocab: '" + token + "'");
        else
            ids.push_back(found->second);
    }
    ids.push_back(0);
    return ids;
}

std::vector<std::int32_t> KokoroSynthesizer::phonemesToInputIds(const std::vector<std::string>& phonemes)
{
    return phonemesToInputIds(phonemes, *KokoroVocabulary::shared().getVocabulary());
}

// Runs one chunk through its model and returns the samples with the prediction time in seconds.
// The order is rent, predict, take the audio, recycle and then check, so the rented arrays are
// back in the pool before a missing output is reported.
std::pair<std::vector<float>, double> KokoroSynthesizer::synthesizeChunk(const TextChunk& chunk,
    const std::vector<std::int32_t>& inputIds, Variant variant, int targetTokens,
    const std::vector<float>& referenceVector, const std::stop_token& stop)
{
    if (inputIds.empty())
        throw TTSError::processingFailed(
            fmt::format("No input IDs generated for chunk: {}", fmt::join(chunk.words, " ")));
    // The model is fetched before anything is rented, so a failure here leaves no arrays to give
    // back.
    const TtsModels::Model kokoro = model(variant, stop);
    MultiArrayPool& pool = multiArrayPool();
    const ChunkInputs inputs = rentInputs(pool, inputIds, targetTokens, referenceVector, chunk);
    platform::DictionaryFeatureProvider provider;
    provider.set("input_ids", inputs.inputIds);
    provider.set("attention_mask", inputs.attentionMask);
    provider.set("ref_s", inputs.referenceVector);
    provider.set("random_phases", inputs.randomPhases);

    const auto start = std::chrono::steady_clock::now();
    platform::DictionaryFeatureProvider output;
    // Whatever the prediction throws, the inputs are returned to the pool and the same exception
    // goes on to the caller.
    try {
        output = kokoro->prediction(provider, {}, stop);
    } catch (...) {
        inputs.recycle(pool);
        throw;
    }
    // Measures the prediction call alone, without fetching the model or filling the inputs.
    const double predictionTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto audio = output.array("audio");
    inputs.recycle(pool);
    if (!audio || audio->count() == 0)
        throw TTSError::processingFailed(
            "Failed to extract 'audio' output. Features: " + quotedNames(output.featureNames()));
    auto samples = validSamples(*audio, validLength(output), variant);
    logRange(samples);
    return { std::move(samples), predictionTime };
}

} // namespace orvanta
