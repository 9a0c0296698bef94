// Whole transcriptions through the real front end, adapters and ONNX Runtime,
// with the listening stand-in networks of both published signatures.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Orvanta/Recognition/PerformanceMonitor.h"
#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/OnnxGraph.h"

namespace orvanta {
namespace {

// Draws sentences as indices into a small word table, renders them as tones over noise,
// transcribes the samples and compares the text with the same indices spelled out. The table in
// words.json ties both ends together: spoken() takes the frequencies from it and textOf() the
// spellings. The parameterised tests run once for each signature, on a manager that SetUp() has
// initialised; the plain tests at the end build what they need themselves. The noise, pauses and
// sentences come from fixed seeds, so a repeated call within a run gives the same input.
const std::filesystem::path networks = TESSIVAR_STAND_IN_NETWORKS;

// The frequency is in hertz: spoken() puts it into a sine sampled at 16 kHz.
struct Word {
    std::string word;
    double frequency;
};

// Reads the table anew on each call. The order of the entries matters, because a sentence is a
// list of positions in this table.
std::vector<Word> words()
{
    std::ifstream file(networks / "words.json");
    const auto document = nlohmann::json::parse(file);
    std::vector<Word> result;
    for (const auto& entry : document)
        result.push_back({ entry["word"], entry["frequency"] });
    return result;
}

// The sentence as the stand-in hears it: 0.3 s tones with 0.2 s pauses over
// faint noise; with a seed, pauses of 50 to 450 ms drawn from it.
std::vector<float> spoken(const std::vector<size_t>& sentence, std::optional<unsigned> unevenPauses = std::nullopt)
{
    const auto table = words();
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    // The pauses have a generator of their own, so the noise sequence stays the same whatever seed
    // is passed. Without a seed nothing is drawn from it.
    std::mt19937 pauses(unevenPauses.value_or(0));
    std::uniform_int_distribution<size_t> pause(800, 7200);
    // Half a second of quiet opens the recording and another closes it. With even pauses a word
    // takes 4800 + 3200 = 8000 samples, so n words give (n + 2) * 8000 samples: 3 words are 40000
    // samples, or 2.5 s.
    std::vector<float> samples(8000, 0.0f);
    for (auto index : sentence) {
        // 10 ms ramps at both ends: an abrupt edge is a click, heard in every band.
        for (int n = 0; n < 4800; ++n) {
            // The factor rises from 0 at n = 0 through 0.5 at n = 80 to 1 at n = 160, and falls
            // back to 0 at n = 4799.
            const double ramp = std::min({ 1.0, n / 160.0, (4799 - n) / 160.0 });
            samples.push_back(
                static_cast<float>(ramp * 0.3 * std::sin(2 * std::numbers::pi * table[index].frequency * n / 16000.0)));
        }
        samples.insert(samples.end(), unevenPauses ? pause(pauses) : 3200, 0.0f);
    }
    samples.insert(samples.end(), 8000, 0.0f);
    // The noise goes on last, over tones and pauses alike, so the pauses are not digital silence.
    for (auto& sample : samples)
        sample += noise(generator);
    return samples;
}

// The expected transcript: the words joined by single spaces, without one at either end. An empty
// sentence gives an empty text.
std::string textOf(const std::vector<size_t>& sentence)
{
    const auto table = words();
    std::string text;
    for (auto index : sentence)
        text += (text.empty() ? "" : " ") + table[index].word;
    return text;
}

// A sentence without a word said twice in a row.
std::vector<size_t> sentence(size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<size_t> pick(0, words().size() - 1);
    std::vector<size_t> result;
    // A pick equal to the word before it is thrown away and drawn again, so the table must hold at
    // least two different entries for a sentence of two words or more to be finished. The same
    // seed and length give the same sentence.
    while (result.size() < length) {
        const auto next = pick(generator);
        if (result.empty() || result.back() != next)
            result.push_back(next);
    }
    return result;
}

class StandInRecognition : public ::testing::TestWithParam<AsrModelVersion> {
protected:
    // GoogleTest builds a new fixture for each test, so the networks are loaded again each time
    // and no test sees the manager another one used.
    void SetUp() override { manager.initialize(load()); }

    AsrModels load() const
    {
        // The version appears both as a folder and within the model's name, as in
        // v3/parakeet-tdt-0.6b-v3-coreml. It must agree with the parameter passed to load() below.
        const auto version = GetParam() == AsrModelVersion::v2 ? "v2" : "v3";
        const auto folder = networks / version / ("parakeet-tdt-0.6b-" + std::string(version) + "-coreml");
        return AsrModels::load(folder, std::nullopt, GetParam());
    }

    AsrManager manager;
};

TEST_P(StandInRecognition, HearsEveryWordOfAShortSentence)
{
    const auto words = sentence(9, 3);
    const auto result = manager.transcribe(spoken(words));
    EXPECT_EQ(result.text, textOf(words));
    ASSERT_TRUE(result.tokenTimings.has_value());
    EXPECT_EQ(result.tokenTimings->size(), words.size());
    // The overall confidence is the mean over the tokens, but no lower than 0.1. Three tokens of
    // 0.9, 0.6 and 0.6 would give 0.7.
    float sum = 0;
    for (const auto& timing : *result.tokenTimings)
        sum += timing.confidence;
    EXPECT_FLOAT_EQ(result.confidence, std::max(0.1f, sum / static_cast<float>(words.size())));
}

TEST_P(StandInRecognition, ReadsAStereoFileOfAnotherRate)
{
    std::ifstream text(networks / "tones-44k-stereo.txt");
    std::stringstream expected;
    // The whole file is compared, line ends included, so a newline at the end of the text file
    // would have to be in the transcript too.
    expected << text.rdbuf();
    EXPECT_EQ(manager.transcribe(networks / "tones-44k-stereo.wav").text, expected.str());
}

TEST_P(StandInRecognition, TranscribesFiveMinutesWithoutLosingOrDoublingAWord)
{
    // 600 words make 602 * 8000 = 4816000 samples, which is 301 s and just over the five minutes
    // asserted below.
    const auto words = sentence(600, 5);
    const auto samples = spoken(words);
    ASSERT_GT(samples.size(), 300u * 16000u);
    const auto result = manager.transcribe(samples);
    EXPECT_EQ(result.text, textOf(words));
    ASSERT_TRUE(result.tokenTimings.has_value());
    // Equal start times are allowed; only a step back in time fails, as tokens joined in the wrong
    // order would cause.
    for (size_t index = 1; index < result.tokenTimings->size(); ++index)
        EXPECT_LE((*result.tokenTimings)[index - 1].startTime, (*result.tokenTimings)[index].startTime);
    EXPECT_DOUBLE_EQ(result.duration, static_cast<double>(samples.size()) / 16000.0);
}

// Each whole second of lead moves every window seam a second further into
// the sentence; with uneven pauses the seams fall on every part of a word.
TEST_P(StandInRecognition, WhatComesBeforeALongSentenceChangesNoneOfItsWords)
{
    const auto words = sentence(110, 13);
    const auto speech = spoken(words, 17);
    // Uneven pauses make the length depend on the seed: 110 words average about 61 s, but the
    // shortest pauses would give only 39.5 s. The check keeps a changed seed from quietly
    // shortening the test.
    ASSERT_GT(speech.size(), 50u * 16000u);
    for (std::size_t seconds = 0; seconds <= 14; ++seconds) {
        SCOPED_TRACE(std::to_string(seconds) + " s of silence first");
        auto recording = std::vector<float>(seconds * 16000, 0.0f);
        recording.insert(recording.end(), speech.begin(), speech.end());
        EXPECT_EQ(manager.transcribe(recording).text, textOf(words));
    }
    // These leads grow by half a second a word, from 1.5 s for one word to 8 s for fourteen, so
    // they also place seams between the whole seconds tried above.
    for (std::size_t count = 1; count <= 14; ++count) {
        SCOPED_TRACE(std::to_string(count) + " other words first");
        // The stand-in hears a word said twice in a row once, pause or not.
        auto other = sentence(count, 100 + static_cast<unsigned>(count));
        // sentence() rules out repeats only within one sentence. The last word of the lead and the
        // first of the speech meet at the join, so the lead is drawn again with new seeds until
        // they differ.
        for (unsigned seed = 200; other.back() == words.front(); ++seed)
            other = sentence(count, seed);
        auto recording = spoken(other);
        recording.insert(recording.end(), speech.begin(), speech.end());
        EXPECT_EQ(manager.transcribe(recording).text, textOf(other) + " " + textOf(words));
    }
}

TEST_P(StandInRecognition, GivesAResultOrAClearErrorForBadAudio)
{
    auto damaged = spoken({ 0, 1, 2 });
    // In this layout the second word fills samples 16000 to 20799. The NaN falls inside its tone
    // and both infinities in the pause after it, and all three words must still be heard.
    damaged[20000] = std::numeric_limits<float>::quiet_NaN();
    damaged[21000] = std::numeric_limits<float>::infinity();
    damaged[22000] = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(manager.transcribe(damaged).text, textOf({ 0, 1, 2 }));

    // Silence that is long enough is no error: it gives an empty text and the lowest confidence,
    // 0.1.
    const auto silence = manager.transcribe(std::vector<float>(48000, 0.0f));
    EXPECT_EQ(silence.text, "");
    EXPECT_FLOAT_EQ(silence.confidence, 0.1f);

    // One sample short of a second at 16 kHz is refused. The catch is written out because the kind
    // of the error is checked as well as its type.
    try {
        manager.transcribe(std::vector<float>(15999, 0.1f));
        ADD_FAILURE() << "too short audio was accepted";
    } catch (const ASRError& error) {
        EXPECT_EQ(error.kind(), ASRError::Kind::invalidAudioData);
    }
    // A streamed window of a few samples is decoded too, to nothing.
    EXPECT_TRUE(
        manager.transcribeStreamingChunk(std::vector<float>(100, 0.2f), AudioSource::system, {}).tokens.empty());
}

TEST_P(StandInRecognition, StartsEveryTranscriptionFromACleanState)
{
    const auto words = sentence(6, 9);
    const auto expected = textOf(words);
    // The stop is requested before the call, so the transcription must end in an exception. The
    // two calls after it use the same manager and must give the full text, with nothing left over
    // from the abandoned one.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(manager.transcribe(spoken(words), AudioSource::system, stop.get_token()), platform::ModelError);
    EXPECT_EQ(manager.transcribe(spoken(words)).text, expected);
    EXPECT_EQ(manager.transcribe(spoken(words), AudioSource::microphone).text, expected);
}

TEST_P(StandInRecognition, TranscribesUnderAMonitorAsWithoutOne)
{
    const auto words = sentence(5, 21);
    const auto samples = spoken(words);
    PerformanceMonitor monitor;
    const auto [timed, record] = manager.transcribeWithMetrics(samples, &monitor);
    EXPECT_EQ(timed.text, textOf(words));
    ASSERT_TRUE(record.has_value());
    // The factor is seconds of audio per second of processing. Five words last 3.5 s, so a
    // processing time of 0.5 s would give 7.
    EXPECT_FLOAT_EQ(
        record->rtfx, static_cast<float>(samples.size()) / 16000.0f / static_cast<float>(record->totalProcessingTime));
    EXPECT_EQ(monitor.getAggregatedMetrics()->sampleCount, 1);

    // Without a monitor there is no record, yet the text must be the same.
    const auto [untimed, none] = manager.transcribeWithMetrics(samples, nullptr);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(untimed.text, manager.transcribe(samples, AudioSource::microphone).text);
    // A transcription that throws adds nothing to the monitor, so the count below is still 1.
    EXPECT_THROW(manager.transcribeWithMetrics(std::vector<float>(15999), &monitor), ASRError);
    EXPECT_EQ(monitor.getAggregatedMetrics()->sampleCount, 1);
}

TEST_P(StandInRecognition, CleanupLetsGoOfEveryModel)
{
    AsrManager recognizer;
    // Weak pointers watch the models without keeping them alive. They are taken before the move,
    // and the inner block ends the test's own hold, so after it only the recogniser's side can
    // keep a model from expiring.
    std::vector<std::weak_ptr<platform::CompiledModel>> held;
    {
        auto models = load();
        held = { models.preprocessor, models.encoder, models.decoder, models.joint };
        recognizer.initialize(std::move(models));
    }
    // Transcribing first makes sure the models have been in use before the cleanup has to release
    // them.
    EXPECT_EQ(recognizer.transcribe(spoken(sentence(3, 5))).text, textOf(sentence(3, 5)));
    recognizer.cleanup();
    for (const auto& model : held)
        EXPECT_TRUE(model.expired()) << "a model is still held after the cleanup";
    EXPECT_FALSE(recognizer.isAvailable());
    EXPECT_TRUE(recognizer.vocabulary().empty());
    EXPECT_THROW(recognizer.transcribe(spoken(sentence(3, 5))), ASRError);
}

// The lambda names the instances, which gives Signatures/StandInRecognition.<test>/v3 and /v2.
// GoogleTest requires these names to be unique, so a further version needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Signatures, StandInRecognition, ::testing::Values(AsrModelVersion::v3, AsrModelVersion::v2),
    [](const auto& instance) { return instance.param == AsrModelVersion::v3 ? "v3" : "v2"; });

// The stand-in's step gives the label one-hot, h_in + 1 and c_in * 2.
TEST(StandInRecognition, KeepsTheStepFromZeroedStatesAndRunsEveryOther)
{
    const auto folder = networks / "v3" / "parakeet-tdt-0.6b-v3-coreml";
    const auto models = AsrModels::load(folder, std::nullopt, AsrModelVersion::v3);
    // Sums the runs of every graph whose file is called decoder.onnx, whatever its folder. Earlier
    // tests in the same process may have added to it, so only differences from a starting count
    // are compared.
    const auto runs = [] {
        std::int64_t total = 0;
        for (const auto& [file, statistics] : platform::OnnxGraph::allStatistics())
            total += file.filename() == "decoder.onnx" ? statistics.runs : 0;
        return total;
    };
    // Runs one decoder step directly, without a manager. Only the label and a single element of
    // h_in vary; c_in stays zero. Element 7 is the one read back from h_out.
    const auto step = [&](int label, float state) {
        auto target = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1, 1 });
        target.setValue(0, label);
        auto length = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
        length.setValue(0, 1);
        auto hidden = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 2, 1, 640 });
        auto cell = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 2, 1, 640 });
        hidden.setValue(7, state);
        platform::DictionaryFeatureProvider input(
            { { "targets", target }, { "target_length", length }, { "h_in", hidden }, { "c_in", cell } });
        return models.decoder->prediction(input, {}, {});
    };
    const auto before = runs();
    // Only the first of the three equal steps may run the network. Each pass overwrites its arrays
    // with 9, so a later pass that shared them would read 9 instead of 1.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto result = step(5, 0.0f);
        EXPECT_EQ(result.array("decoder")->value(5), 1.0) << attempt;
        EXPECT_EQ(result.array("decoder")->value(4), 0.0) << attempt;
        EXPECT_EQ(result.array("h_out")->value(7), 1.0) << attempt;
        // What the caller does with its result never reaches the kept one.
        result.array("decoder")->setValue(5, 9.0);
        result.array("h_out")->setValue(7, 9.0);
    }
    EXPECT_EQ(runs() - before, 1);
    // Another label from zero states, and the first label from a state that is not zero, must each
    // run: 1 + 1 + 1 = 3. The result 0.5 + 1 = 1.5 also shows that the kept step, which holds 1,
    // was not returned for the second.
    EXPECT_EQ(step(6, 0.0f).array("decoder")->value(6), 1.0);
    EXPECT_EQ(step(5, 0.5f).array("h_out")->value(7), 1.5);
    EXPECT_EQ(runs() - before, 3);
}

TEST(StandInRecognition, RefusesAGraphWithAnotherSignature)
{
    try {
        platform::CompiledModel::load(networks / "wrong-signature/parakeet-tdt-0.6b-v3-coreml/Decoder.mlmodelc", {});
        ADD_FAILURE() << "a decoder with int64 targets was loaded";
    } catch (const platform::ModelError& error) {
        EXPECT_EQ(error.kind(), platform::ModelError::Kind::signatureMismatch);
        // The message must name the offending element type, which ties the refusal to the int64
        // targets and not to some other mismatch.
        EXPECT_NE(std::string(error.what()).find("int64"), std::string::npos) << error.what();
    }
}

TEST(StandInRecognition, RefusesToTranscribeWithoutModels)
{
    AsrManager manager;
    try {
        // A full second of samples, the shortest length not refused as too short, so the error can
        // only be about the models. The message is compared word for word, and rewording it breaks
        // this test.
        manager.transcribe(std::vector<float>(16000, 0.0f));
        ADD_FAILURE() << "transcribed without models";
    } catch (const ASRError& error) {
        EXPECT_STREQ(error.what(), "AsrManager not initialized. Call initialize() first.");
    }
}

} // namespace
} // namespace orvanta
