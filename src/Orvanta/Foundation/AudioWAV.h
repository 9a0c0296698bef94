// Encodes float samples as the bytes of a 16-bit mono PCM WAV file, for the
// audio the speech synthesiser writes out. The samples are peak-normalised
// first, so the loudest one becomes full scale.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace orvanta::AudioWAV {

// The largest sample count whose data size still fits the header's 32-bit
// chunk size (36 + 2 × count).
inline constexpr std::size_t maximumSampleCount = 2'147'483'629;

// The largest sample rate whose byte rate (2 × rate) still fits 32 bits.
inline constexpr double maximumSampleRate = 2'147'483'647.0;

// The 44-byte header and the samples, little-endian. The rate is truncated to
// whole hertz. Throws std::invalid_argument for a rate that is not a number
// from 0 to maximumSampleRate or for more than maximumSampleCount samples.
std::string data(std::span<const float> samples, double sampleRate);

} // namespace orvanta::AudioWAV
