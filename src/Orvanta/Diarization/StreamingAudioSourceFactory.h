// Makes a disk-backed sample source from any audio file the platform reads:
// the file is converted block by block to mono 32-bit float samples at the
// requested rate and streamed to a temporary raw file of the user's temporary
// folder, which is then mapped. Memory stays at a few blocks whatever the
// length of the recording. Synchronous; one factory may serve several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "Orvanta/Diarization/DiskBackedAudioSampleSource.h"
#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {

class StreamingAudioSourceFactory {
public:
    static constexpr std::int64_t inputBlockFrames = 16384;
    static constexpr std::int64_t minimumOutputFrames = 1024;

    struct Result {
        DiskBackedAudioSampleSource source;
        double loadDuration; // seconds: opening, conversion, flushing and mapping
    };

    // Throws StreamingAudioError, or OfflineDiarizationError (cancelled) when
    // stopToken is triggered. The temporary file, readable by its owner only,
    // is removed on every failure; on success the source owns it.
    Result makeDiskBackedSource(
        const std::filesystem::path& file, int targetSampleRate, std::stop_token stopToken = {}) const;

    // ⌈target × 16384 / input⌉: the output frames that one input block gives.
    static std::int64_t outputCapacity(double inputRate, double targetRate);

    // "orvanta-streaming-" + a new random UUID + ".raw" in the temporary folder.
    static std::filesystem::path makeTemporaryURL();

private:
    AppLogger m_logger { "StreamingAudioSourceFactory" };
};

} // namespace orvanta
