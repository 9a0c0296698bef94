/*
 * Makes test signals and measures them. Speech comes from an installed recording, which runSox can
 * convert through a child process, while tone computes a sine directly. The correlation and
 * dominant frequency then tell whether a signal kept its shape or its pitch. The functions share
 * no state and can be called in any order.
 */
#include "Support/AudioFixtures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

std::filesystem::path speechClip()
{
    return "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav";
}

void runSox(const std::vector<std::string>& arguments)
{
    // The pointers borrow the strings in arguments, which outlive the call. The const_casts only
    // satisfy the signature, as posix_spawnp does not write to the strings.
    std::vector<char*> argv { const_cast<char*>("sox"), const_cast<char*>("--no-show-progress") };
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "sox", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("could not start sox");
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by a signal counts as failure just like a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("sox failed");
}

std::vector<float> tone(double frequency, double sampleRate, std::size_t frames, std::uint32_t channels)
{
    std::vector<float> samples(frames * channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(frame) / sampleRate;
        // In stereo, frame 3 fills samples 6 and 7 with the same value.
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(frame * channels), channels,
            static_cast<float>(0.5 * std::sin(phase)));
    }
    return samples;
}

double correlation(std::span<const float> first, std::span<const float> second)
{
    const auto count = std::min(first.size(), second.size());
    double meanFirst = 0.0;
    double meanSecond = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        meanFirst += first[index];
        meanSecond += second[index];
    }
    meanFirst /= static_cast<double>(count);
    meanSecond /= static_cast<double>(count);
    double product = 0.0;
    double squaresFirst = 0.0;
    double squaresSecond = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        const double a = first[index] - meanFirst;
        const double b = second[index] - meanSecond;
        product += a * b;
        squaresFirst += a * a;
        squaresSecond += b * b;
    }
    // A constant signal has no variance, so the quotient becomes 0 / 0 and the result is NaN; two
    // empty signals end the same way.
    return product / std::sqrt(squaresFirst * squaresSecond);
}

double dominantFrequency(std::span<const float> samples, double sampleRate)
{
    constexpr std::size_t length = 4096;
    if (samples.size() < length)
        throw std::invalid_argument("dominantFrequency needs 4096 samples");
    std::size_t strongestBin = 0;
    double strongestPower = -1.0;
    // Bin 0 is left out so that a constant offset cannot win, and the search stops below half the
    // sample rate, where the mirrored bins would begin. The cost is about 8.4 million sine and
    // cosine pairs per call.
    for (std::size_t bin = 1; bin < length / 2; ++bin) {
        double real = 0.0;
        double imaginary = 0.0;
        for (std::size_t index = 0; index < length; ++index) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(bin * index) / length;
            real += samples[index] * std::cos(angle);
            imaginary -= samples[index] * std::sin(angle);
        }
        if (const double power = real * real + imaginary * imaginary; power > strongestPower) {
            strongestPower = power;
            strongestBin = bin;
        }
    }
    // The answer is a multiple of sampleRate / 4096. At 16000 Hz the step is about 3.9 Hz, so a
    // 440 Hz tone is reported from bin 113 as about 441.4 Hz; compare with a tolerance.
    return static_cast<double>(strongestBin) * sampleRate / length;
}

} // namespace testing_support
