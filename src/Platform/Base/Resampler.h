// Converts a stream of interleaved float frames from one sample rate to
// another and to one channel (the average of the channels), with a
// high-quality band-limited filter. Feed blocks of any size through process()
// and call finish() at the end of the stream to drain the filter: every input
// frame is converted once and in order, and the output is aligned with the
// input (the filter's delay is taken out), so the blocks of a microphone tap
// give the same samples as one call over the whole recording.
//
// Not thread-safe: one stream, one owner. Cost: a few tens of multiply-adds
// per output sample; memory: the filter's state, a few kilobytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace platform {

// A failure of the filter itself (creating or running it).
class ResamplerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resampler {
public:
    // Throws std::invalid_argument unless both rates are finite and positive
    // and there is at least one channel; ResamplerError when the filter
    // cannot be made for these rates.
    Resampler(double sourceRate, double targetRate, std::uint32_t channels);
    ~Resampler();
    Resampler(Resampler&&) noexcept;
    Resampler& operator=(Resampler&&) noexcept;

    // Converts whole frames (a multiple of the channel count, else
    // std::invalid_argument) and returns the mono output ready so far; the
    // filter holds back the rest until later input or finish().
    std::vector<float> process(std::span<const float> interleaved);
    void process(std::span<const float> interleaved, std::vector<float>& output);

    // Ends the stream: returns what the filter still holds and makes the
    // resampler ready for a new stream with the same settings.
    std::vector<float> finish();
    void finish(std::vector<float>& output);

    // The whole signal in one call; the same samples as process() + finish().
    static std::vector<float> convert(
        std::span<const float> interleaved, double sourceRate, double targetRate, std::uint32_t channels);

    double sourceRate() const { return m_sourceRate; }
    double targetRate() const { return m_targetRate; }
    std::uint32_t channels() const { return m_channels; }

private:
    struct Filter;

    std::span<const float> mixDown(std::span<const float> interleaved);
    void filter(std::span<const float> mono, std::vector<float>& output);
    void drain(std::vector<float>& output);
    std::size_t outputRoomFor(std::size_t inputFrames) const;

    double m_sourceRate;
    double m_targetRate;
    std::uint32_t m_channels;
    std::unique_ptr<Filter> m_filter; // none when the rates are equal
    std::vector<float> m_mono;
};

} // namespace platform
