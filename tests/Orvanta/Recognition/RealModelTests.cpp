// The product on the real Parakeet network: the recorded clips of Debian's
// pocketsphinx-testdata against transformers' own greedy transcripts, and a
// five-minute recording through the window seams. The converted network
// lives in the folder that TESSIVAR_REAL_MODELS names, with reference.json
// beside it; without it these tests are skipped.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/ChunkProcessor.h"
#include "Support/TemporaryDirectory.h"

namespace orvanta {
namespace {

std::optional<std::filesystem::path> realModels()
{
    const char* folder = std::getenv("TESSIVAR_REAL_MODELS");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    return std::filesystem::path(folder);
}

#define REQUIRE_REAL_MODELS()                                                                                          \
    const auto root = realModels();                                                                                    \
    if (!root)                                                                                                         \
        GTEST_SKIP() << "TESSIVAR_REAL_MODELS is not set: the real network is not converted here";                     \
    ASSERT_TRUE(std::filesystem::exists(*root / "COMPLETE")) << *root << " holds no complete conversion"

// One recorded clip of reference.json with transformers' greedy transcript.
struct Clip {
    std::filesystem::path audio;
    std::string group;
    std::optional<std::string> shippedText;
    std::vector<int> transformersIds;
    std::string transformersText;
};

std::vector<Clip> clips(const std::filesystem::path& root)
{
    std::ifstream file(root / "reference.json");
    const auto document = nlohmann::json::parse(file);
    std::vector<Clip> result;
    for (const auto& entry : document.at("clips")) {
        Clip clip { entry.at("path").get<std::string>(), entry.at("group").get<std::string>(), std::nullopt,
            entry.at("transformers").at("ids").get<std::vector<int>>(),
            entry.at("transformers").at("text").get<std::string>() };
        if (entry.contains("text") && entry.at("text").is_string())
            clip.shippedText = entry.at("text").get<std::string>();
        result.push_back(std::move(clip));
    }
    return result;
}

// The package's .raw files are headerless 16 kHz 16-bit little-endian mono;
// everything else is an audio file the converter reads.
std::vector<float> samplesOf(const std::filesystem::path& path)
{
    if (path.extension() != ".raw")
        return AudioConverter().resampleAudioFile(path);
    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    unsigned char bytes[2];
    while (file.read(reinterpret_cast<char*>(bytes), 2))
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(bytes[0] | bytes[1] << 8)) / 32768.0f);
    return samples;
}

AsrManager& recogniser(const std::filesystem::path& root, const std::string& precision)
{
    static std::map<std::string, std::unique_ptr<AsrManager>> managers;
    auto& manager = managers[precision];
    if (!manager) {
        manager = std::make_unique<AsrManager>();
        manager->initialize(AsrModels::load(root / precision / "parakeet-tdt-0.6b-v3-coreml"));
    }
    return *manager;
}

// Lower case, apostrophes joined, every other mark a separator: the
// converter's own normalisation for the word error rate.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (unsigned char c : text) {
        if (c == '\'')
            continue;
        if (std::isalnum(c) || c >= 0x80)
            word += static_cast<char>(std::tolower(c));
        else if (!word.empty())
            words.push_back(std::exchange(word, {}));
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The word-level edit script: how many words the hypothesis left out,
// added and replaced, and which reference positions it left out.
struct Alignment {
    std::size_t deletions = 0;
    std::size_t insertions = 0;
    std::size_t substitutions = 0;
    std::vector<std::size_t> deletedAt; // positions in the hypothesis where a word is missing
    std::vector<std::size_t> insertedAt; // positions in the hypothesis of extra words
    std::vector<std::pair<std::size_t, std::size_t>> substitutedAt; // (reference, hypothesis) positions
    std::size_t referenceStart = 0; // where in the hypothesis the reference begins

    std::size_t errors() const { return deletions + insertions + substitutions; }
};

// With a free lead, the hypothesis may hold any words before the reference's
// (what was said before it), and they count as no error.
enum class Lead { counted, free };

Alignment align(
    const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis, Lead lead = Lead::counted)
{
    const auto rows = reference.size() + 1;
    const auto columns = hypothesis.size() + 1;
    std::vector<std::size_t> cost(rows * columns);
    for (std::size_t i = 0; i < rows; ++i)
        cost[i * columns] = i;
    for (std::size_t j = 0; j < columns; ++j)
        cost[j] = lead == Lead::free ? 0 : j;
    for (std::size_t i = 1; i < rows; ++i)
        for (std::size_t j = 1; j < columns; ++j)
            cost[i * columns + j] = std::min({ cost[(i - 1) * columns + j] + 1, cost[i * columns + j - 1] + 1,
                cost[(i - 1) * columns + j - 1] + (reference[i - 1] != hypothesis[j - 1]) });
    Alignment alignment;
    std::size_t i = reference.size(), j = hypothesis.size();
    for (; i > 0 || (j > 0 && lead == Lead::counted);) {
        const auto here = cost[i * columns + j];
        if (i > 0 && j > 0 && here == cost[(i - 1) * columns + j - 1] + (reference[i - 1] != hypothesis[j - 1])) {
            if (reference[i - 1] != hypothesis[j - 1]) {
                ++alignment.substitutions;
                alignment.substitutedAt.emplace_back(i - 1, j - 1);
            }
            --i, --j;
        } else if (i > 0 && here == cost[(i - 1) * columns + j] + 1) {
            alignment.deletedAt.push_back(j);
            --i;
            ++alignment.deletions;
        } else {
            alignment.insertedAt.push_back(--j);
            ++alignment.insertions;
        }
    }
    alignment.referenceStart = j;
    return alignment;
}

std::vector<int> tokensOf(const ASRResult& result)
{
    std::vector<int> ids;
    for (const auto& timing : result.tokenTimings.value_or(std::vector<TokenTiming> {}))
        ids.push_back(static_cast<int>(timing.tokenId));
    return ids;
}

// The recogniser's greedy rules differ from transformers' in three places:
// the stream starts on the blank from zero states (a primed state is
// zeroed again before the first step, so priming with token 0 never reaches
// a batch pass), a token whose duration runs past the last frame is dropped,
// and ten tokens at one frame force the frame on. On none of these clips does
// that change a token: each ends in silence, and none stays on one frame.
TEST(RealModel, Float32GivesTransformersTokenIdsOnEveryClip)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "float32");
    const auto references = clips(*root);
    ASSERT_GE(
        std::count_if(references.begin(), references.end(), [](const Clip& c) { return c.group == "librivox"; }), 5);
    for (const auto& clip : references) {
        SCOPED_TRACE(clip.audio.string());
        const auto result = manager.transcribe(samplesOf(clip.audio));
        EXPECT_EQ(tokensOf(result), clip.transformersIds) << result.text << "\ntransformers: " << clip.transformersText;
        EXPECT_EQ(result.text, clip.transformersText);
    }
}

TEST(RealModel, Int8StaysWithinHalfAPointOfTransformersWordErrorRate)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "int8");
    std::size_t referenceWords = 0, transformersErrors = 0, int8Errors = 0;
    for (const auto& clip : clips(*root)) {
        if (!clip.shippedText)
            continue;
        const auto truth = wordsOf(*clip.shippedText);
        const auto heard = manager.transcribe(samplesOf(clip.audio)).text;
        referenceWords += truth.size();
        transformersErrors += align(truth, wordsOf(clip.transformersText)).errors();
        int8Errors += align(truth, wordsOf(heard)).errors();
    }
    ASSERT_GE(referenceWords, 50u);
    const auto rate = [&](std::size_t errors) { return 100.0 * double(errors) / double(referenceWords); };
    RecordProperty("transformers_wer", std::to_string(rate(transformersErrors)));
    RecordProperty("int8_wer", std::to_string(rate(int8Errors)));
    EXPECT_LE(rate(int8Errors), rate(transformersErrors) + 0.5);
}

// Texts of our own for espeak-ng to read without a pause: their sentences
// run across the window seams of a long recording, between the LibriVox clips.
const std::vector<std::string> spokenTexts {
    "The harbour master kept a small notebook in the pocket of his coat. Every morning he wrote down the "
    "direction of the wind, the height of the tide and the names of the boats that left before sunrise.",
    "Nobody ever asked him to do it, and nobody ever read the pages, but he believed that a careful record "
    "would one day settle an argument about the weather.",
    "In the winter the notebook grew damp and the ink ran into soft blue clouds, so he bought a pencil and a "
    "tin box to keep the pages dry.",
    "When the old lighthouse was painted white again, the whole town came down to the pier to watch the "
    "ladders sway in the breeze.",
    "Children counted the seagulls on the roof of the fish market, and their parents talked about the price "
    "of bread, the new bridge across the river and the long summer that everybody hoped for.",
};

std::vector<float> spoken(const std::string& text)
{
    testing_support::TemporaryDirectory folder;
    const auto script = folder / "text.txt";
    std::ofstream(script) << text;
    const auto wav = folder / "speech.wav";
    const auto command = "espeak-ng -v en-us -s 165 -w '" + wav.string() + "' -f '" + script.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return AudioConverter().resampleAudioFile(wav);
}

// A recording's words with the time at which each starts, from the tokens.
struct TimedWords {
    std::vector<std::string> words;
    std::vector<double> starts;
};

TimedWords timedWords(const ASRResult& result)
{
    TimedWords timed;
    std::string pending;
    double pendingStart = 0;
    const auto flush = [&] {
        for (auto& word : wordsOf(pending)) {
            timed.words.push_back(word);
            timed.starts.push_back(pendingStart);
        }
        pending.clear();
    };
    for (const auto& timing : *result.tokenTimings) {
        if (!timing.token.empty() && timing.token.front() == ' ') {
            flush();
            pendingStart = timing.startTime;
        }
        pending += timing.token;
    }
    flush();
    return timed;
}

TEST(RealModel, FiveMinutesLoseAndDoubleNoWordAtTheWindowSeams)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "int8");
    // Each of our texts as espeak-ng reads it, then a LibriVox clip, again and
    // again; each piece transcribed alone gives the words expected of it.
    std::vector<std::filesystem::path> librivox;
    for (const auto& clip : clips(*root))
        if (clip.group == "librivox")
            librivox.push_back(clip.audio);
    ASSERT_EQ(librivox.size(), spokenTexts.size());
    std::vector<std::vector<float>> pieces;
    for (std::size_t index = 0; index < spokenTexts.size(); ++index) {
        pieces.push_back(spoken(spokenTexts[index]));
        ASSERT_GT(pieces.back().size(), 16000u) << "espeak-ng did not speak";
        pieces.push_back(samplesOf(librivox[index]));
    }
    std::vector<std::string> expected;
    std::vector<std::string> expectedOfRound;
    for (const auto& piece : pieces) {
        const auto alone = wordsOf(manager.transcribe(piece).text);
        expectedOfRound.insert(expectedOfRound.end(), alone.begin(), alone.end());
    }
    std::vector<float> recording;
    while (recording.size() < 300u * 16000u) {
        for (const auto& piece : pieces) {
            recording.insert(recording.end(), piece.begin(), piece.end());
        }
        expected.insert(expected.end(), expectedOfRound.begin(), expectedOfRound.end());
    }

    const auto result = manager.transcribe(recording);
    const auto heard = timedWords(result);
    const auto alignment = align(expected, heard.words);
    // A word lost or doubled where two windows overlap (with a second of
    // margin) is the merge's fault; elsewhere the network heard the word
    // differently in another context, which counts among the word errors.
    constexpr double overlapSeconds = 4.0;
    ChunkProcessor processor(recording, AppLogger("ChunkProcessor"), 16000, overlapSeconds);
    const auto nearSeam = [&](double seconds) {
        const double stride = double(processor.strideSamples()) / 16000.0;
        for (double seam = stride; seam < result.duration; seam += stride)
            if (seconds > seam - 1.0 && seconds < seam + overlapSeconds + 1.0)
                return true;
        return false;
    };
    std::string atSeams, elsewhere;
    for (auto position : alignment.insertedAt)
        (nearSeam(heard.starts[position]) ? atSeams : elsewhere)
            += fmt::format(" doubled '{}' at {:.2f} s", heard.words[position], heard.starts[position]);
    for (auto position : alignment.deletedAt) {
        const double before = heard.starts[std::min(position, heard.starts.size() - 1)];
        (nearSeam(before) ? atSeams : elsewhere) += fmt::format(" lost before {:.2f} s", before);
    }
    EXPECT_EQ(atSeams, "") << result.text;
    RecordProperty("word_errors_away_from_seams", elsewhere);
    EXPECT_LE(alignment.errors(), expected.size() / 100) << elsewhere;

    const auto& timings = *result.tokenTimings;
    for (std::size_t index = 1; index < timings.size(); ++index) {
        EXPECT_LE(timings[index - 1].startTime, timings[index].startTime);
        EXPECT_LT(timings[index].startTime, timings[index].endTime);
    }
    EXPECT_DOUBLE_EQ(result.duration, static_cast<double>(recording.size()) / 16000.0);
}

// Real speech of pocketsphinx-testdata, 16 kHz mono.
const std::filesystem::path speechData = "/usr/share/pocketsphinx/test/data";

std::vector<float> joined(const std::vector<std::filesystem::path>& files)
{
    std::vector<float> samples;
    for (const auto& file : files) {
        const auto piece = samplesOf(speechData / file);
        samples.insert(samples.end(), piece.begin(), piece.end());
    }
    return samples;
}

// A continuous reading: the LibriVox clips of one reader one after the
// other, with no more pause between them than within them.
std::vector<float> reading(std::initializer_list<const char*> numbers)
{
    std::vector<std::filesystem::path> files;
    for (const char* number : numbers)
        files.push_back(fmt::format("librivox/sense_and_sensibility_01_austen_64kb-{}.wav", number));
    return joined(files);
}

// Other voices saying other words (cards and numbers), cut to the length
// asked for, wherever that falls.
std::vector<float> otherSpeech(std::size_t samples)
{
    auto speech = joined({ "cards/001.wav", "cards/002.wav", "cards/003.wav", "cards/004.wav", "cards/005.wav",
        "numbers.raw", "goforward.raw", "something.raw" });
    EXPECT_GE(speech.size(), samples);
    speech.resize(samples);
    return speech;
}

// Every word of the expected transcript that the heard one lost, made up or
// changed, with the time at which it was heard; empty when they agree.
std::string differences(const std::vector<std::string>& expected, const TimedWords& heard, Lead lead)
{
    const auto alignment = align(expected, heard.words, lead);
    const auto at = [&](std::size_t position) { return heard.starts[std::min(position, heard.starts.size() - 1)]; };
    std::string described;
    for (auto position : alignment.deletedAt)
        described += fmt::format(" lost a word before {:.2f} s;", at(position));
    for (auto position : alignment.insertedAt)
        described += fmt::format(" made up '{}' at {:.2f} s;", heard.words[position], at(position));
    for (auto [reference, position] : alignment.substitutedAt)
        described += fmt::format(
            " '{}' heard as '{}' at {:.2f} s;", expected[reference], heard.words[position], at(position));
    return described;
}

// "Mr" and "Mister" are one word that the network writes either way,
// depending on what it heard around it.
TimedWords spelledAlike(TimedWords timed)
{
    for (auto& word : timed.words)
        word = word == "mister" ? "mr" : word;
    return timed;
}

// Each whole second before a reading moves every window seam a second
// further into it. Other speech of 2 to 12 s before the shorter reading
// leaves the network deaf to a whole window and to many passes over it, and
// both kinds of lead move a seam across the longer reading's end; every
// other whole second up to 14 passes as these do, in four times as long.
TEST(RealModel, WhatComesBeforeALongReadingChangesNoneOfItsWords)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "int8");
    constexpr std::size_t second = 16000;
    // The longer reading's last clip ends on the first sound of a word that
    // is not in it, heard as "and" or not depending on what came before: a
    // second of silence after it lets that sound end as the clip does.
    auto longer = reading({ "0920", "0930", "0890", "0880", "0870", "0920", "0930", "0870", "0890", "0880", "0920",
        "0870", "0930", "0890", "0880", "0920" });
    longer.resize(longer.size() + second, 0.0f);
    struct Reading {
        std::vector<float> samples;
        std::vector<std::size_t> silenceLeads;
        std::vector<std::size_t> speechLeads;
    };
    const std::vector<Reading> readings {
        { reading({ "0870", "0880", "0890", "0920", "0930", "0920", "0870", "0930", "0890", "0880", "0870" }), { 13 },
            { 2, 4, 5, 7, 8, 9, 12 } },
        { std::move(longer), { 2, 8 }, { 2, 6 } },
    };
    for (const auto& [samples, silenceLeads, speechLeads] : readings) {
        const auto name = fmt::format("{:.1f} s", double(samples.size()) / second);
        ASSERT_GT(samples.size(), 53 * second);
        const auto expected = spelledAlike(timedWords(manager.transcribe(samples))).words;
        for (const bool silent : { true, false }) {
            for (const auto seconds : silent ? silenceLeads : speechLeads) {
                SCOPED_TRACE(
                    fmt::format("the {} reading after {} s of {}", name, seconds, silent ? "silence" : "speech"));
                auto recording = silent ? std::vector<float>(seconds * second, 0.0f) : otherSpeech(seconds * second);
                recording.insert(recording.end(), samples.begin(), samples.end());
                const auto result = manager.transcribe(recording);
                // Silence adds no word; the other speech's words come first.
                EXPECT_EQ(
                    differences(expected, spelledAlike(timedWords(result)), silent ? Lead::counted : Lead::free), "")
                    << result.text;
            }
        }
    }
}

} // namespace
} // namespace orvanta
