// The front end's transform against a naive DFT, at the smallest length it
// takes, at the front end's own and beyond.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Platform/Inference/RealFourierTransform.h"

namespace platform {
namespace {

std::vector<double> naivePower(const std::vector<double>& signal)
{
    const auto n = signal.size();
    std::vector<double> power(n / 2 + 1);
    for (size_t bin = 0; bin < power.size(); ++bin) {
        double real = 0;
        double imaginary = 0;
        for (size_t index = 0; index < n; ++index) {
            const double angle = -2 * std::numbers::pi * static_cast<double>(bin * index % n) / static_cast<double>(n);
            real += signal[index] * std::cos(angle);
            imaginary += signal[index] * std::sin(angle);
        }
        power[bin] = real * real + imaginary * imaginary;
    }
    return power;
}

TEST(RealFourierTransform, GivesTheNaivePowerSpectrum)
{
    std::mt19937 generator(7);
    std::normal_distribution<double> noise;
    for (const int length : { 8, 16, 64, 512, 2048 }) {
        std::vector<double> signal(static_cast<size_t>(length));
        for (auto& sample : signal)
            sample = noise(generator);
        // A strong tone on one bin beside the noise: a bin read from the
        // wrong mirror shows at once.
        for (int index = 0; index < length; ++index)
            signal[index] += 4 * std::cos(2 * std::numbers::pi * 3 * index / length);
        const auto expected = naivePower(signal);
        RealFourierTransform transform(length);
        std::vector<double> actual(expected.size());
        transform.powerSpectrum(signal, actual);
        const double peak = *std::max_element(expected.begin(), expected.end());
        for (size_t bin = 0; bin < expected.size(); ++bin)
            ASSERT_NEAR(actual[bin], expected[bin], 1e-11 * peak) << "length " << length << ", bin " << bin;
    }
}

TEST(RealFourierTransform, RefusesLengthsItCannotTake)
{
    for (const int length : { 0, 4, 6, 100, -8 })
        EXPECT_THROW(RealFourierTransform { length }, std::invalid_argument) << length;
    RealFourierTransform transform(16);
    std::vector<double> signal(8);
    std::vector<double> power(9);
    EXPECT_THROW(transform.powerSpectrum(signal, power), std::invalid_argument);
}

} // namespace
} // namespace platform
