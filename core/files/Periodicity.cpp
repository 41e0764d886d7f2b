#include "files/Periodicity.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tidra::Periodicity {

double taper(std::size_t x, std::size_t n) {
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (double(x) + 0.5) / double(n));
}

std::vector<double> besideOf(double frequency, std::size_t length) {
    constexpr int nearest = 5, farthest = 60;
    static_assert(leastLength == 4 * farthest);
    const double n = double(length);
    std::vector<double> beside;
    for (int d = nearest; d <= farthest; ++d)
        for (const double f : {frequency - d / n, frequency + d / n})
            if (f > 0.01 && f < 0.5) beside.push_back(f);
    return beside;
}

namespace {

using Four = double __attribute__((vector_size(32)));

// The sums of `values` turned by four frequencies at once, each lane the very products and sums
// one frequency alone gives: the turning phase is a chain of multiplications each waiting on the
// last, and four chains side by side keep the processor busy. No fused multiply-add, so every
// machine gives the same powers.
__attribute__((target_clones("avx2", "default"))) void turnedSums(const double* values, std::size_t count,
                                                                 const Four& turnRe, const Four& turnIm,
                                                                 Four& sumRe, Four& sumIm) {
    Four re = turnRe, im = turnIm, sr{}, si{};
    for (std::size_t k = 0; k < count; ++k) {
        const double v = values[k];
        sr += v * re;
        si += v * im;
        const Four nextRe = re * turnRe - im * turnIm;
        im = re * turnIm + im * turnRe;
        re = nextRe;
    }
    sumRe = sr;
    sumIm = si;
}

} // namespace

std::vector<double> powersAt(const std::vector<double>& values, const std::vector<double>& frequencies) {
    std::vector<double> powers;
    powers.reserve(frequencies.size());
    for (std::size_t first = 0; first < frequencies.size(); first += 4) {
        Four turnRe{}, turnIm{};
        for (std::size_t lane = 0; lane < 4 && first + lane < frequencies.size(); ++lane) {
            const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * frequencies[first + lane]);
            turnRe[lane] = turn.real();
            turnIm[lane] = turn.imag();
        }
        Four sumRe, sumIm;
        turnedSums(values.data(), values.size(), turnRe, turnIm, sumRe, sumIm);
        for (std::size_t lane = 0; lane < 4 && first + lane < frequencies.size(); ++lane)
            powers.push_back(std::norm(std::complex<double>(sumRe[lane], sumIm[lane])));
    }
    return powers;
}

double unlikeliness(const std::vector<double>& ratios) {
    if (ratios.empty()) return 0;
    double x = 0;
    for (const double r : ratios) x += r;
    // The chance is exp(-x) times the sum of x^j / j! for j below the count.
    double term = 1, sum = 0;
    for (std::size_t j = 0; j < ratios.size(); ++j) {
        sum += term;
        term *= x / double(j + 1);
    }
    return (x - std::log(sum)) / std::log(10.0);
}

} // namespace tidra::Periodicity
