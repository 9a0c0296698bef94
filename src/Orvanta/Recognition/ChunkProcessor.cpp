#include "Orvanta/Recognition/ChunkProcessor.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <tuple>

#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Platform/Base/WorkerThread.h"

namespace orvanta {
namespace {

constexpr const char* wordBoundary = "\u2581";
// The cut is searched in steps of half a frame: a word start lies on a frame.
constexpr double cutStepFrames = 0.5;
// A stretch counts as speech when this share of its frames is louder than
// a tenth of the recording's loud frames (its 95th percentile).
constexpr double speechFrameShare = 0.3;
constexpr double loudPercentile = 0.95;
constexpr double speechLevelOfLoud = 0.1;
// A stretch that the windows did not hear is decoded again in rounds, each
// with a pass of its own. The network hears a stretch or not depending on
// where its pass starts and ends, almost at random, and least often fails
// from a deep pause: each pass starts in a pause where one is left, and no
// two passes start and end at about the same frames.
constexpr int recoveryRounds = 12;
// Loud sound without words (music, noise) would be decoded again and again:
// the passes of one recording hold twice its audio at the most.
constexpr double recoveryBudgetOfAudio = 2.0;
// A pause lies below this share of the speech level; starts are at least
// this far apart.
constexpr double pauseShareOfSpeech = 0.5;
constexpr double recoveryStartSpacingSeconds = 0.5;
constexpr double leftStretchSeconds = ChunkProcessor::minimumUnheardSeconds + 0.5;
// A pass ends this far after the stretch, longer in each round of a cycle:
// where it ends changes what it hears as much as where it starts.
constexpr double recoveryTailSeconds = 1.5;
// Where in the stretch (a share of it) each round's pass would best start:
// the middle first, so that what is left unheard halves.
constexpr double recoveryAims[] { 0.5, 0.85, 0.15, 0.7, 0.3 };
constexpr int recoveryTailSteps = 3;
// Of the stretch decoded again, a word that the windows heard this close in
// time is their own word heard once more.
constexpr int sameWordFrames = 4;

// Each word of a token list: where it starts and the positions of its tokens.
struct Word {
    double start;
    std::size_t first;
    std::size_t end;
};

std::vector<Word> wordsOf(const ChunkProcessor::Tokens& tokens)
{
    std::vector<Word> words;
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (tokens[index].startsWord || words.empty())
            words.push_back({ static_cast<double>(tokens[index].timestamp), index, index + 1 });
        else
            words.back().end = index + 1;
    }
    return words;
}

// The words whose start satisfies the condition, with all their tokens.
template <typename Keep> void appendWords(const ChunkProcessor::Tokens& tokens, Keep keep, ChunkProcessor::Tokens& out)
{
    for (const auto& word : wordsOf(tokens)) {
        if (keep(word.start))
            out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(word.first),
                tokens.begin() + static_cast<std::ptrdiff_t>(word.end));
    }
}

void sortByTime(ChunkProcessor::Tokens& tokens)
{
    std::stable_sort(
        tokens.begin(), tokens.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
}

} // namespace

ChunkProcessor::ChunkProcessor(
    std::span<const float> audioSamples, AppLogger logger, std::int64_t sampleRate, double overlapSeconds)
    : m_audioSamples(audioSamples)
    , m_logger(std::move(logger))
    , m_sampleRate(sampleRate)
    , m_overlapSeconds(overlapSeconds)
{
}

std::int64_t ChunkProcessor::strideSamples() const
{
    const auto overlap = static_cast<std::int64_t>(m_overlapSeconds * static_cast<double>(m_sampleRate));
    return windowSamples - std::min(std::max<std::int64_t>(overlap, 0), halfWindowSamples);
}

struct ChunkProcessor::Window {
    std::vector<float> samples;
    AsrManager::PassOptions options;
    std::int64_t start;
    std::int64_t end;
};

ChunkProcessor::Window ChunkProcessor::window(std::int64_t start, std::int64_t end, bool last) const
{
    const auto count = end - start;
    Window window;
    window.start = start;
    window.end = end;
    window.samples.assign(m_audioSamples.begin() + start, m_audioSamples.begin() + end);
    if (count < ASRConstants::passSamples)
        window.samples.resize(static_cast<size_t>(ASRConstants::passSamples), 0.0f);
    window.options.originalLength = count;
    window.options.actualAudioFrames = ASRConstants::calculateEncoderFrames(count);
    window.options.isLastChunk = last;
    window.options.endsTranscription = last;
    window.options.globalFrameOffset = static_cast<int>(start / ASRConstants::samplesPerEncoderFrame);
    return window;
}

ChunkProcessor::Tokens ChunkProcessor::tokensOf(
    const TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength, const AsrManager& manager)
{
    if (hypothesis.ySequence.empty() || encoderSequenceLength == 0)
        return {};
    if (hypothesis.timestamps.size() != hypothesis.ySequence.size()
        || hypothesis.tokenConfidences.size() != hypothesis.ySequence.size())
        throw ASRError::processingFailed("Token, timestamp, and confidence arrays are misaligned");
    Tokens tokens;
    for (size_t index = 0; index < hypothesis.ySequence.size(); ++index) {
        const auto found = manager.vocabulary().find(hypothesis.ySequence[index]);
        const bool startsWord = found != manager.vocabulary().end() && found->second.starts_with(wordBoundary);
        tokens.push_back({ hypothesis.ySequence[index], hypothesis.timestamps[index],
            hypothesis.tokenConfidences[index], startsWord });
    }
    return tokens;
}

float ChunkProcessor::loudness(std::span<const float> frameLevels, std::int64_t frame)
{
    // A frame's loudness is that of the three around it: a start inside a
    // pause, not in a dip between two sounds.
    const auto count = static_cast<std::int64_t>(frameLevels.size());
    float sum = 0;
    for (auto at = std::max<std::int64_t>(0, frame - 1); at <= std::min(count - 1, frame + 1); ++at)
        sum += frameLevels[static_cast<std::size_t>(at)];
    return sum;
}

std::int64_t ChunkProcessor::quietestFrame(std::span<const float> frameLevels, std::int64_t first, std::int64_t last)
{
    const auto count = static_cast<std::int64_t>(frameLevels.size());
    auto quietest = last;
    for (auto frame = last; frame >= first; --frame) {
        if (frame < count && loudness(frameLevels, frame) < loudness(frameLevels, quietest))
            quietest = frame;
    }
    return quietest;
}

std::vector<std::int64_t> ChunkProcessor::windowStarts(std::span<const float> frameLevels) const
{
    // A window that starts inside speech can leave the network deaf to all
    // of its first seconds: each starts at the quietest frame of the few
    // seconds before it must, so that it begins in a pause when there is one.
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    const auto frame = ASRConstants::samplesPerEncoderFrame;
    const auto searchFrames = static_cast<std::int64_t>(startSearchSeconds / frameDuration());
    std::vector<std::int64_t> starts { 0 };
    while (starts.back() + windowSamples < total) {
        const auto latest = (starts.back() + strideSamples()) / frame;
        const auto earliest = std::max(starts.back() / frame + 1, latest - searchFrames);
        starts.push_back(quietestFrame(frameLevels, earliest, latest) * frame);
    }
    return starts;
}

ChunkProcessor::Tokens ChunkProcessor::decodeWindows(AsrManager& manager, std::stop_token stopToken) const
{
    // While one window decodes on this thread (the prediction and joint
    // networks), the next one is encoded on another: the windows still
    // decode one after another, each from a zeroed state.
    using Encoded = std::pair<Window, AsrManager::EncodedWindow>;
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    const auto encode = [&](std::int64_t start) {
        const auto end = std::min(start + windowSamples, total);
        auto next = window(start, end, end >= total);
        auto encoded = manager.encodeWindow(next.samples, next.options, stopToken);
        return Encoded { std::move(next), std::move(encoded) };
    };
    const auto starts = windowStarts(frameLevels());
    auto state = TdtDecoderState::makeOrStop();
    Tokens merged;
    std::int64_t previousEnd = 0;
    platform::WorkerThread encoder;
    auto pending = encoder.run(encode, starts.front());
    for (std::size_t index = 0; index < starts.size(); ++index) {
        auto [current, encoded] = pending.get();
        if (index + 1 < starts.size())
            pending = encoder.run(encode, starts[index + 1]);
        state.reset();
        const auto hypothesis = manager.decodeWindow(encoded, current.options, state, stopToken);
        auto tokens = tokensOf(hypothesis, encoded.encoderSequenceLength, manager);
        const auto frame = static_cast<double>(ASRConstants::samplesPerEncoderFrame);
        merged = index == 0
            ? std::move(tokens)
            : mergeChunks(merged, tokens,
                { static_cast<double>(current.start) / frame, static_cast<double>(previousEnd) / frame });
        previousEnd = current.end;
    }
    return merged;
}

ASRResult ChunkProcessor::process(
    AsrManager& manager, std::chrono::steady_clock::time_point startTime, std::stop_token stopToken)
{
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    auto merged = recoverUnheardSpeech(decodeWindows(manager, stopToken), manager, stopToken);

    std::vector<int> tokens, timestamps;
    std::vector<float> confidences;
    for (const auto& record : merged) {
        tokens.push_back(record.token);
        timestamps.push_back(record.timestamp);
        confidences.push_back(record.confidence);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startTime;
    auto text = manager.convertTokensWithExistingTimings(tokens, {}).text;
    auto timings = manager.createTokenTimings(tokens, timestamps, confidences, {});
    const auto score = manager.confidence(text, tokens.size(), confidences);
    return { std::move(text), score, static_cast<double>(total) / static_cast<double>(manager.config().sampleRate),
        elapsed.count(), std::move(timings), std::nullopt };
}

double ChunkProcessor::cutFrame(const Tokens& left, const Tokens& right, const Overlap& overlap) const
{
    std::vector<double> starts;
    for (const auto* tokens : { &left, &right })
        for (const auto& word : wordsOf(*tokens))
            starts.push_back(word.start);
    const double edge = std::min(edgeSeconds / frameDuration(), (overlap.end - overlap.first) / 2);
    const double first = overlap.first + edge;
    const double last = overlap.end - edge;
    const double middle = (first + last) / 2;
    double best = middle;
    double bestDistance = -1;
    const auto steps = static_cast<long>(std::floor((last - first) / cutStepFrames));
    for (long step = 0; step <= steps; ++step) {
        const double frame = first + static_cast<double>(step) * cutStepFrames;
        double distance = std::numeric_limits<double>::infinity();
        for (double start : starts)
            distance = std::min(distance, std::abs(frame - start));
        const bool farther = distance > bestDistance;
        const bool asFarButNearer = distance == bestDistance && std::abs(frame - middle) < std::abs(best - middle);
        if (farther || asFarButNearer) {
            best = frame;
            bestDistance = distance;
        }
    }
    return best;
}

ChunkProcessor::Tokens ChunkProcessor::mergeChunks(
    const Tokens& left, const Tokens& right, const Overlap& overlap) const
{
    const double cut = cutFrame(left, right, overlap);
    Tokens merged;
    appendWords(
        left, [&](double start) { return start < cut; }, merged);
    appendWords(
        right, [&](double start) { return start >= cut; }, merged);
    return merged;
}

std::vector<float> ChunkProcessor::frameLevels() const
{
    const auto frame = static_cast<std::size_t>(ASRConstants::samplesPerEncoderFrame);
    std::vector<float> levels;
    for (std::size_t first = 0; first + frame <= m_audioSamples.size(); first += frame) {
        double energy = 0;
        for (std::size_t index = first; index < first + frame; ++index)
            energy += double(m_audioSamples[index]) * m_audioSamples[index];
        levels.push_back(static_cast<float>(std::sqrt(energy / static_cast<double>(frame))));
    }
    return levels;
}

double ChunkProcessor::speechLevel(std::span<const float> frameLevels)
{
    if (frameLevels.empty())
        return 0;
    std::vector<float> sorted(frameLevels.begin(), frameLevels.end());
    const auto loud = sorted.begin() + static_cast<std::ptrdiff_t>(loudPercentile * double(sorted.size() - 1));
    std::nth_element(sorted.begin(), loud, sorted.end());
    return speechLevelOfLoud * *loud;
}

std::vector<ChunkProcessor::Silence> ChunkProcessor::unheardSpeech(
    const Tokens& tokens, std::span<const float> frameLevels) const
{
    if (frameLevels.empty())
        return {};
    const double speech = speechLevel(frameLevels);
    std::vector<double> bounds { 0.0 };
    for (const auto& token : tokens)
        bounds.push_back(token.timestamp);
    bounds.push_back(static_cast<double>(frameLevels.size()));
    std::vector<Silence> unheard;
    for (std::size_t index = 0; index + 1 < bounds.size(); ++index) {
        const double first = index == 0 ? 0.0 : bounds[index] + 1;
        const double end = bounds[index + 1];
        if ((end - first) * frameDuration() < minimumUnheardSeconds)
            continue;
        const auto begin = frameLevels.begin() + static_cast<std::ptrdiff_t>(first);
        const auto stop = frameLevels.begin() + static_cast<std::ptrdiff_t>(std::min(end, double(frameLevels.size())));
        const auto loud = std::count_if(begin, stop, [&](float level) { return level > speech; });
        if (double(loud) >= speechFrameShare * double(stop - begin))
            unheard.push_back({ first, end });
    }
    return unheard;
}

ChunkProcessor::Tokens ChunkProcessor::decodeAlone(
    AsrManager& manager, std::int64_t start, std::int64_t end, std::stop_token stopToken) const
{
    const auto alone = window(start, end, true);
    const auto encoded = manager.encodeWindow(alone.samples, alone.options, stopToken);
    auto state = TdtDecoderState::makeOrStop();
    return tokensOf(
        manager.decodeWindow(encoded, alone.options, state, stopToken), encoded.encoderSequenceLength, manager);
}

std::vector<ChunkProcessor::Pass> ChunkProcessor::windowPasses(std::span<const float> frameLevels) const
{
    const auto frame = ASRConstants::samplesPerEncoderFrame;
    std::vector<Pass> passes;
    for (auto start : windowStarts(frameLevels)) {
        const auto end = std::min(start + windowSamples, static_cast<std::int64_t>(m_audioSamples.size()));
        passes.push_back({ start / frame, ASRConstants::calculateEncoderFrames(end), start / frame });
    }
    return passes;
}

ChunkProcessor::Tokens ChunkProcessor::recoverUnheardSpeech(
    Tokens tokens, AsrManager& manager, std::stop_token stopToken) const
{
    // What the windows missed is heard again in a pass of its own that
    // starts in a pause before or in it and ends a little after it; what
    // lies before that pass's first second is left to the next round.
    const auto levels = frameLevels();
    const auto frame = ASRConstants::samplesPerEncoderFrame;
    auto tried = windowPasses(levels);
    auto budget = static_cast<std::int64_t>(recoveryBudgetOfAudio * double(m_audioSamples.size()));
    bool spent = false;
    for (int round = 0; round < recoveryRounds && !spent; ++round) {
        const auto unheard = unheardSpeech(tokens, levels);
        if (unheard.empty())
            break;
        Tokens found;
        for (const auto& silence : unheard) {
            const auto pass = recoveryPass(levels, silence, round, tried);
            if (!pass)
                continue;
            const auto end = std::min(pass->end * frame, static_cast<std::int64_t>(m_audioSamples.size()));
            budget -= end - pass->start * frame;
            spent = budget < 0;
            if (spent)
                break;
            tried.push_back(*pass);
            const Silence taken { std::max(silence.first, double(pass->heardFrom)), silence.end };
            appendNewWords(decodeAlone(manager, pass->start * frame, end, stopToken), tokens, taken, found);
        }
        tokens.insert(tokens.end(), found.begin(), found.end());
        sortByTime(tokens);
    }
    return tokens;
}

std::int64_t ChunkProcessor::framesOf(double seconds) const
{
    return static_cast<std::int64_t>(std::lround(seconds / frameDuration()));
}

std::vector<ChunkProcessor::Pass> ChunkProcessor::candidatePasses(
    std::span<const float> frameLevels, const Silence& silence, int round) const
{
    // The quietest frame of each second is a candidate start, from three
    // seconds before the stretch on. Like a window, a pass that starts inside
    // speech hears its first second unlike the same audio further in (it
    // may start inside a word): what starts there is left to the next round,
    // unless the audio or a pause starts there.
    const auto second = framesOf(1.0);
    const auto first = std::max<std::int64_t>(0, static_cast<std::int64_t>(silence.first) - 3 * second);
    const auto last
        = std::min(static_cast<std::int64_t>(frameLevels.size()), static_cast<std::int64_t>(silence.end)) - 1;
    const auto audioEnd = ASRConstants::calculateEncoderFrames(static_cast<std::int64_t>(m_audioSamples.size()));
    const auto tail = recoveryTailSeconds + round % recoveryTailSteps;
    const auto end = std::min(audioEnd, static_cast<std::int64_t>(silence.end) + framesOf(tail));
    const double pause = 3 * pauseShareOfSpeech * speechLevel(frameLevels);
    std::vector<Pass> passes;
    for (auto from = first; from <= last; from += second) {
        const auto start = quietestFrame(frameLevels, from, std::min(last, from + second - 1));
        const bool inPause = start == 0 || loudness(frameLevels, start) < pause;
        const Pass pass { start, std::min(end, start + windowSamples / ASRConstants::samplesPerEncoderFrame),
            inPause ? start : start + framesOf(edgeSeconds) + 1 };
        // What it leaves unheard before it must be long enough to be found
        // again.
        const auto heardFrom = double(pass.heardFrom);
        const bool givesSome = heardFrom <= silence.end - double(second) / 2;
        const bool leavesNoneOrAStretch
            = heardFrom <= silence.first || heardFrom - silence.first >= leftStretchSeconds / frameDuration();
        if (givesSome && leavesNoneOrAStretch)
            passes.push_back(pass);
    }
    return passes;
}

std::optional<ChunkProcessor::Pass> ChunkProcessor::recoveryPass(
    std::span<const float> frameLevels, const Silence& silence, int round, std::span<const Pass> tried) const
{
    const auto spacing = framesOf(recoveryStartSpacingSeconds);
    const auto near = [&](std::int64_t a, std::int64_t b) { return std::abs(a - b) < spacing; };
    // Each round aims at another part of the stretch: what the network does
    // not hear from one start it may hear from another.
    const auto share = recoveryAims[static_cast<std::size_t>(round) % std::size(recoveryAims)];
    const double aim = silence.first + share * (silence.end - silence.first);
    // Where a pass starts decides more of what it hears than where it ends:
    // a start tried before comes last, with another end.
    const auto rank = [&](const Pass& pass) {
        const bool startTried
            = std::any_of(tried.begin(), tried.end(), [&](const Pass& other) { return near(other.start, pass.start); });
        return std::tuple(startTried, pass.heardFrom != pass.start, std::abs(double(pass.start) - aim));
    };
    std::optional<Pass> best;
    for (const auto& candidate : candidatePasses(frameLevels, silence, round)) {
        const bool again = std::any_of(tried.begin(), tried.end(),
            [&](const Pass& pass) { return near(pass.start, candidate.start) && near(pass.end, candidate.end); });
        if (!again && (!best || rank(candidate) < rank(*best)))
            best = candidate;
    }
    return best;
}

void ChunkProcessor::appendNewWords(const Tokens& heard, const Tokens& known, const Silence& silence, Tokens& out)
{
    const auto knownWords = wordsOf(known);
    const auto sameWord = [&](const Word& word, const Word& other, const Tokens& otherTokens) {
        return std::abs(word.start - other.start) <= sameWordFrames && word.end - word.first == other.end - other.first
            && std::equal(heard.begin() + static_cast<std::ptrdiff_t>(word.first),
                heard.begin() + static_cast<std::ptrdiff_t>(word.end),
                otherTokens.begin() + static_cast<std::ptrdiff_t>(other.first),
                [](const auto& a, const auto& b) { return a.token == b.token; });
    };
    // A word that reaches the token after the stretch (or starts on the one
    // before it) is the word the windows heard there, heard again.
    const auto inside = [&](const Word& word) {
        return word.start >= silence.first && heard[word.end - 1].timestamp < silence.end - 1;
    };
    const auto heardWords = wordsOf(heard);
    // Two words that start on one frame are not speech the network heard
    // but words it made up: such a pass gives nothing.
    const auto together = std::adjacent_find(heardWords.begin(), heardWords.end(),
        [&](const Word& a, const Word& b) { return inside(a) && inside(b) && a.start == b.start; });
    if (together != heardWords.end())
        return;
    for (const auto& word : heardWords) {
        if (!inside(word))
            continue;
        const bool alreadyHeard = std::any_of(
            knownWords.begin(), knownWords.end(), [&](const Word& other) { return sameWord(word, other, known); });
        if (!alreadyHeard)
            out.insert(out.end(), heard.begin() + static_cast<std::ptrdiff_t>(word.first),
                heard.begin() + static_cast<std::ptrdiff_t>(word.end));
    }
}

} // namespace orvanta
