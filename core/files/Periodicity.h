#pragma once

#include <cstddef>
#include <vector>

// What the traces of a photo's making read from a profile taken along its rows or columns: how
// strongly it repeats at one frequency, and how unlikely chance is to repeat it as much.
namespace tidra::Periodicity {

// The weight at `x` of a taper to nothing at both ends of `n` values, so that the cut of the
// picture spreads over no other frequency.
double taper(std::size_t x, std::size_t n);

// The frequencies beside `frequency` whose powers show a profile's own fluctuations, over a
// profile of `length` values: from 5 to 60 steps of one cycle over the whole length away, either
// side, nearest first, those between 0.01 and half a cycle a value alone.
std::vector<double> besideOf(double frequency, std::size_t length);
// The least length of a profile whose fluctuations beside a frequency can be told.
inline constexpr std::size_t leastLength = 240;

// The power of `values` at each of `frequencies` (cycles a value), in their order. Asked
// together, many frequencies cost little more than a few asked alone.
std::vector<double> powersAt(const std::vector<double>& values, const std::vector<double>& frequencies);

// How unlikely a profile's own fluctuations are to reach these powers, each over the mean power
// beside it, at once: the chance, in powers of ten below one, that a sum of as many exponential
// powers of mean one reaches theirs. Zero for none.
double unlikeliness(const std::vector<double>& ratios);

} // namespace tidra::Periodicity
