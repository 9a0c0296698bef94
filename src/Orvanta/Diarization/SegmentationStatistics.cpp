/*
 * Gathers counters and sums frame by frame, adds up window counts and times beside them, and turns
 * them into text when asked. The totals only grow, with no reset, so one object describes one run.
 * Speech is counted in two ways that can disagree: by the winning class, and by how unlikely the
 * empty class is. Each average or ratio is formed only after its divisor is known to be above
 * zero.
 */
#include "Orvanta/Diarization/SegmentationStatistics.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace orvanta {
namespace {

double milliseconds(std::chrono::nanoseconds time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

} // namespace

SegmentationStatistics::SegmentationStatistics(float speechOnsetThreshold)
    : m_speechOnsetThreshold(speechOnsetThreshold)
{
}

// The span must hold at least one value, since class 0, the empty class, is read for every frame.
void SegmentationStatistics::addFrame(std::span<const float> probabilities, std::size_t winner, bool winnerHasSpeaker)
{
    // A model with seven classes fills only the first seven sums, and the eighth stays 0.
    const auto counted = std::min(classCount, probabilities.size());
    for (std::size_t index = 0; index < counted; ++index)
        m_classProbabilitySums[index] += probabilities[index];
    if (winner < classCount)
        ++m_classCounts[winner];
    const float empty = probabilities[0];
    // The mask can count a frame that the empty class wins. With an empty probability of 0.4 and
    // two speakers at 0.3 each, 1 - 0.4 = 0.6 passes a threshold of 0.5.
    if (std::clamp(1.0f - empty, 0.0f, 1.0f) >= m_speechOnsetThreshold)
        ++m_maskSpeechFrames;
    if (!winnerHasSpeaker)
        return;
    const float winning = probabilities[std::min(winner, classCount - 1)];
    ++m_speechFrames;
    m_winningMinimum = std::min(m_winningMinimum, winning);
    m_winningMaximum = std::max(m_winningMaximum, winning);
    // The buckets are cumulative: a winning probability of 0.92 is counted at 0.5, 0.7, 0.8 and
    // 0.9. Their sum can therefore exceed the number of speech frames.
    for (std::size_t index = 0; index < confidenceThresholds.size(); ++index)
        if (winning >= confidenceThresholds[index])
            ++m_distribution[index];
    m_winningSum += winning;
    m_emptyClassSum += empty;
}

std::vector<std::string> SegmentationStatistics::summary(
    std::int64_t frames, std::int64_t decodedWindows, double frameDuration) const
{
    std::vector<std::string> lines;
    const auto total = std::accumulate(m_classCounts.begin(), m_classCounts.end(), std::int64_t { 0 });
    if (total > 0) {
        // Every winner other than class 0 counts as speech: 100 frames with 60 empty ones give 40
        // and a ratio of 0.400.
        const auto speech = total - m_classCounts[0];
        lines.push_back(fmt::format("Segmentation histogram: speechFrames={} totalFrames={} speechRatio={:.3f} "
                                    "avgNonSpeechProb={:.3f}",
            speech, total, static_cast<double>(speech) / static_cast<double>(total),
            m_classProbabilitySums[0] / static_cast<double>(total)));
    }
    // The divisor is the frames of all decoded windows, such as 500 × 4 = 2000. With 500 mask
    // frames of 0.02 seconds, the line reports a ratio of 0.250 and 10.0s.
    if (const auto allFrames = frames * decodedWindows; allFrames > 0)
        lines.push_back(fmt::format("Segmentation mask speech frames = {} / {} (ratio={:.3f}, speechSeconds≈{:.1f}s)",
            m_maskSpeechFrames, allFrames, static_cast<double>(m_maskSpeechFrames) / static_cast<double>(allFrames),
            frameDuration * static_cast<double>(m_maskSpeechFrames)));
    // Without a speech frame the minimum and maximum still hold their start values 1 and 0, which
    // would mislead in a log.
    if (m_speechFrames > 0) {
        lines.push_back(fmt::format("Winning speaker probability stats: count={}, avg={:.3f}, min={:.3f}, max={:.3f}",
            m_speechFrames, m_winningSum / static_cast<double>(m_speechFrames), m_winningMinimum, m_winningMaximum));
        std::vector<std::string> items;
        for (std::size_t index = 0; index < confidenceThresholds.size(); ++index)
            items.push_back(fmt::format("≥{:.3f}:{}", confidenceThresholds[index], m_distribution[index]));
        lines.push_back(fmt::format("Winning probability distribution {}", fmt::join(items, ", ")));
        lines.push_back(fmt::format("Empty-class probability on speech frames: avg={:.3f}",
            m_emptyClassSum / static_cast<double>(m_speechFrames)));
    }
    if (m_windows > 0)
        lines.push_back(timingLine());
    return lines;
}

std::string SegmentationStatistics::timingLine() const
{
    if (m_windows == 0)
        return {};
    // As a double the count keeps the fractions: 120 ms over 48 windows gives 2.5000 ms each.
    const auto windows = static_cast<double>(m_windows);
    return fmt::format("Segmentation timings: windows={} prepareTotal={:.2f}ms (perWindow={:.4f}ms) "
                       "predictionTotal={:.2f}ms (perWindow={:.4f}ms)",
        m_windows, milliseconds(m_prepareTime), milliseconds(m_prepareTime) / windows, milliseconds(m_predictionTime),
        milliseconds(m_predictionTime) / windows);
}

} // namespace orvanta
