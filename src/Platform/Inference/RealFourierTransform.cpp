#include "Platform/Inference/RealFourierTransform.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace platform {
namespace {

// One stage's butterflies over one block: the upper half and the lower
// half, offset apart, meet through the twiddles. The four halves never
// overlap, which lets the compiler vectorise the loop.
void butterflies(
    double* real, double* imaginary, const double* __restrict cosines, const double* __restrict sines, int offset)
{
    double* __restrict upperReal = real;
    double* __restrict upperImaginary = imaginary;
    double* __restrict lowerReal = real + offset;
    double* __restrict lowerImaginary = imaginary + offset;
    for (int index = 0; index < offset; ++index) {
        const double twiddledReal = cosines[index] * lowerReal[index] - sines[index] * lowerImaginary[index];
        const double twiddledImaginary = cosines[index] * lowerImaginary[index] + sines[index] * lowerReal[index];
        lowerReal[index] = upperReal[index] - twiddledReal;
        lowerImaginary[index] = upperImaginary[index] - twiddledImaginary;
        upperReal[index] += twiddledReal;
        upperImaginary[index] += twiddledImaginary;
    }
}

bool isPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int bitReversed(int value, int bits)
{
    int reversed = 0;
    for (int bit = 0; bit < bits; ++bit)
        reversed |= ((value >> bit) & 1) << (bits - 1 - bit);
    return reversed;
}

} // namespace

RealFourierTransform::RealFourierTransform(int length)
    : m_length(length)
    , m_half(length / 2)
{
    if (length < 8 || !isPowerOfTwo(length))
        throw std::invalid_argument("a real transform needs a power of two of at least 8 samples");
    const int bits = std::countr_zero(static_cast<unsigned>(m_half));
    for (int index = 0; index < m_half; ++index)
        m_bitReversed.push_back(bitReversed(index, bits));
    for (int span = 2; span <= m_half; span *= 2) {
        for (int index = 0; index < span / 2; ++index) {
            const double angle = -2.0 * std::numbers::pi * index / span;
            m_stageCosines.push_back(std::cos(angle));
            m_stageSines.push_back(std::sin(angle));
        }
    }
    for (int bin = 0; bin <= m_half; ++bin) {
        const double angle = -2.0 * std::numbers::pi * bin / length;
        m_binCosines.push_back(std::cos(angle));
        m_binSines.push_back(std::sin(angle));
    }
    m_real.resize(m_half);
    m_imaginary.resize(m_half);
}

void RealFourierTransform::powerSpectrum(std::span<const double> signal, std::span<double> power)
{
    if (static_cast<int>(signal.size()) != m_length || static_cast<int>(power.size()) != m_half + 1)
        throw std::invalid_argument("the signal or the spectrum has the wrong length");
    // Even samples become the real parts, odd ones the imaginary parts.
    for (size_t index = 0; index < static_cast<size_t>(m_half); ++index) {
        const int target = m_bitReversed[index];
        m_real[target] = signal[2 * index];
        m_imaginary[target] = signal[2 * index + 1];
    }
    transformHalf();

    // With Z the half-length transform, X_k = E_k + W^k O_k, where
    // E_k = (Z_k + conj Z_(h-k)) / 2 and O_k = (Z_k - conj Z_(h-k)) / 2i;
    // Z_0 stands for Z_h, so the first and the last bin are real.
    const double* real = m_real.data();
    const double* imaginary = m_imaginary.data();
    power[0] = (real[0] + imaginary[0]) * (real[0] + imaginary[0]);
    power[m_half] = (real[0] - imaginary[0]) * (real[0] - imaginary[0]);
    for (int bin = 1; bin < m_half; ++bin) {
        const int mirrored = m_half - bin;
        const double evenReal = 0.5 * (real[bin] + real[mirrored]);
        const double evenImaginary = 0.5 * (imaginary[bin] - imaginary[mirrored]);
        const double oddReal = 0.5 * (imaginary[bin] + imaginary[mirrored]);
        const double oddImaginary = -0.5 * (real[bin] - real[mirrored]);
        const double cosine = m_binCosines[bin];
        const double sine = m_binSines[bin];
        const double binReal = evenReal + cosine * oddReal - sine * oddImaginary;
        const double binImaginary = evenImaginary + cosine * oddImaginary + sine * oddReal;
        power[bin] = binReal * binReal + binImaginary * binImaginary;
    }
}

void RealFourierTransform::transformHalf()
{
    double* real = m_real.data();
    double* imaginary = m_imaginary.data();
    // The first two stages together, four points at a time: their twiddles
    // are 1 and -i, so they need no product.
    for (int start = 0; start < m_half; start += 4) {
        double* r = real + start;
        double* i = imaginary + start;
        const double sumReal01 = r[0] + r[1], sumImaginary01 = i[0] + i[1];
        const double differenceReal01 = r[0] - r[1], differenceImaginary01 = i[0] - i[1];
        const double sumReal23 = r[2] + r[3], sumImaginary23 = i[2] + i[3];
        const double differenceReal23 = r[2] - r[3], differenceImaginary23 = i[2] - i[3];
        r[0] = sumReal01 + sumReal23;
        i[0] = sumImaginary01 + sumImaginary23;
        r[2] = sumReal01 - sumReal23;
        i[2] = sumImaginary01 - sumImaginary23;
        // -i times the second difference.
        r[1] = differenceReal01 + differenceImaginary23;
        i[1] = differenceImaginary01 - differenceReal23;
        r[3] = differenceReal01 - differenceImaginary23;
        i[3] = differenceImaginary01 + differenceReal23;
    }
    const double* cosines = m_stageCosines.data() + 3; // past the twiddles of spans 2 and 4
    const double* sines = m_stageSines.data() + 3;
    for (int span = 8; span <= m_half; span *= 2) {
        const int offset = span / 2;
        for (int start = 0; start < m_half; start += span)
            butterflies(real + start, imaginary + start, cosines, sines, offset);
        cosines += offset;
        sines += offset;
    }
}

} // namespace platform
