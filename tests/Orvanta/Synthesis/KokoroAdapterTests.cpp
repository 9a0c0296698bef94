#include <gtest/gtest.h>

#include <numeric>

#include "Orvanta/Synthesis/TtsModels.h"
#include "Platform/Inference/ModelError.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::TtsModels;
using Variant = orvanta::ModelNames::TTS::Variant;
using platform::ArrayDataType;
using platform::MultiArray;

// Builds a full set of inputs padded with zeros up to the width. ids must not be longer than
// width; maskOnes is separate from their number, so a test can mask fewer or more than it passes.
platform::DictionaryFeatureProvider inputs(const std::vector<int>& ids, int width, int maskOnes, float style = 0)
{
    auto idArray = MultiArray::zeros(ArrayDataType::int32, { 1, width });
    auto mask = MultiArray::zeros(ArrayDataType::int32, { 1, width });
    for (size_t index = 0; index < ids.size(); ++index)
        idArray.setValue(static_cast<std::int64_t>(index), ids[index]);
    for (int index = 0; index < maskOnes; ++index)
        mask.setValue(index, 1);
    // Only the first of the 256 values carries the style; 0 gives an all-zero voice.
    auto voice = MultiArray::zeros(ArrayDataType::float32, { 1, 256 });
    voice.setValue(0, style);
    platform::DictionaryFeatureProvider provider;
    provider.set("input_ids", idArray);
    provider.set("attention_mask", mask);
    provider.set("ref_s", voice);
    provider.set("random_phases", MultiArray::zeros(ArrayDataType::float32, { 1, 9 }));
    return provider;
}

TEST(KokoroAdapterTest, DeclaresEachVariantsWidthOverTheSharedGraph)
{
    struct Case {
        Variant variant;
        int tokens;
    };
    for (const Case c : { Case { Variant::fiveSecond, 124 }, Case { Variant::fifteenSecond, 242 } }) {
        SCOPED_TRACE(c.tokens);
        const auto model = testing_support::loadStandInKokoro(c.variant);
        EXPECT_EQ(TtsModels::inferTokenLength(*model), c.tokens);
        EXPECT_EQ(TtsModels::refDim(*model), 256);
        EXPECT_EQ(model->modelDescription().input("attention_mask")->shape, (MultiArray::Shape { 1, c.tokens }));
    }
}

TEST(KokoroAdapterTest, SpeaksOnlyTheMaskedIdsAndReportsTheirLength)
{
    const auto model = testing_support::loadStandInKokoro(Variant::fifteenSecond);
    const testing_support::ToneReader reader;
    // Id 0 also stands at the start and the end of the text, so the padding can't be told by its
    // value. Only the 4 ones of the mask separate the spoken zeros from the 238 that follow.
    const auto output = model->prediction(inputs({ 0, 5, 7, 0 }, 242, 4));
    const auto audio = output.array("audio")->toFloats();
    // Throws if the length isn't a 64-bit integer, so the type of this output is checked too.
    const auto length = std::get<std::int64_t>(*output.featureValue("audio_length_samples"));
    EXPECT_EQ(length, static_cast<std::int64_t>(audio.size()));
    // Four tones and the stand-in's silent tail, none for the padding.
    EXPECT_EQ(audio.size(), 5 * reader.segment());
    EXPECT_EQ(reader.ids(audio), (std::vector<int> { 0, 5, 7, 0, -1 }));
}

TEST(KokoroAdapterTest, TheVoiceChangesTheSound)
{
    const auto model = testing_support::loadStandInKokoro(Variant::fiveSecond);
    const auto plain = model->prediction(inputs({ 0, 9, 0 }, 124, 3, 0)).array("audio")->toFloats();
    const auto voiced = model->prediction(inputs({ 0, 9, 0 }, 124, 3, 2)).array("audio")->toFloats();
    // Equal lengths first, so that the difference below lies in the sound itself and not in its
    // duration.
    ASSERT_EQ(plain.size(), voiced.size());
    EXPECT_NE(plain, voiced);
    EXPECT_EQ(testing_support::ToneReader().ids(voiced), (std::vector<int> { 0, 9, 0, -1 }));
}

TEST(KokoroAdapterTest, RefusesInputsItCannotSpeak)
{
    const auto model = testing_support::loadStandInKokoro(Variant::fiveSecond);
    // Each case breaks a single input and leaves the others valid. Here the ids are present, but
    // with an all-zero mask there is nothing to speak.
    auto noMask = inputs({ 0, 5, 0 }, 124, 0);
    EXPECT_THROW(model->prediction(noMask), platform::ModelError);
    auto wrongVoice = inputs({ 0, 5, 0 }, 124, 3);
    wrongVoice.set("ref_s", MultiArray::zeros(ArrayDataType::float32, { 1, 128 }));
    EXPECT_THROW(model->prediction(wrongVoice), platform::ModelError);
    // The shape is right and only the element type is wrong, as ids have to be int32.
    auto floatIds = inputs({ 0, 5, 0 }, 124, 3);
    floatIds.set("input_ids", MultiArray::zeros(ArrayDataType::float32, { 1, 124 }));
    EXPECT_THROW(model->prediction(floatIds), platform::ModelError);
}

TEST(KokoroAdapterTest, WarmUpRunsOnPlaceholderInputs)
{
    const auto model = testing_support::loadStandInKokoro(Variant::fiveSecond);
    EXPECT_NO_THROW(TtsModels::warmUpModel(*model, Variant::fiveSecond));
}

} // namespace
