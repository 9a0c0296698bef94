// The product on the real Parakeet network: the LibriVox clips of Debian's
// pocketsphinx-testdata against transformers' own greedy transcripts, and a
// five-minute recording through the window seams. The converted network
// lives in the folder that TESSIVAR_REAL_MODELS names; without it these
// tests are skipped.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/AudioFileSamples.h"

namespace orvanta {
namespace {

std::optional<std::filesystem::path> realModels()
{
    const char* folder = std::getenv("TESSIVAR_REAL_MODELS");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    return std::filesystem::path(folder);
}

#define REQUIRE_REAL_MODELS()                                                                            \
    const auto root = realModels();                                                                      \
    if (!root)                                                                                           \
        GTEST_SKIP() << "TESSIVAR_REAL_MODELS is not set: the real network is not converted here";       \
    ASSERT_TRUE(std::filesystem::exists(*root / "COMPLETE")) << *root << " holds no complete conversion"

struct Clip {
    std::filesystem::path audio;
    std::vector<int> tokenIds;
    std::string shippedText;
};

std::vector<Clip> clips(const std::filesystem::path& root)
{
    std::ifstream file(root / "reference.json");
    const auto document = nlohmann::json::parse(file);
    const auto& entries = document.is_object() && document.contains("clips") ? document["clips"] : document;
    std::vector<Clip> result;
    for (const auto& entry : entries)
        result.push_back({entry.at("path").get<std::string>(), entry.at("token_ids").get<std::vector<int>>(),
                          entry.value("shipped_text", entry.value("text", std::string()))});
    return result;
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

// Lower-case words without punctuation, for the word error rate.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '\'' || c >= 0x80)
            word += static_cast<char>(std::tolower(c));
        else if (!word.empty())
            words.push_back(std::exchange(word, {}));
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const auto above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<int> tokensOf(const ASRResult& result)
{
    std::vector<int> ids;
    for (const auto& timing : result.tokenTimings.value_or(std::vector<TokenTiming> {}))
        ids.push_back(static_cast<int>(timing.tokenId));
    return ids;
}

TEST(RealModel, Float32GivesTransformersTokenIds)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "float32");
    const auto references = clips(*root);
    ASSERT_FALSE(references.empty());
    for (const auto& clip : references) {
        SCOPED_TRACE(clip.audio.string());
        EXPECT_EQ(tokensOf(manager.transcribe(clip.audio)), clip.tokenIds);
    }
}

TEST(RealModel, Int8StaysWithinHalfAPointOfFloat32)
{
    REQUIRE_REAL_MODELS();
    size_t referenceWords = 0, floatErrors = 0, int8Errors = 0;
    for (const auto& clip : clips(*root)) {
        const auto truth = wordsOf(clip.shippedText);
        referenceWords += truth.size();
        floatErrors += editDistance(truth, wordsOf(recogniser(*root, "float32").transcribe(clip.audio).text));
        int8Errors += editDistance(truth, wordsOf(recogniser(*root, "int8").transcribe(clip.audio).text));
    }
    ASSERT_GT(referenceWords, 0u);
    const double floatRate = 100.0 * static_cast<double>(floatErrors) / static_cast<double>(referenceWords);
    const double int8Rate = 100.0 * static_cast<double>(int8Errors) / static_cast<double>(referenceWords);
    RecordProperty("float32_wer", std::to_string(floatRate));
    RecordProperty("int8_wer", std::to_string(int8Rate));
    EXPECT_LE(int8Rate, floatRate + 0.5);
}

TEST(RealModel, FiveMinutesLoseAndDoubleNoWordAtTheSeams)
{
    REQUIRE_REAL_MODELS();
    auto& manager = recogniser(*root, "int8");
    // The clips joined with short pauses, repeated to five minutes; each clip
    // alone is the reference for its own words.
    std::vector<float> recording;
    std::vector<std::string> expected;
    const auto references = clips(*root);
    while (recording.size() < 300u * 16000u) {
        for (const auto& clip : references) {
            const auto samples = readAudioFileSamples(clip.audio);
            const auto alone = wordsOf(manager.transcribe(clip.audio).text);
            recording.insert(recording.end(), samples.begin(), samples.end());
            recording.insert(recording.end(), 8000, 0.0f);
            expected.insert(expected.end(), alone.begin(), alone.end());
        }
    }
    const auto result = manager.transcribe(recording);
    const auto heard = wordsOf(result.text);
    EXPECT_LE(editDistance(expected, heard), expected.size() / 100) << result.text;
    EXPECT_EQ(heard.size(), expected.size());
    const auto& timings = *result.tokenTimings;
    for (size_t index = 1; index < timings.size(); ++index)
        EXPECT_LE(timings[index - 1].startTime, timings[index].startTime);
}

}  // namespace
}  // namespace orvanta
