#include "Orvanta/Recognition/ChunkProcessor.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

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
// Decoding a stretch again starts in the quietest frame of a span near its
// start: the second before it, the second before that, and at last inside it,
// further in at each try (the network may hear again from a later pause on;
// what lies before that start is tried again in the next round). It ends this
// far after the stretch.
struct RecoverySpan {
    double first;
    double last;
};
constexpr RecoverySpan recoverySpans[] { { -1.0, 0.0 }, { -2.0, -1.0 }, { 0.5, 3.0 }, { 3.0, 6.0 }, { -1.0, 0.0 } };
constexpr double recoveryTailSeconds = 1.0;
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

std::int64_t ChunkProcessor::quietestFrame(std::span<const float> frameLevels, std::int64_t first, std::int64_t last)
{
    // A frame's loudness is that of the three around it: a start inside a
    // pause, not in a dip between two sounds.
    const auto count = static_cast<std::int64_t>(frameLevels.size());
    const auto loudness = [&](std::int64_t frame) {
        float sum = 0;
        for (auto at = std::max<std::int64_t>(0, frame - 1); at <= std::min(count - 1, frame + 1); ++at)
            sum += frameLevels[static_cast<std::size_t>(at)];
        return sum;
    };
    auto quietest = last;
    for (auto frame = last; frame >= first; --frame) {
        if (frame < count && loudness(frame) < loudness(quietest))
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

std::vector<ChunkProcessor::Silence> ChunkProcessor::unheardSpeech(
    const Tokens& tokens, std::span<const float> frameLevels) const
{
    if (frameLevels.empty())
        return {};
    std::vector<float> sorted(frameLevels.begin(), frameLevels.end());
    const auto loud = sorted.begin() + static_cast<std::ptrdiff_t>(loudPercentile * double(sorted.size() - 1));
    std::nth_element(sorted.begin(), loud, sorted.end());
    const double speechLevel = speechLevelOfLoud * *loud;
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
        const auto speech = std::count_if(begin, stop, [&](float level) { return level > speechLevel; });
        if (double(speech) >= speechFrameShare * double(stop - begin))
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

ChunkProcessor::Tokens ChunkProcessor::recoverUnheardSpeech(
    Tokens tokens, AsrManager& manager, std::stop_token stopToken) const
{
    // What the windows missed is heard again in a pass of its own that
    // starts in a pause near it; each try starts in the next span.
    const auto levels = frameLevels();
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    const auto frame = ASRConstants::samplesPerEncoderFrame;
    const auto frames = [&](double seconds) { return static_cast<std::int64_t>(seconds / frameDuration()); };
    const auto tail = static_cast<std::int64_t>(recoveryTailSeconds * static_cast<double>(m_sampleRate));
    for (const auto& span : recoverySpans) {
        const auto unheard = unheardSpeech(tokens, levels);
        if (unheard.empty())
            break;
        Tokens found;
        for (const auto& silence : unheard) {
            const auto first = static_cast<std::int64_t>(silence.first);
            const auto earliest = std::max<std::int64_t>(0, first + frames(span.first));
            const auto latest = std::min(static_cast<std::int64_t>(silence.end) - 1, first + frames(span.last));
            const auto start = quietestFrame(levels, earliest, std::max(earliest, latest)) * frame;
            const auto after = static_cast<std::int64_t>(silence.end) * frame + tail;
            const auto end = std::min({ total, start + windowSamples, after });
            if (end - start < ASRConstants::minimumSamples)
                continue;
            const auto heard = decodeAlone(manager, start, end, stopToken);
            appendNewWords(heard, tokens, silence, found);
        }
        tokens.insert(tokens.end(), found.begin(), found.end());
        sortByTime(tokens);
    }
    return tokens;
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
    for (const auto& word : wordsOf(heard)) {
        if (word.start < silence.first - 1 || word.start >= silence.end)
            continue;
        const bool alreadyHeard = std::any_of(
            knownWords.begin(), knownWords.end(), [&](const Word& other) { return sameWord(word, other, known); });
        if (!alreadyHeard)
            out.insert(out.end(), heard.begin() + static_cast<std::ptrdiff_t>(word.first),
                heard.begin() + static_cast<std::ptrdiff_t>(word.end));
    }
}

} // namespace orvanta
