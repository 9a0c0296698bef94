// The whole synthesis road on the stand-in graph: text to WAV through the
// manager, with the vocabulary, lexicon and voices in a private cache.
#include <gtest/gtest.h>

#include <thread>

#include "Orvanta/Foundation/AudioWAV.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtSManager.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/FileConversions.h"
#include "Support/LogRecorder.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::KokoroSynthesizer;
using orvanta::TTSError;
using orvanta::TtSManager;
using Variant = orvanta::ModelNames::TTS::Variant;
using Json = nlohmann::json;

// Every symbol the stand-in knows, by its id (its tone).
const std::vector<std::string>& symbols()
{
    static const std::vector<std::string> all = [] {
        // The position in this list fixes the id, counted from 1: the 12 marks take 1 to 12, "A"
        // is 13, "a" is 39 and the first IPA symbol is 65. The constructor of the fixture and
        // symbolOf both rely on this order, so they stay in step when the list changes.
        std::vector<std::string> list { ";", ":", ",", ".", "!", "?", "—", "…", "\"", "(", ")", " " };
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            list.emplace_back(1, letter);
        for (char letter = 'a'; letter <= 'z'; ++letter)
            list.emplace_back(1, letter);
        for (const char* ipa :
            { "ɑ", "ɐ", "ɒ", "æ", "β", "ɔ", "ɕ", "ç", "ɖ", "ð", "ʤ", "ə", "ɚ", "ɛ", "ɜ", "ɟ", "ɡ", "ɥ", "ɨ", "ɪ", "ʝ",
                "ɯ", "ɰ", "ŋ", "ɳ", "ɲ", "ɴ", "ø", "ɸ", "θ", "œ", "ɹ", "ɾ", "ɻ", "ʁ", "ɽ", "ʂ", "ʃ", "ʈ", "ʧ", "ʊ", "ʋ",
                "ʌ", "ɣ", "ɤ", "χ", "ʎ", "ʒ", "ʔ", "ˈ", "ˌ", "ː", "ʰ", "ʲ", "↓", "→", "↗", "↘", "ᵻ", "ᵊ" })
            list.emplace_back(ipa);
        return list;
    }();
    return all;
}

// A voice embedding of 256 values, the width the synthesizer expects. Voices differ in their first
// value alone, which is enough to change the audio while the ids spoken stay the same.
std::vector<float> voiceVector(float first)
{
    std::vector<float> vector(256, 0.01f);
    vector[0] = first;
    return vector;
}

// Fills a private cache with the vocabulary, the lexicon and two voices before a test body runs,
// so managers made by initializedManager find their files there. Tests may overwrite a file with
// put to see how damage is handled.
class SynthesisPipelineTest : public ::testing::Test {
protected:
    SynthesisPipelineTest()
    {
        // Nothing may be fetched: every file is in the cache already.
        cache.environment.set("REGISTRY_URL", "http://127.0.0.1:9");
        // Ids start at 1 because 0 marks the boundaries of a chunk; symbolOf undoes the same
        // shift.
        Json vocabulary = Json::object();
        for (size_t id = 0; id < symbols().size(); ++id)
            vocabulary[symbols()[id]] = id + 1;
        put("vocab_index.json", Json { { "vocab", vocabulary } }.dump());
        put("us_lexicon_cache.json", platform::FileConversions::builtInLexicon());
        putVoice("af_heart", 0.0f);
        putVoice("bf_emma", 2.0f);
    }

    void put(const std::string& path, const std::string& bytes) const
    {
        // The path may hold a folder, as in "voices/af_heart.json", which must exist before the
        // file is written.
        platform::createDirectories((cache.kokoro() / path).parent_path());
        platform::writeFileAtomically(cache.kokoro() / path, bytes);
    }

    void putVoice(const std::string& voice, float first) const
    {
        put("voices/" + voice + ".json", Json { { "embedding", voiceVector(first) } }.dump());
    }

    std::unique_ptr<TtSManager> initializedManager() const
    {
        auto modelCache = std::make_shared<orvanta::KokoroModelCache>(
            [](const auto&, const auto&) -> orvanta::TtsModels { throw std::runtime_error("no download here"); });
        auto manager = std::make_unique<TtSManager>("af_heart", 0, modelCache);
        manager->initialize(testing_support::standInModels());
        return manager;
    }

    // Turns an id back into its symbol: 1 is ";", 13 is "A", and 0 is shown as "|".
    static std::string symbolOf(int id) { return id >= 1 ? symbols()[static_cast<size_t>(id - 1)] : "|"; }

    // The symbols the chunk's audio speaks, boundaries as "|".
    std::string spoken(const KokoroSynthesizer::ChunkInfo& chunk) const
    {
        std::string text;
        // The search stops at the last known symbol, so symbolOf cannot index past the list. A
        // segment without a clear tone has id -1 and adds nothing.
        for (int id : reader.ids(chunk.samples, static_cast<int>(symbols().size())))
            text += id < 0 ? "" : symbolOf(id);
        return text;
    }

    testing_support::PrivateCache cache;
    testing_support::ToneReader reader;
};

TEST_F(SynthesisPipelineTest, ChunksAreSpokenInTextOrder)
{
    const auto manager = initializedManager();
    // The sentences differ in their number, which serves below as a marker of order.
    std::string text;
    for (int sentence = 0; sentence < 6; ++sentence)
        text += "The cat number " + std::to_string(sentence + 1) + " sat on the mat and looked at the sky. ";
    const auto result = manager->synthesizeDetailed(text, std::nullopt, 1.0f, 0, Variant::fiveSecond);
    // With fewer than three chunks the checks of order would prove little, so the test stops here.
    ASSERT_GT(result.chunks.size(), 2u);
    std::string joined;
    for (size_t index = 0; index < result.chunks.size(); ++index) {
        const auto& chunk = result.chunks[index];
        SCOPED_TRACE(chunk.text);
        EXPECT_EQ(chunk.index, static_cast<int>(index));
        EXPECT_EQ(chunk.variant, Variant::fiveSecond);
        const std::string sounds = spoken(chunk);
        // Each chunk speaks its own ids between two boundaries, and nothing else.
        EXPECT_EQ(sounds.front(), '|');
        EXPECT_EQ(sounds.back(), '|');
        // The audio holds one whole segment more than the chunk has tokens, boundaries included in
        // the token count.
        EXPECT_EQ(static_cast<int>(reader.ids(chunk.samples).size()) - 1, chunk.tokenCount);
        joined += chunk.text + " ";
    }
    // The chunk texts were joined in the order of the result, so "number 1" must come before
    // "number 2", and so on.
    for (int sentence = 1; sentence < 6; ++sentence) {
        const auto earlier = joined.find("number " + std::to_string(sentence));
        const auto later = joined.find("number " + std::to_string(sentence + 1));
        ASSERT_NE(earlier, std::string::npos);
        EXPECT_LT(earlier, later);
    }
    EXPECT_EQ(result.audio.substr(0, 4), "RIFF");
}

// The first chunk, what a listener waits for, has the graph to itself: no
// other chunk starts before its audio is there.
TEST_F(SynthesisPipelineTest, TheFirstChunkIsSpokenBeforeAnyOtherStarts)
{
    const auto manager = initializedManager();
    std::string text;
    for (int sentence = 0; sentence < 4; ++sentence)
        text += "The cat number " + std::to_string(sentence + 1) + " sat on the mat and looked at the sky. ";
    // Made after the manager is initialised, so that the events below come from the synthesis
    // itself, and at info level to catch the progress messages.
    testing_support::LogRecorder log(platform::LogLevel::info);
    const auto result = manager->synthesizeDetailed(text, std::nullopt, 1.0f, 0, Variant::fiveSecond);
    ASSERT_GT(result.chunks.size(), 2u);
    std::vector<std::string> events;
    for (const auto& record : log.records()) {
        // Keeps what stands before the colon, which drops the details that vary and leaves text
        // such as "Processing chunk 1/4".
        if (record.message.starts_with("Processing chunk") || record.message.starts_with("Audio range"))
            events.push_back(record.message.substr(0, record.message.find(':')));
    }
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "Processing chunk 1/" + std::to_string(result.chunks.size()));
    // A second "Processing chunk" in this place would mean that another chunk had started before
    // the first one had its audio.
    EXPECT_EQ(events[1], "Audio range");
}

// The pronunciation is written with brackets and parentheses, which sanitising drops from plain
// text. Finding the IPA unbroken in the tones shows that it reached the graph as phonemes.
TEST_F(SynthesisPipelineTest, InlinePronunciationsAreHeard)
{
    const auto manager = initializedManager();
    const auto result = manager->synthesizeDetailed("[Tessivar](/tˈɛsɪvɑɹ/) speaks.");
    ASSERT_EQ(result.chunks.size(), 1u);
    EXPECT_NE(spoken(result.chunks[0]).find("tˈɛsɪvɑɹ"), std::string::npos) << spoken(result.chunks[0]);
}

TEST_F(SynthesisPipelineTest, TheWordsStayOutOfTheJournalAndAStopEndsTheSynthesis)
{
    const auto manager = initializedManager();
    testing_support::LogRecorder log;
    manager->synthesize("The secret sky.");
    // The recorder sees the message with its words, whereas the journal's form of it must not hold
    // them.
    EXPECT_TRUE(log.contains("Starting synthesis: 'The secret sky.'"));
    EXPECT_FALSE(log.journalContains("secret"));

    std::stop_source stop;
    // The stop is requested before the call, so the outcome does not depend on timing.
    stop.request_stop();
    EXPECT_ANY_THROW(manager->synthesize("The sky is blue.", std::nullopt, 1.0f, 0, std::nullopt, stop.get_token()));
    // A stopped synthesis must leave the manager usable for the next one.
    EXPECT_EQ(manager->synthesize("The sky is blue.").substr(0, 4), "RIFF");
}

// Two managers, each with its own model cache, run on two threads at once. Equal symbols show that
// neither run disturbed the ids of the other, and different audio shows that the first value of
// the voice, 0 against 2, reached the graph.
TEST_F(SynthesisPipelineTest, TheVoiceIsHeardAndTwoManagersSpeakAtOnce)
{
    const auto first = initializedManager();
    const auto second = initializedManager();
    KokoroSynthesizer::SynthesisResult heart, emma;
    std::thread other([&] { emma = second->synthesizeDetailed("The sky is blue.", "bf_emma"); });
    heart = first->synthesizeDetailed("The sky is blue.", "af_heart");
    // The other thread writes emma, so it must be joined before that result is read.
    other.join();
    ASSERT_EQ(heart.chunks.size(), 1u);
    ASSERT_EQ(emma.chunks.size(), 1u);
    EXPECT_EQ(spoken(heart.chunks[0]), spoken(emma.chunks[0]));
    EXPECT_NE(heart.audio, emma.audio);
}

TEST_F(SynthesisPipelineTest, BadInputGivesAClearErrorOrAResult)
{
    const auto manager = initializedManager();
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> voice;
        const char* error; // nothing: a WAV is expected
    };
    // An expected error is given by its beginning, since the rest of the text may vary. Broken
    // UTF-8 must still be spoken, while a voice name with a path separator is refused even when
    // its last part names a real voice.
    const Case cases[] = {
        { "empty", "", std::nullopt, "Processing failed: Input text is empty" },
        { "blank", " \n\t ", std::nullopt, "Processing failed: Input text is empty" },
        { "a megabyte of brackets", std::string(1 << 20, '(') + std::string(1 << 20, ']'), std::nullopt,
            "Processing failed: Input text is empty after stripping parentheses" },
        { "invalid UTF-8", "The \xff\xfe sky \xc3 is blue.", std::nullopt, nullptr },
        { "a voice with a path", "The sky.", "../../../etc/passwd", "Model Voice name" },
        { "a voice with a separator", "The sky.", "voices/af_heart", "Model Voice name" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto audio = manager->synthesize(c.text, c.voice);
            // Reached when audio came back, so it fails for a row that expected an error.
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(audio.substr(0, 4), "RIFF");
        } catch (const TTSError& error) {
            ASSERT_NE(c.error, nullptr) << error.what();
            // Searching backwards from position 0 can match at the very start and nowhere else,
            // which makes this a prefix test.
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

// Two kinds of damage end differently. A voice file that is not JSON still gives a result, but one
// that parses and holds 3 numbers instead of 256 is an error naming the voice and both lengths.
TEST_F(SynthesisPipelineTest, DamagedVoiceFallsBackAndDamagedFallbackFails)
{
    const auto manager = initializedManager();
    put("voices/bf_emma.json", "{not json");
    const auto result = manager->synthesizeDetailed("The sky.", "bf_emma");
    EXPECT_EQ(result.chunks.size(), 1u);
    put("voices/af_bella.json", R"({"embedding": [1, 2, 3]})");
    try {
        manager->synthesize("The sky.", "af_bella");
        FAIL() << "a vector of the wrong width must not be spoken";
    } catch (const TTSError& error) {
        EXPECT_STREQ(error.what(),
            "Model Voice embedding for af_bella has unexpected length (expected 256, got 3) "
            "not found");
    }
}

TEST_F(SynthesisPipelineTest, DamagedVocabularyIsAClearError)
{
    // The file is damaged before initialize is called, because that is the call which must fail.
    // The manager is built by hand for the same reason: initializedManager would throw before
    // there was an object to question.
    put("vocab_index.json", "[1, 2");
    auto modelCache = std::make_shared<orvanta::KokoroModelCache>(
        [](const auto&, const auto&) -> orvanta::TtsModels { throw std::runtime_error("no download here"); });
    TtSManager manager("af_heart", 0, modelCache);
    try {
        manager.initialize(testing_support::standInModels());
        FAIL() << "a damaged vocabulary must not load";
    } catch (const TTSError& error) {
        EXPECT_STREQ(error.what(), "Processing failed: Unexpected Kokoro vocabulary format");
    }
    // A failed initialisation must not leave the manager looking ready.
    EXPECT_FALSE(manager.isAvailable());
}

// Failures at two stages, a manager without models and an empty text, must both leave the earlier
// file as it was. A successful synthesis then replaces it.
TEST_F(SynthesisPipelineTest, AFileIsReplacedOnlyOnceSynthesisSucceeds)
{
    const auto output = cache.folder.path() / "speech.wav";
    platform::writeFileAtomically(output, "earlier take");
    auto modelCache = std::make_shared<orvanta::KokoroModelCache>();
    TtSManager uninitialised("af_heart", 0, modelCache);
    EXPECT_THROW(uninitialised.synthesizeToFile("The sky.", output), TTSError);
    EXPECT_EQ(platform::readFile(output), "earlier take");

    const auto manager = initializedManager();
    EXPECT_THROW(manager->synthesizeToFile("", output), TTSError);
    EXPECT_EQ(platform::readFile(output), "earlier take");
    manager->synthesizeToFile("The sky is blue.", output);
    EXPECT_EQ(platform::readFile(output).substr(0, 4), "RIFF");
    // The parent folder is not created on demand. The error may come from the file layer, so any
    // std::exception will do.
    EXPECT_THROW(manager->synthesizeToFile("The sky.", cache.folder.path() / "missing" / "speech.wav"), std::exception);
}

} // namespace
