#include "Orvanta/Diarization/DiskBackedAudioSampleSource.h"

#include <system_error>

namespace orvanta {

DiskBackedAudioSampleSource::DiskBackedAudioSampleSource(
    std::shared_ptr<const platform::MappedFile> mappedData, std::filesystem::path fileURL)
    : m_mappedData(std::move(mappedData))
    , m_fileURL(std::move(fileURL))
{
    // A mapping starts on a page boundary and a copy comes from the allocator,
    // so the bytes are aligned for floats; a trailing partial sample is dropped.
    const auto bytes = m_mappedData->bytes();
    m_samples = { reinterpret_cast<const float*>(bytes.data()), bytes.size() / floatStride };
}

void DiskBackedAudioSampleSource::cleanup() const
{
    std::error_code ignored;
    std::filesystem::remove(m_fileURL, ignored);
}

} // namespace orvanta
