// What one segmentation run saw, for its diagnostic log lines only: how often
// each powerset class won, how sure the model was on speech frames, how much
// of the recording the speech mask covers, and where the time went. Nothing
// here feeds back into the result. One run, one owner.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvanta {

class SegmentationStatistics {
public:
    static constexpr std::size_t classCount = 8;
    static constexpr std::array<float, 9> confidenceThresholds
        = { 0.5f, 0.7f, 0.8f, 0.9f, 0.95f, 0.98f, 0.99f, 0.995f, 0.999f };

    explicit SegmentationStatistics(float speechOnsetThreshold);

    // One decoded frame: its class probabilities, the winning class and
    // whether that class holds a speaker.
    void addFrame(std::span<const float> probabilities, std::size_t winner, bool winnerHasSpeaker);
    void addWindows(std::int64_t windows) { m_windows += windows; }
    void addPrepareTime(std::chrono::nanoseconds time) { m_prepareTime += time; }
    void addPredictionTime(std::chrono::nanoseconds time) { m_predictionTime += time; }

    // The summary lines, in order, each only when it has something to say.
    // frames is the model's frames per window, frameDuration its seconds.
    std::vector<std::string> summary(std::int64_t frames, std::int64_t decodedWindows, double frameDuration) const;
    // The timing line alone; empty when no window was submitted.
    std::string timingLine() const;

private:
    float m_speechOnsetThreshold;
    std::array<std::int64_t, classCount> m_classCounts {};
    std::array<float, classCount> m_classProbabilitySums {};
    std::array<std::int64_t, confidenceThresholds.size()> m_distribution {};
    std::int64_t m_speechFrames = 0;
    std::int64_t m_maskSpeechFrames = 0;
    double m_winningSum = 0;
    double m_emptyClassSum = 0;
    float m_winningMinimum = 1.0f;
    float m_winningMaximum = 0.0f;
    std::int64_t m_windows = 0;
    std::chrono::nanoseconds m_prepareTime { 0 };
    std::chrono::nanoseconds m_predictionTime { 0 };
};

} // namespace orvanta
