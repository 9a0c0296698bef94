// Transcribes audio longer than one pass: overlapping windows of 239840
// samples, each decoded from a zeroed state, merged into one time-ordered
// token list by matching the tokens that neighbouring windows share in
// their overlap.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/ASRResult.h"

namespace orvanta {

class AsrManager;

class ChunkProcessor {
public:
    static constexpr std::int64_t windowSamples = 239840; // 1499 mel frames
    static constexpr std::int64_t halfWindowSamples = 119920;

    struct TokenRecord {
        int token;
        int timestamp; // encoder frame from the start of the whole audio
        float confidence;
        bool operator==(const TokenRecord&) const = default;
    };
    using Tokens = std::vector<TokenRecord>;
    using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

    struct IndexedToken {
        std::size_t index;
        TokenRecord token;
        double start;
        double end;
    };

    ChunkProcessor(
        std::span<const float> audioSamples, AppLogger logger, std::int64_t sampleRate, double overlapSeconds);

    ASRResult process(
        AsrManager& manager, std::chrono::steady_clock::time_point startTime, std::stop_token stopToken = {});

    std::int64_t strideSamples() const;

    Tokens mergeChunks(const Tokens& left, const Tokens& right) const;
    Pairs findBestContiguousPairs(const std::vector<IndexedToken>& overlapLeft,
        const std::vector<IndexedToken>& overlapRight, double tolerance) const;
    Pairs findLongestCommonSubsequencePairs(const std::vector<IndexedToken>& overlapLeft,
        const std::vector<IndexedToken>& overlapRight, double tolerance) const;
    Tokens mergeUsingMatches(const Pairs& matches, const std::vector<IndexedToken>& overlapLeft,
        const std::vector<IndexedToken>& overlapRight, const Tokens& left, const Tokens& right) const;

private:
    double frameDuration() const { return 1280.0 / static_cast<double>(m_sampleRate); }
    bool matches(const IndexedToken& a, const IndexedToken& b, double tolerance) const;
    Tokens midpointMerge(const Tokens& left, const Tokens& right, double midpoint) const;
    // One window's padded samples and pass options.
    struct Window;
    Window window(std::int64_t start) const;
    static Tokens tokensOf(const struct TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength);
    std::vector<Tokens> decodeWindows(AsrManager& manager, std::stop_token stopToken) const;

    std::span<const float> m_audioSamples;
    AppLogger m_logger;
    std::int64_t m_sampleRate;
    double m_overlapSeconds;
};

} // namespace orvanta
