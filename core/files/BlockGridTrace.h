#pragma once

#include <optional>
#include <string>
#include <vector>

// A JPEG's pixels step a little at the edges of its 8-pixel blocks. An enlargement made of one
// keeps those steps, spread to every 8 times the factor pixels, apart from the steps of its own
// blocks: a trace a camera original, which was never enlarged, cannot hold.
namespace tidra::BlockGridTrace {

// How much a photo's grey levels step between neighbours, column by column and row by row,
// averaged over the other axis.
struct Steps {
    std::vector<double> columns;
    std::vector<double> rows;
};

// The steps of the stored picture of a JPEG (no orientation applied), read from its brightness
// alone. Nothing for a file that is no JPEG or cannot be decoded. Safe from many threads.
std::optional<Steps> stepsOf(const std::string& path);

// How clearly the steps hold the grid of a JPEG `factor` times smaller enlarged to this size:
// how unlikely the steps' own fluctuations are to show as much at the grid's spacing and its
// harmonics slower than the photo's own blocks, in powers of ten below one, along the axis that
// shows it less. Zero for factors whose grid cannot be told from the photo's own.
double strength(const Steps& steps, double factor);

// The same over every harmonic of the grid below the Nyquist frequency, clear of the photo's
// own blocks, taken without every second harmonic, without every third, and so on, whichever
// shows least: a soft photo enlarged by 1.2 shows little slower than its own blocks but far more
// across them all, where a photo reduced from a JPEG whose width is a multiple of the smaller
// photo's shows that JPEG's grid at every such harmonic alone.
double wideStrength(const Steps& steps, double factor);

// The wide strength from which a photo is shown to be an enlargement by `factor`: `shown`,
// unless the grid's harmonics meet those of the photo's own blocks (4 × 1.25 = 5, 2 × 1.5 = 3,
// every one at twice), where a photo reduced from a JPEG shows the beat of that JPEG's grid with
// its own at them: 0.75 of a JPEG reached 22 at 1.5 from its half size, where enlargements by 2
// of soft photos mostly reach hundreds.
double wideShownAt(double factor);
inline constexpr double wideShownBeating = 50.0;

// The strength from which a photo is shown to be an enlargement. Photographs that were never
// enlarged stay near 1 at any factor, and photos reduced from a JPEG, whose steps mix that
// JPEG's grid with their own, under 8; enlargements to 1.67 or twice the size of a photo saved
// at quality 92 mostly show far more than 10, unless saved again at quality 85 or less, which
// mostly wipes the faint grid out.
inline constexpr double shown = 10.0;

// Copies only a few percent smaller than a photo are mostly its crops, not its sources: a grid
// is looked for from this factor on, so that an original is not read whole beside each crop.
inline constexpr double leastFactor = 1.15;

} // namespace tidra::BlockGridTrace
