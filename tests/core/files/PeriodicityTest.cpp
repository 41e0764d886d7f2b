#include "files/Periodicity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace tidra {
namespace {

// One frequency at a time, the turning phase multiplied on as a complex number.
double plainPower(const std::vector<double>& values, double frequency) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * frequency);
    std::complex<double> sum, phase = turn;
    for (const double v : values) {
        sum += v * phase;
        phase *= turn;
    }
    return std::norm(sum);
}

// The traces' thresholds were set on these powers: taken in batches, each must be the very
// number it is alone, whatever its place in the batch.
TEST(PeriodicityTest, PowersInABatchAreThoseTakenOneByOne) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-3, 3), frequency(0.0, 0.5);
    for (const std::size_t length : {0, 1, 5, 240, 4001}) {
        std::vector<double> values(length);
        for (auto& v : values) v = value(random);
        for (const std::size_t asked : {1, 3, 4, 9}) {
            std::vector<double> frequencies(asked);
            for (auto& f : frequencies) f = frequency(random);
            const auto powers = Periodicity::powersAt(values, frequencies);
            ASSERT_EQ(powers.size(), asked);
            for (std::size_t i = 0; i < asked; ++i)
                EXPECT_EQ(powers[i], plainPower(values, frequencies[i])) << length << " values, frequency " << i;
        }
    }
}

TEST(PeriodicityTest, APureWaveHasItsPowerAtItsOwnFrequency) {
    std::vector<double> wave(1000);
    for (std::size_t x = 0; x < wave.size(); ++x) wave[x] = std::cos(2 * std::numbers::pi * 0.125 * double(x));
    const auto powers = Periodicity::powersAt(wave, {0.1, 0.125, 0.2});
    EXPECT_NEAR(powers[1], 500.0 * 500.0, 2500.0);
    EXPECT_LT(powers[0], powers[1] / 1000);
    EXPECT_LT(powers[2], powers[1] / 1000);
}

} // namespace
} // namespace tidra
