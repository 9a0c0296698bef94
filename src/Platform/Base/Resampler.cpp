/*
 * Mixes each block down to mono, then runs it through a one-channel soxr filter, or copies it
 * straight out when the rates are equal. The filter may hold back output that finish() later
 * drains, so the blocks of a stream must go through the same object in order, with finish() last.
 * The versions that take a vector append to it and leave earlier samples in place; m_mono is
 * working space reused from block to block.
 */
#include "Platform/Base/Resampler.h"

#include <cmath>

#include <fmt/format.h>
#include <soxr.h>

namespace platform {
namespace {

// Room for the few frames the filter may release beyond the rate ratio in
// one call, so that a call rarely needs a second round.
constexpr std::size_t outputHeadroomFrames = 64;

bool isUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

} // namespace

// Owns the soxr handle, so that it is deleted once. Copying is ruled out, as two owners would
// delete the same handle.
struct Resampler::Filter {
    explicit Filter(soxr_t created)
        : handle(created)
    {
    }
    ~Filter() { soxr_delete(handle); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    soxr_t handle;
};

Resampler::Resampler(double sourceRate, double targetRate, std::uint32_t channels)
    : m_sourceRate(sourceRate)
    , m_targetRate(targetRate)
    , m_channels(channels)
{
    if (!isUsableRate(sourceRate) || !isUsableRate(targetRate))
        throw std::invalid_argument(fmt::format("Cannot resample from {} Hz to {} Hz", sourceRate, targetRate));
    // process() and convert() divide by the channel count, so zero has to be refused here.
    if (channels == 0)
        throw std::invalid_argument("Cannot resample audio without channels");
    // No filter is made; process() then appends the mono samples as they are and finish() has
    // nothing to add.
    if (sourceRate == targetRate)
        return;
    const auto ioSpec = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto qualitySpec = soxr_quality_spec(SOXR_HQ, 0);
    const auto runtimeSpec = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    // The filter gets one channel whatever the source has, because the mix comes first.
    soxr_t handle = soxr_create(sourceRate, targetRate, 1, &error, &ioSpec, &qualitySpec, &runtimeSpec);
    if (error || !handle) {
        soxr_delete(handle);
        throw ResamplerError(fmt::format("Could not create a resampler from {} Hz to {} Hz: {}", sourceRate, targetRate,
            error ? error : "unknown error"));
    }
    m_filter = std::make_unique<Filter>(handle);
}

// Defined here, where Filter is complete, as unique_ptr needs that to delete it.
Resampler::~Resampler() = default;
Resampler::Resampler(Resampler&&) noexcept = default;
Resampler& Resampler::operator=(Resampler&&) noexcept = default;

std::vector<float> Resampler::process(std::span<const float> interleaved)
{
    std::vector<float> output;
    process(interleaved, output);
    return output;
}

void Resampler::process(std::span<const float> interleaved, std::vector<float>& output)
{
    // A cut frame would put the following samples on the wrong channels: 5 samples of 2 channels
    // leave 1 over and are refused.
    if (interleaved.size() % m_channels != 0)
        throw std::invalid_argument(
            fmt::format("{} samples are not whole frames of {} channels", interleaved.size(), m_channels));
    // With one channel this is a view of the caller's samples, so output must not be the vector
    // that holds them: growing it could move them.
    const auto mono = mixDown(interleaved);
    if (m_filter)
        filter(mono, output);
    else
        output.insert(output.end(), mono.begin(), mono.end());
}

std::vector<float> Resampler::finish()
{
    std::vector<float> output;
    finish(output);
    return output;
}

void Resampler::finish(std::vector<float>& output)
{
    if (!m_filter)
        return;
    drain(output);
    // Comes after the drain, since clearing drops what the filter still holds.
    soxr_clear(m_filter->handle);
}

std::vector<float> Resampler::convert(
    std::span<const float> interleaved, double sourceRate, double targetRate, std::uint32_t channels)
{
    Resampler resampler(sourceRate, targetRate, channels);
    std::vector<float> output;
    output.reserve(resampler.outputRoomFor(interleaved.size() / channels));
    resampler.process(interleaved, output);
    resampler.finish(output);
    return output;
}

// The average of the channels, with 1/C taken once in single precision.
std::span<const float> Resampler::mixDown(std::span<const float> interleaved)
{
    if (m_channels == 1)
        return interleaved;
    const auto frames = interleaved.size() / m_channels;
    const float scale = 1.0f / static_cast<float>(m_channels);
    m_mono.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (std::uint32_t channel = 0; channel < m_channels; ++channel)
            sum += interleaved[frame * m_channels + channel];
        m_mono[frame] = sum * scale;
    }
    return m_mono;
}

std::size_t Resampler::outputRoomFor(std::size_t inputFrames) const
{
    // 512 frames from 48000 Hz to 16000 Hz give 170.67, rounded up to 171; with 64 for headroom
    // that makes room for 235.
    const double expected = std::ceil(static_cast<double>(inputFrames) * m_targetRate / m_sourceRate);
    return static_cast<std::size_t>(expected) + outputHeadroomFrames;
}

// The filter takes all the input it is given as long as there is room for
// what it produces; a call without progress would mean it never will.
void Resampler::filter(std::span<const float> mono, std::vector<float>& output)
{
    while (!mono.empty()) {
        const auto start = output.size();
        const auto room = outputRoomFor(mono.size());
        output.resize(start + room);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const auto error = soxr_process(
            m_filter->handle, mono.data(), mono.size(), &consumed, output.data() + start, room, &produced);
        // Cut to what was produced before the error is looked at, so that output keeps no
        // zero-filled room after a throw.
        output.resize(start + produced);
        if (error)
            throw ResamplerError(fmt::format("Resampling failed: {}", error));
        // No output alone is normal while the filter fills up; a call that neither takes nor gives
        // would repeat without end.
        if (consumed == 0 && produced == 0)
            throw ResamplerError("Resampling failed: the filter stopped taking input");
        mono = mono.subspan(consumed);
    }
}

// A null input tells the filter that the stream has ended; it then releases
// its tail over one or more calls and produces nothing once it is empty.
void Resampler::drain(std::vector<float>& output)
{
    for (;;) {
        const auto start = output.size();
        // soxr_delay() counts in output samples: a delay of 100.3 gives room for 101 + 64 = 165.
        const auto room = outputRoomFor(0) + static_cast<std::size_t>(std::ceil(soxr_delay(m_filter->handle)));
        output.resize(start + room);
        std::size_t produced = 0;
        const auto error = soxr_process(m_filter->handle, nullptr, 0, nullptr, output.data() + start, room, &produced);
        output.resize(start + produced);
        if (error)
            throw ResamplerError(fmt::format("Resampling failed: {}", error));
        if (produced == 0)
            return;
    }
}

} // namespace platform
