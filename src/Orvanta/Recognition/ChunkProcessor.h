// Transcribes audio longer than one pass: overlapping windows, each decoded
// from a zeroed state, joined into one time-ordered token list by cutting
// each overlap at a time where neither window starts a word. A stretch of
// speech in which the windows heard nothing is decoded again on its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/ASRResult.h"

namespace orvanta {

class AsrManager;
struct TdtHypothesis;

class ChunkProcessor {
public:
    // The network is sometimes deaf to a whole window, the more so when it
    // starts inside speech or holds two recordings one after the other:
    // windows start in a pause where there is one, they are 30 s so that
    // there are few starts, and a stretch of speech that no window heard is
    // decoded again.
    static constexpr std::int64_t windowSamples = 480000; // 30 s
    static constexpr std::int64_t halfWindowSamples = windowSamples / 2;
    // The encoder hears the first and last second of a window unlike the
    // same audio inside a longer one: neighbouring windows are cut at least
    // that far from either end.
    static constexpr double edgeSeconds = 1.0;

    struct TokenRecord {
        int token;
        int timestamp; // encoder frame from the start of the whole audio
        float confidence;
        bool startsWord = true; // its piece begins a word; the others continue the word before
        bool operator==(const TokenRecord&) const = default;
    };
    using Tokens = std::vector<TokenRecord>;

    // The encoder frames (of the whole audio) that two neighbouring windows
    // both hold: from the right window's first to the left window's end.
    struct Overlap {
        double first;
        double end;
    };

    ChunkProcessor(
        std::span<const float> audioSamples, AppLogger logger, std::int64_t sampleRate, double overlapSeconds);

    ASRResult process(
        AsrManager& manager, std::chrono::steady_clock::time_point startTime, std::stop_token stopToken = {});

    std::int64_t strideSamples() const;
    // Where each window starts, in samples, given the RMS level of every
    // encoder frame: on a frame, at most a stride after the one before, and
    // at its quietest frame of the startSearchSeconds before that.
    std::vector<std::int64_t> windowStarts(std::span<const float> frameLevels) const;
    static constexpr double startSearchSeconds = 4.0;

    // The left list's words that start before the cut, then the right
    // list's words that start at or after it.
    Tokens mergeChunks(const Tokens& left, const Tokens& right, const Overlap& overlap) const;
    // The frame in the middle part of the overlap farthest from every word
    // start of both lists (the nearest to the middle among equals).
    double cutFrame(const Tokens& left, const Tokens& right, const Overlap& overlap) const;

    // A stretch between two tokens (or an end of the audio) with no token.
    struct Silence {
        double first; // the frame after the last token before it
        double end; // the frame of the first token after it
    };
    // The stretches of at least minimumUnheardSeconds in which most frames
    // are loud enough for speech, given the RMS level of every encoder frame.
    std::vector<Silence> unheardSpeech(const Tokens& tokens, std::span<const float> frameLevels) const;
    static constexpr double minimumUnheardSeconds = 1.5;
    // The heard words that lie in the stretch, before the frame of the token
    // after it, and that the known list does not hold at about the same
    // time; none when two of them start on one frame.
    static void appendNewWords(const Tokens& heard, const Tokens& known, const Silence& silence, Tokens& out);
    // A pass decoded on its own, in encoder frames, and the frame from which
    // its words are taken.
    struct Pass {
        std::int64_t start;
        std::int64_t end;
        std::int64_t heardFrom;
        bool operator==(const Pass&) const = default;
    };
    // The next pass over an unheard stretch in a round of its recovery,
    // given the passes so far (the windows among them). It starts at the
    // quietest frame of one second from 3 s before the stretch on and gives
    // half a second of it at least: a start no pass took, then a pause, then
    // the one nearest the round's aim in the stretch come first. None starts
    // and ends within half a second of a pass before; it ends 1.5 to 3.5 s
    // after the stretch.
    std::optional<Pass> recoveryPass(
        std::span<const float> frameLevels, const Silence& silence, int round, std::span<const Pass> tried) const;
    // A tenth of the level of the recording's loud frames (its 95th percentile).
    static double speechLevel(std::span<const float> frameLevels);

private:
    double frameDuration() const { return 1280.0 / static_cast<double>(m_sampleRate); }
    struct Window;
    Window window(std::int64_t start, std::int64_t end, bool last) const;
    static Tokens tokensOf(
        const TdtHypothesis& hypothesis, std::int64_t encoderSequenceLength, const AsrManager& manager);
    Tokens decodeWindows(AsrManager& manager, std::stop_token stopToken) const;
    Tokens decodeAlone(AsrManager& manager, std::int64_t start, std::int64_t end, std::stop_token stopToken) const;
    Tokens recoverUnheardSpeech(Tokens tokens, AsrManager& manager, std::stop_token stopToken) const;
    std::vector<float> frameLevels() const;
    std::int64_t framesOf(double seconds) const;
    // The windows as passes: where they start and end.
    std::vector<Pass> windowPasses(std::span<const float> frameLevels) const;
    // The passes over the stretch that a round may choose from.
    std::vector<Pass> candidatePasses(std::span<const float> frameLevels, const Silence& silence, int round) const;
    static float loudness(std::span<const float> frameLevels, std::int64_t frame);
    static std::int64_t quietestFrame(std::span<const float> frameLevels, std::int64_t first, std::int64_t last);

    std::span<const float> m_audioSamples;
    AppLogger m_logger;
    std::int64_t m_sampleRate;
    double m_overlapSeconds;
};

} // namespace orvanta
