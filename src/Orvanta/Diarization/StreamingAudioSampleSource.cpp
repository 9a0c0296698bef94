/*
 * Clamps a requested range to the samples that exist and to the room in the destination before
 * copying.
 */
#include "Orvanta/Diarization/StreamingAudioSampleSource.h"

#include <algorithm>

namespace orvanta {

void StreamingAudioSampleSource::copyBounded(
    std::span<const float> samples, std::span<float> destination, std::int64_t offset, std::int64_t count)
{
    const auto total = static_cast<std::int64_t>(samples.size());
    const auto start = std::max<std::int64_t>(offset, 0);
    if (count <= 0 || start >= total)
        return;
    // With 100 samples, offset 90 and count 20, 10 are copied.
    const auto copied = std::min({ count, total - start, static_cast<std::int64_t>(destination.size()) });
    std::copy_n(samples.begin() + start, copied, destination.begin());
}

} // namespace orvanta
