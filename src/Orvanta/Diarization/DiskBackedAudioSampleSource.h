// A sample source over a temporary file of raw 32-bit float samples, mapped
// into memory so that a recording of hours need not fit in it. Copies share
// the file; whoever ran the pipeline calls cleanup() once after the last read.
#pragma once

#include <filesystem>
#include <memory>

#include "Orvanta/Diarization/StreamingAudioSampleSource.h"
#include "Platform/Base/MappedFile.h"

namespace orvanta {

class DiskBackedAudioSampleSource final : public StreamingAudioSampleSource {
public:
    static constexpr std::int64_t floatStride = 4; // bytes per sample

    DiskBackedAudioSampleSource(std::shared_ptr<const platform::MappedFile> mappedData, std::filesystem::path fileURL);

    const std::filesystem::path& fileURL() const { return m_fileURL; }

    std::int64_t sampleCount() const override { return static_cast<std::int64_t>(m_samples.size()); }
    void copySamples(std::span<float> destination, std::int64_t offset, std::int64_t count) const override
    {
        copyBounded(m_samples, destination, offset, count);
    }

    // Removes the file; the mapping stays readable until the last copy goes.
    // A failure to remove is ignored, and a second call is harmless.
    void cleanup() const;

private:
    std::shared_ptr<const platform::MappedFile> m_mappedData;
    std::filesystem::path m_fileURL;
    std::span<const float> m_samples;
};

} // namespace orvanta
