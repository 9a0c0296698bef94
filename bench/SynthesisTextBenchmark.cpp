// tessivar-bench synthesis-text TEXT_FILE [LEXICON_FOLDER]: preprocesses and
// chunks a text for the 15 s model, once the vocabulary and the lexicon are
// loaded, and the same text ten times over. LEXICON_FOLDER holds us_gold.json
// and us_silver.json (by default the tests' copy that scripts/setup fetches);
// the vocabulary is the synthesiser's own. 10,000 words should take under a
// second, and ten times the text at most eleven times as long.
//
// Then texts built to be hostile, and plain prose, at 16 and 64 KB through
// every stage that runs before the network (preprocessing, input cleaning,
// the lexicon check, chunking), one line each: 64 KB of any of them should
// take under half a second, about four times what 16 KB take.
#include "bench/SynthesisTextBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/KokoroVocabulary.h"
#include "Orvanta/Synthesis/Text/LexiconCache.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/FileConversions.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 3;
constexpr int repeats = 10;
// The 15 s model's input.
constexpr int targetTokens = 242;

struct Resources {
    orvanta::LexiconCache::Lexicons lexicons;
    orvanta::PhonemeSet allowed;
};

fs::path defaultLexiconFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path root = cache != nullptr ? fs::path(cache) : fs::path(home != nullptr ? home : "/") / ".cache";
    return root / "tessivar" / "fixtures" / "misaki";
}

Resources loadResources(const fs::path& lexiconFolder, const fs::path& work)
{
    Resources resources;
    for (const auto& [symbol, id] : *orvanta::KokoroVocabulary::shared().getVocabulary())
        resources.allowed.insert(symbol);
    platform::writeFileAtomically(work / "us_lexicon_cache.json",
        platform::FileConversions::pronunciationLexicon(
            platform::readFile(lexiconFolder / "us_gold.json"), platform::readFile(lexiconFolder / "us_silver.json")));
    // The shared cache, which the lexicon check reads.
    orvanta::LexiconCache& cache = orvanta::LexiconCache::shared();
    cache.ensureLoaded(work, resources.allowed);
    resources.lexicons = cache.lexicons();
    return resources;
}

size_t wordCount(const std::string& text)
{
    size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        count += !space && !inWord ? 1 : 0;
        inWord = !space;
    }
    return count;
}

// The median seconds of a round, and the chunks of the last.
std::pair<double, size_t> measure(const std::string& text, const Resources& resources)
{
    std::vector<double> times;
    size_t chunks = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(text);
        chunks = orvanta::KokoroChunker::chunk(prepared.text, *resources.lexicons.word,
            *resources.lexicons.caseSensitive, targetTokens, false, resources.allowed, prepared.phoneticOverrides)
                     .size();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], chunks };
}

constexpr size_t kilobyte = 1024;
constexpr size_t sizes[] = { 16 * kilobyte, 64 * kilobyte };

// Each a piece that, repeated (then, over the second half of the text, a
// second piece, and one ending), once cost the square of its length somewhere
// before the network.
struct HostileText {
    const char* name;
    const char* piece;
    const char* secondHalf = "";
    const char* ending = "";
};
constexpr HostileText hostileTexts[] = {
    { "unclosed markup", "[ ](/", "", ")" },
    { "unclosed markup with words", "[a](/", "", ")" },
    { "punctuation sentences", "@\u3002" },
    { "emoji sentences", "\U0001F600\uFF01" },
    { "alias markup", "[a](b)" },
    { "unclosed aliases", "[a](", "", ")" },
    { "unclosed aliases before white space", "[a](", " ", ")" },
    { "short sentences", "Hi. " },
    { "quoted short sentences", "'Hi.' " },
    { "markup", "[tomato](/t\u0259\u02C8me\u026Ato\u028A/) " },
    { "glued markup", "a[b](/b/)" },
};

// Whole pieces up to bytes, and the words of one more that still fit.
std::string repeatedTo(std::string_view piece, size_t bytes, std::string text = std::string())
{
    text.reserve(bytes + piece.size());
    while (text.size() + piece.size() <= bytes)
        text += piece;
    if (const size_t space = piece.rfind(' ', bytes - text.size()); space != std::string_view::npos)
        text += piece.substr(0, space);
    return text;
}

std::string hostile(const HostileText& hostileText, size_t bytes)
{
    const std::string_view second = hostileText.secondHalf;
    std::string text = repeatedTo(hostileText.piece, second.empty() ? bytes : bytes / 2);
    if (!second.empty())
        text = repeatedTo(second, bytes, std::move(text));
    return text + hostileText.ending;
}

struct StageSeconds {
    double preprocess = 0;
    double clean = 0;
    double coverage = 0;
    double chunk = 0;
    size_t chunks = 0;
    double total() const { return preprocess + clean + coverage + chunk; }
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stages in the order a synthesis runs them; a text that cleans to
// nothing stops there, as it does in a synthesis.
StageSeconds throughStages(const std::string& text, const Resources& resources)
{
    StageSeconds seconds;
    auto start = Clock::now();
    const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(text);
    seconds.preprocess = secondsSince(start);
    start = Clock::now();
    std::string cleaned;
    try {
        cleaned = orvanta::KokoroSynthesizer::sanitizeInput(prepared.text);
    } catch (const orvanta::TTSError&) {
        seconds.clean = secondsSince(start);
        return seconds;
    }
    seconds.clean = secondsSince(start);
    start = Clock::now();
    orvanta::KokoroSynthesizer::validateTextHasDictionaryCoverage(cleaned);
    seconds.coverage = secondsSince(start);
    start = Clock::now();
    seconds.chunks = orvanta::KokoroChunker::chunk(cleaned, *resources.lexicons.word, *resources.lexicons.caseSensitive,
        targetTokens, false, resources.allowed, prepared.phoneticOverrides)
                         .size();
    seconds.chunk = secondsSince(start);
    return seconds;
}

void reportStages(const HostileText& text, const Resources& resources)
{
    double smaller = 0;
    const char* name = text.name;
    for (const size_t bytes : sizes) {
        const StageSeconds seconds = throughStages(hostile(text, bytes), resources);
        std::printf("{\"benchmark\": \"synthesis-text-stages\", \"text\": \"%s\", \"bytes\": %zu, "
                    "\"preprocess\": %.4f, \"clean\": %.4f, \"coverage\": %.4f, \"chunk\": %.4f, "
                    "\"seconds\": %.4f, \"chunks\": %zu",
            name, bytes, seconds.preprocess, seconds.clean, seconds.coverage, seconds.chunk, seconds.total(),
            seconds.chunks);
        if (smaller > 0)
            std::printf(", \"growth\": %.2f", seconds.total() / smaller);
        std::printf("}\n");
        std::fflush(stdout);
        smaller = seconds.total();
    }
}

} // namespace

int runSynthesisTextBenchmark(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: tessivar-bench synthesis-text TEXT_FILE [LEXICON_FOLDER]\n");
        return 2;
    }
    char pattern[] = "/tmp/tessivar-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    try {
        const std::string text = platform::readFile(argv[0]);
        const Resources resources = loadResources(argc >= 2 ? fs::path(argv[1]) : defaultLexiconFolder(), pattern);
        std::string longText;
        for (int repeat = 0; repeat < repeats; ++repeat)
            longText += text + "\n";
        const auto [seconds, chunks] = measure(text, resources);
        const auto [longSeconds, longChunks] = measure(longText, resources);
        fs::remove_all(pattern);
        std::printf("{\"benchmark\": \"synthesis-text\", \"words\": %zu, \"seconds\": %.4f, \"chunks\": %zu, "
                    "\"wordsTenTimes\": %zu, \"secondsTenTimes\": %.4f, \"chunksTenTimes\": %zu, \"ratio\": %.2f}\n",
            wordCount(text), seconds, chunks, wordCount(longText), longSeconds, longChunks, longSeconds / seconds);
        for (const auto& hostileText : hostileTexts)
            reportStages(hostileText, resources);
        reportStages({ "prose", text.c_str() }, resources);
        return 0;
    } catch (const std::exception& error) {
        fs::remove_all(pattern);
        std::fprintf(stderr, "synthesis-text: %s\n", error.what());
        return 1;
    }
}

} // namespace bench
