#include "files/Periodicity.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tidra::Periodicity {

double taper(std::size_t x, std::size_t n) {
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (double(x) + 0.5) / double(n));
}

double powerAt(const std::vector<double>& values, double frequency) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * frequency);
    std::complex<double> sum, phase = turn;
    for (const double v : values) {
        sum += v * phase;
        phase *= turn;
    }
    return std::norm(sum);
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
