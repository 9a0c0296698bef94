/*
 * Keeps one window of samples and moves it to each requested start. When the start lies exactly
 * one step after the previous one, the overlap is shifted down and only the new tail is read; any
 * other start reads the whole window. The returned span views the shared buffer, so the next fill
 * overwrites it.
 */
#include "Orvanta/Diarization/SegmentationWindowReader.h"

#include <algorithm>

namespace orvanta {

SegmentationWindowReader::SegmentationWindowReader(
    const StreamingAudioSampleSource& source, std::int64_t windowSamples, std::int64_t step)
    : m_source(source)
    , m_totalSamples(source.sampleCount())
    , m_step(step)
    , m_window(static_cast<std::size_t>(windowSamples), 0.0f)
{
}

std::span<const float> SegmentationWindowReader::fill(std::int64_t start)
{
    const auto windowSamples = static_cast<std::int64_t>(m_window.size());
    if (m_step < windowSamples && m_previousStart && start == *m_previousStart + m_step)
        shiftRead(start);
    else
        fullRead(start);
    m_previousStart = start;
    return m_window;
}

void SegmentationWindowReader::shiftRead(std::int64_t start)
{
    const auto windowSamples = static_cast<std::int64_t>(m_window.size());
    const auto overlap = windowSamples - m_step;
    // With a window of 10 and a step of 4, samples 4 to 9 move to 0 to 5, and a start of 8 then
    // reads from 8 + 6 = 14. Copying forwards suits the overlap because the target lies before the
    // source.
    std::copy(m_window.begin() + m_step, m_window.end(), m_window.begin());
    const auto readStart = start + overlap;
    // If the source ends at 16, only 2 of those 4 samples are read; past the end the count is 0,
    // not negative.
    const auto toRead = std::clamp<std::int64_t>(m_totalSamples - readStart, 0, m_step);
    read(readStart, overlap, toRead);
}

void SegmentationWindowReader::fullRead(std::int64_t start)
{
    const auto windowSamples = static_cast<std::int64_t>(m_window.size());
    read(start, 0, std::clamp<std::int64_t>(m_totalSamples - start, 0, windowSamples));
}

// Reads count samples from source position from into the window at at, and
// clears the window after them.
void SegmentationWindowReader::read(std::int64_t from, std::int64_t at, std::int64_t count)
{
    const auto destination = std::span(m_window).subspan(static_cast<std::size_t>(at));
    if (count > 0)
        m_source.copySamples(destination, from, count);
    // After a shift the tail still holds old samples, so whatever the source could not fill must
    // be zeroed.
    std::fill(destination.begin() + count, destination.end(), 0.0f);
}

} // namespace orvanta
