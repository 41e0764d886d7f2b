#include "files/ResamplingTrace.h"

#include "files/Periodicity.h"
#include "files/PhotoTraces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tidra::ResamplingTrace {
namespace {

using Periodicity::besideOf;
using Periodicity::powersAt;
using Periodicity::taper;
using Periodicity::unlikeliness;

// The bends less their mean, tapered to nothing at both ends so that the cut of the picture
// spreads over no other frequency.
std::vector<double> prepared(const std::vector<double>& bends) {
    double mean = 0;
    for (const double b : bends) mean += b;
    mean /= double(bends.size());
    std::vector<double> result(bends.size());
    for (std::size_t x = 0; x < bends.size(); ++x)
        result[x] = (bends[x] - mean) * taper(x, bends.size());
    return result;
}

// Frequencies under this many cycles a pixel are the picture's shapes more than its pixels.
constexpr double lowest = 0.03;

// The power at `frequency` over the mean power beside it. The factor told by the photos' sizes
// is rounded to whole pixels: the peak is looked for half a step either side. All its powers
// are taken in one batch, the peak's three last.
double ratioAt(const std::vector<double>& values, double frequency) {
    const double n = double(values.size());
    auto frequencies = besideOf(frequency, values.size());
    const std::size_t count = frequencies.size();
    for (const double offset : {-0.5, 0.0, 0.5}) frequencies.push_back(frequency + offset / n);
    const auto powers = powersAt(values, frequencies);
    double beside = 0;
    for (std::size_t i = 0; i < count; ++i) beside += powers[i];
    if (count == 0 || beside <= 0) return 0;
    double peak = 0;
    for (std::size_t i = count; i < powers.size(); ++i) peak = std::max(peak, powers[i]);
    return peak / (beside / double(count));
}

// A frequency folded below half a cycle a pixel, as sampling folds it.
double folded(double frequency) {
    const double f = frequency - std::floor(frequency);
    return f > 0.5 ? 1 - f : f;
}

constexpr int blockSide = 8;
// How near a JPEG block grid's frequency (cycles a pixel, or steps over the length if more) a
// frequency may lie before the grid's steps show in it.
constexpr double gridSlack = 0.01;
constexpr int gridSlackSteps = 10;

bool onBlockGrid(double frequency, double n) {
    const double harmonic = std::round(frequency * blockSide) / blockSide;
    return std::abs(frequency - harmonic) < std::max(gridSlack, gridSlackSteps / n);
}

// The folded frequencies of the weights of an enlargement by `factor`, among its first
// harmonics, that stand clear of the block grid and of the picture's shapes; none unless the
// first does, which holds the most of the trace: the others alone are too faint to deny it.
constexpr int harmonics = 4;

std::vector<double> frequenciesOf(double factor, double n) {
    std::vector<double> found;
    for (int m = 1; m <= harmonics; ++m) {
        const double f = folded(m / factor);
        const bool hidden = f < lowest || onBlockGrid(f, n);
        if (hidden && m == 1) return found;
        if (hidden) continue;
        if (std::ranges::none_of(found, [&](double g) { return std::abs(g - f) < 2 / n; })) found.push_back(f);
    }
    return found;
}

// The ratios of one axis at the frequencies of `factor`.
void addRatios(const std::vector<double>& raw, double factor, std::vector<double>& ratios) {
    if (raw.size() < Periodicity::leastLength) return;
    const auto frequencies = frequenciesOf(factor, double(raw.size()));
    if (frequencies.empty()) return;
    const auto values = prepared(raw);
    for (const double f : frequencies) ratios.push_back(ratioAt(values, f));
}

} // namespace

std::optional<Bends> bendsOf(const std::string& path) { return PhotoTraces::of(path).bends; }

bool mayShow(double across, double down) {
    // The block grid hides the least at the greatest length.
    constexpr double endless = std::numeric_limits<double>::infinity();
    return !frequenciesOf(across, endless).empty() || !frequenciesOf(down, endless).empty();
}

std::optional<double> strength(const Bends& bends, double across, double down) {
    std::vector<double> ratios;
    addRatios(bends.columns, across, ratios);
    addRatios(bends.rows, down, ratios);
    if (ratios.empty()) return std::nullopt;
    return unlikeliness(ratios);
}

} // namespace tidra::ResamplingTrace
