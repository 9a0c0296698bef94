// The power spectrum of a real signal whose length is a power of two, for
// the log-mel front end: every 10 ms of speech takes one transform of 512
// samples, about a microsecond.
//
// The n real samples are read as n/2 complex ones, transformed by an
// iterative radix-2 FFT over split real and imaginary arrays (the butterflies
// of a stage run over contiguous halves, so they vectorise), and the n/2 + 1
// bins of the real signal are untangled from that. Twiddles are computed
// once, each from its own angle, so the error stays within about 1e-11 of the
// peak power. Not thread-safe: the transform keeps its scratch arrays.
#pragma once

#include <span>
#include <vector>

namespace platform {

class RealFourierTransform {
public:
    // length: a power of two, at least 8.
    explicit RealFourierTransform(int length);

    int length() const { return m_length; }

    // power[k] = |sum_j signal[j] e^(-2 pi i j k / n)|^2 for k = 0 ... n/2.
    // signal holds n samples, power n/2 + 1.
    void powerSpectrum(std::span<const double> signal, std::span<double> power);

private:
    void transformHalf();

    int m_length;
    int m_half; // complex points of the inner transform
    std::vector<int> m_bitReversed; // m_half
    std::vector<double> m_stageCosines; // every stage's twiddles, one stage after another
    std::vector<double> m_stageSines;
    std::vector<double> m_binCosines; // e^(-2 pi i k / n), k = 0 ... n/2
    std::vector<double> m_binSines;
    std::vector<double> m_real;
    std::vector<double> m_imaginary;
};

} // namespace platform
