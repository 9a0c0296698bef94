#include "Orvanta/Recognition/ChunkProcessor.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/AsrManager.h"

namespace orvanta {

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
};

ChunkProcessor::Window ChunkProcessor::window(std::int64_t start) const
{
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    const auto end = start + windowSamples;
    const auto count = std::min(end, total) - start;
    Window window;
    window.samples.assign(m_audioSamples.begin() + start, m_audioSamples.begin() + start + count);
    if (count < ASRConstants::passSamples)
        window.samples.resize(static_cast<size_t>(ASRConstants::passSamples), 0.0f);
    window.options.originalLength = count;
    window.options.actualAudioFrames = ASRConstants::calculateEncoderFrames(count);
    window.options.isLastChunk = end >= total;
    window.options.endsTranscription = window.options.isLastChunk;
    window.options.globalFrameOffset = static_cast<int>(start / ASRConstants::samplesPerEncoderFrame);
    return window;
}

ChunkProcessor::Tokens ChunkProcessor::tokensOf(const TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength)
{
    if (hypothesis.ySequence.empty() || encoderSequenceLength == 0)
        return {};
    if (hypothesis.timestamps.size() != hypothesis.ySequence.size()
        || hypothesis.tokenConfidences.size() != hypothesis.ySequence.size())
        throw ASRError::processingFailed("Token, timestamp, and confidence arrays are misaligned");
    Tokens tokens;
    for (size_t index = 0; index < hypothesis.ySequence.size(); ++index)
        tokens.push_back(
            { hypothesis.ySequence[index], hypothesis.timestamps[index], hypothesis.tokenConfidences[index] });
    return tokens;
}

std::vector<ChunkProcessor::Tokens> ChunkProcessor::decodeWindows(AsrManager& manager, std::stop_token stopToken) const
{
    // While one window decodes on this thread (the prediction and joint
    // networks), the next one is encoded on another: the
    // windows still decode one after another, each from a zeroed state.
    using Encoded = std::pair<Window, AsrManager::EncodedWindow>;
    const auto encode = [&](std::int64_t start) {
        auto next = window(start);
        auto encoded = manager.encodeWindow(next.samples, next.options, stopToken);
        return Encoded { std::move(next), std::move(encoded) };
    };
    auto state = TdtDecoderState::makeOrStop();
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    std::vector<Tokens> windows;
    auto pending = std::async(std::launch::async, encode, 0);
    for (std::int64_t start = 0;; start += strideSamples()) {
        auto [current, encoded] = pending.get();
        const auto next = start + strideSamples();
        if (!current.options.isLastChunk && next < total)
            pending = std::async(std::launch::async, encode, next);
        state.reset();
        const auto hypothesis = manager.decodeWindow(encoded, current.options, state, stopToken);
        windows.push_back(tokensOf(hypothesis, encoded.encoderSequenceLength));
        if (current.options.isLastChunk || next >= total)
            break;
    }
    return windows;
}

ASRResult ChunkProcessor::process(
    AsrManager& manager, std::chrono::steady_clock::time_point startTime, std::stop_token stopToken)
{
    const auto total = static_cast<std::int64_t>(m_audioSamples.size());
    const auto windows = decodeWindows(manager, stopToken);
    Tokens merged = windows.empty() ? Tokens {} : windows.front();
    for (size_t index = 1; index < windows.size(); ++index)
        merged = mergeChunks(merged, windows[index]);
    std::stable_sort(
        merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });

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

bool ChunkProcessor::matches(const IndexedToken& a, const IndexedToken& b, double tolerance) const
{
    return a.token.token == b.token.token && std::abs(a.start - b.start) < tolerance;
}

ChunkProcessor::Tokens ChunkProcessor::midpointMerge(const Tokens& left, const Tokens& right, double midpoint) const
{
    Tokens merged;
    for (const auto& record : left) {
        if (record.timestamp * frameDuration() <= midpoint)
            merged.push_back(record);
    }
    for (const auto& record : right) {
        if (record.timestamp * frameDuration() >= midpoint)
            merged.push_back(record);
    }
    return merged;
}

ChunkProcessor::Tokens ChunkProcessor::mergeChunks(const Tokens& left, const Tokens& right) const
{
    if (left.empty())
        return right;
    if (right.empty())
        return left;
    const double frame = frameDuration();
    const double leftEnd = (left.back().timestamp + 1) * frame;
    const double rightStart = right.front().timestamp * frame;
    if (leftEnd <= rightStart) {
        Tokens joined = left;
        joined.insert(joined.end(), right.begin(), right.end());
        return joined;
    }
    std::vector<IndexedToken> overlapLeft, overlapRight;
    for (size_t index = 0; index < left.size(); ++index) {
        const double start = left[index].timestamp * frame;
        if (start + frame > rightStart - m_overlapSeconds)
            overlapLeft.push_back({ index, left[index], start, start + frame });
    }
    for (size_t index = 0; index < right.size(); ++index) {
        const double start = right[index].timestamp * frame;
        if (start < leftEnd + m_overlapSeconds)
            overlapRight.push_back({ index, right[index], start, start + frame });
    }
    const double midpoint = (leftEnd + rightStart) / 2;
    if (overlapLeft.size() < 2 || overlapRight.size() < 2)
        return midpointMerge(left, right, midpoint);
    const double tolerance = m_overlapSeconds / 2;
    auto pairs = findBestContiguousPairs(overlapLeft, overlapRight, tolerance);
    if (pairs.size() < overlapLeft.size() / 2) {
        pairs = findLongestCommonSubsequencePairs(overlapLeft, overlapRight, tolerance);
        if (pairs.empty())
            return midpointMerge(left, right, midpoint);
    }
    return mergeUsingMatches(pairs, overlapLeft, overlapRight, left, right);
}

ChunkProcessor::Pairs ChunkProcessor::findBestContiguousPairs(
    const std::vector<IndexedToken>& overlapLeft, const std::vector<IndexedToken>& overlapRight, double tolerance) const
{
    Pairs best;
    for (size_t i = 0; i < overlapLeft.size(); ++i) {
        for (size_t j = 0; j < overlapRight.size(); ++j) {
            Pairs run;
            for (size_t k = 0; i + k < overlapLeft.size() && j + k < overlapRight.size()
                 && matches(overlapLeft[i + k], overlapRight[j + k], tolerance);
                 ++k)
                run.emplace_back(i + k, j + k);
            if (run.size() > best.size())
                best = std::move(run);
        }
    }
    return best;
}

ChunkProcessor::Pairs ChunkProcessor::findLongestCommonSubsequencePairs(
    const std::vector<IndexedToken>& overlapLeft, const std::vector<IndexedToken>& overlapRight, double tolerance) const
{
    const auto m = overlapLeft.size();
    const auto n = overlapRight.size();
    std::vector<std::vector<int>> table(m + 1, std::vector<int>(n + 1, 0));
    for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 1; j <= n; ++j) {
            table[i][j] = matches(overlapLeft[i - 1], overlapRight[j - 1], tolerance)
                ? table[i - 1][j - 1] + 1
                : std::max(table[i - 1][j], table[i][j - 1]);
        }
    }
    Pairs pairs;
    for (size_t i = m, j = n; i >= 1 && j >= 1;) {
        if (matches(overlapLeft[i - 1], overlapRight[j - 1], tolerance)) {
            pairs.emplace_back(i - 1, j - 1);
            --i;
            --j;
        } else if (table[i - 1][j] > table[i][j - 1]) {
            --i;
        } else {
            --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

ChunkProcessor::Tokens ChunkProcessor::mergeUsingMatches(const Pairs& matches,
    const std::vector<IndexedToken>& overlapLeft, const std::vector<IndexedToken>& overlapRight, const Tokens& left,
    const Tokens& right) const
{
    std::vector<std::pair<size_t, size_t>> positions;
    for (const auto& [l, r] : matches)
        positions.emplace_back(overlapLeft[l].index, overlapRight[r].index);
    Tokens merged(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(positions.front().first));
    for (size_t k = 0; k < positions.size(); ++k) {
        const auto [leftPos, rightPos] = positions[k];
        merged.push_back(left[leftPos]);
        if (k + 1 == positions.size())
            break;
        const auto [nextLeft, nextRight] = positions[k + 1];
        const auto leftGap = nextLeft - leftPos - 1;
        const auto rightGap = nextRight - rightPos - 1;
        if (rightGap > leftGap)
            merged.insert(merged.end(), right.begin() + static_cast<std::ptrdiff_t>(rightPos + 1),
                right.begin() + static_cast<std::ptrdiff_t>(nextRight));
        else
            merged.insert(merged.end(), left.begin() + static_cast<std::ptrdiff_t>(leftPos + 1),
                left.begin() + static_cast<std::ptrdiff_t>(nextLeft));
    }
    merged.insert(merged.end(), right.begin() + static_cast<std::ptrdiff_t>(positions.back().second + 1), right.end());
    return merged;
}

} // namespace orvanta
