#include "files/BlockGridTrace.h"

#include "files/Periodicity.h"
#include "files/PhotoTraces.h"

#include <algorithm>
#include <cmath>

namespace tidra::BlockGridTrace {
namespace {

using Periodicity::besideOf;
using Periodicity::powersAt;
using Periodicity::taper;
using Periodicity::unlikeliness;

constexpr int blockSide = 8;

// The steps less what repeats with the photo's own blocks, which would otherwise outweigh a
// grid of nearly their spacing, tapered to nothing at both ends so that the cut of the picture
// spreads over no other frequency.
std::vector<double> prepared(const std::vector<double>& steps) {
    double sums[blockSide] = {}, counts[blockSide] = {};
    for (std::size_t x = 0; x < steps.size(); ++x) {
        sums[x % blockSide] += steps[x];
        counts[x % blockSide] += 1;
    }
    std::vector<double> result(steps);
    for (std::size_t x = 0; x < steps.size(); ++x) {
        result[x] = (steps[x] - sums[x % blockSide] / counts[x % blockSide]) * taper(x, steps.size());
    }
    return result;
}

// How near the own blocks' frequency (in eighths of a cycle a pixel) a harmonic of the grid may
// lie before it cannot be told from them.
constexpr double ownGridSlack = 0.03;

// Whether a harmonic at `frequency` (cycles a pixel) lies too near the own blocks' to be told
// from them.
bool nearOwnGrid(double frequency) {
    const double harmonic = std::round(frequency * blockSide);
    return harmonic >= 1 && std::abs(frequency * blockSide - harmonic) < ownGridSlack;
}

// The power at the harmonic `h` of the grid of `period`, over the mean power beside it, if
// there is any beside it. All its powers are taken in one batch, the harmonic's last.
std::optional<double> ratioAt(const std::vector<double>& steps, double period, int h) {
    const double frequency = h / period;
    auto frequencies = besideOf(frequency, steps.size());
    const std::size_t beside = frequencies.size();
    frequencies.push_back(frequency);
    const auto powers = powersAt(steps, frequencies);
    double power = 0;
    for (std::size_t i = 0; i < beside; ++i) power += powers[i];
    if (beside == 0 || power <= 0) return std::nullopt;
    return powers.back() / (power / double(beside));
}

// The harmonics of the grid along one axis, each with its power over the mean power beside it:
// those slower than the own blocks, or, `wide`, every one below the Nyquist frequency that
// stands clear of the own blocks' harmonics.
std::vector<std::pair<int, double>> powers(const std::vector<double>& raw, double period, bool wide) {
    std::vector<std::pair<int, double>> ratios;
    if (raw.size() < Periodicity::leastLength) return ratios;
    const auto steps = prepared(raw);
    for (int h = 1; h / period < (wide ? 0.5 : 1.0 / blockSide); ++h) {
        if (nearOwnGrid(h / period)) {
            if (!wide) break;
            continue;
        }
        if (const auto ratio = ratioAt(steps, period, h)) ratios.emplace_back(h, *ratio);
    }
    return ratios;
}

} // namespace

std::optional<Steps> stepsOf(const std::string& path) { return PhotoTraces::of(path, false).steps; }

namespace {

// The unlikeliness of the powers of one axis; where `wide`, the least of those of the powers
// left when every second harmonic is left out, every third, and so on: a photo reduced from a
// JPEG whose width is a multiple of the smaller photo's shows that JPEG's grid at every such
// harmonic, and at those alone.
double axisStrength(const std::vector<double>& raw, double period, bool wide) {
    const auto ratios = powers(raw, period, wide);
    if (ratios.empty()) return 0;
    const auto over = [&](int skipped) {
        std::vector<double> kept;
        for (const auto& [h, ratio] : ratios)
            if (skipped == 0 || h % skipped != 0) kept.push_back(ratio);
        return unlikeliness(kept);
    };
    double least = over(0);
    if (wide)
        for (int skipped = 2; skipped <= ratios.back().first; ++skipped) least = std::min(least, over(skipped));
    return least;
}

double strengthOver(const Steps& steps, double factor, bool wide) {
    // An enlargement spreads its source's grid alike across and down; a texture that repeats
    // along one axis only is not one.
    return std::min(axisStrength(steps.columns, blockSide * factor, wide),
                    axisStrength(steps.rows, blockSide * factor, wide));
}

} // namespace

double strength(const Steps& steps, double factor) { return strengthOver(steps, factor, false); }

double wideStrength(const Steps& steps, double factor) { return strengthOver(steps, factor, true); }

double wideShownAt(double factor) {
    for (int harmonic = 1; harmonic < blockSide / 2 + 1; ++harmonic) {
        const double beat = harmonic * factor;
        if (std::abs(beat - std::round(beat)) < ownGridSlack) return wideShownBeating;
    }
    return shown;
}

} // namespace tidra::BlockGridTrace
