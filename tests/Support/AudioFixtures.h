// Signals and measurements for audio tests: recorded speech from the
// system's speech test data, copies of it made with the sox tool, pure tones,
// and the correlation and dominant frequency of a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// A 3-second read-speech clip: 16 kHz, mono, 16-bit WAV, 47840 frames.
std::filesystem::path speechClip();
inline constexpr std::size_t speechClipFrames = 47840;

// Runs sox with these arguments (no shell); throws std::runtime_error when it fails.
void runSox(const std::vector<std::string>& arguments);

// A sine of the given frequency at 0.5 amplitude, the same in every channel, interleaved.
std::vector<float> tone(double frequency, double sampleRate, std::size_t frames, std::uint32_t channels = 1);

// Pearson correlation of the common prefix of two signals.
double correlation(std::span<const float> first, std::span<const float> second);

// The frequency of the strongest bin of a plain DFT over the first 4096 samples.
double dominantFrequency(std::span<const float> samples, double sampleRate);

} // namespace testing_support
