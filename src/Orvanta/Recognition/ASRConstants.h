// The fixed geometry of the Parakeet models.
#pragma once

#include <cstdint>

namespace orvanta::ASRConstants {

inline constexpr std::int64_t melHopSize = 160; // samples per mel frame (10 ms)
inline constexpr std::int64_t encoderSubsampling = 8; // mel frames per encoder frame
inline constexpr std::int64_t samplesPerEncoderFrame = 1280; // 80 ms at 16 kHz
inline constexpr std::int64_t encoderHiddenSize = 1024;
inline constexpr std::int64_t decoderHiddenSize = 640;
inline constexpr double highWERThreshold = 0.15;
inline constexpr std::int64_t passSamples = 240000; // 15 s: one padded pass
inline constexpr std::int64_t minimumSamples = 16000; // 1 s
inline constexpr double secondsPerEncoderFrame = 0.08;

// Encoder frames covering a sample count, rounded up: 1281 -> 2.
inline constexpr std::int64_t calculateEncoderFrames(std::int64_t samples)
{
    return samples <= 0 ? 0 : (samples + samplesPerEncoderFrame - 1) / samplesPerEncoderFrame;
}

} // namespace orvanta::ASRConstants
