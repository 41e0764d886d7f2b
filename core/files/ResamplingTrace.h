#pragma once

#include <optional>
#include <string>
#include <vector>

// An enlargement by s interpolates each pixel from its source's pixels at positions x / s, with
// weights that repeat as the fraction of x / s does: how much its grey levels bend from one
// pixel to the next rises and falls with the frequency 1 / s, folded below half a cycle a pixel,
// whether its source was a JPEG or a picture never saved. A camera original, and a copy reduced
// from one, were never interpolated between their pixels that way.
namespace tidra::ResamplingTrace {

// How much a photo's grey levels bend (the second difference) along its rows, column by
// column averaged over the rows, and down its columns, row by row averaged over the columns.
struct Bends {
    std::vector<double> columns;
    std::vector<double> rows;
};

// The bends of the stored picture of a JPEG (no orientation applied), read from its brightness
// alone. Nothing for a file that is no JPEG or cannot be decoded. Safe from many threads.
std::optional<Bends> bendsOf(const std::string& path);

// How clearly the bends rise and fall as those of a photo enlarged `across` times its width and
// `down` times its height: how unlikely the bends' own fluctuations are to show as much at the
// frequencies of those factors, in powers of ten below one. Nothing where the first of them falls
// on a JPEG's own block grid (every eighth of a cycle a pixel: factors of 2, near 1.33 or 1.6),
// whose steps cannot be told from it, or too near no frequency at all to stand out from the
// picture's shapes (factors under 1.03).
std::optional<double> strength(const Bends& bends, double across, double down);

// Whether bends can show an enlargement `across` times the width and `down` times the height
// at all: false where strength() has nothing for a photo of any size.
bool mayShow(double across, double down);

// The strength from which a photo is shown to be an enlargement. Copies enlarged by 1.25 to 1.67
// from wallpapers made into camera originals mostly reach tens to thousands, soft ones by 1.25
// at least 5; photographs never enlarged stayed under 5 at each of hundreds of factors asked,
// where wallpapers their makers resampled reach hundreds at their own factor alone.
inline constexpr double shown = 10.0;

// The strength under which a photo enlarged by a factor between `surestFrom` and `surestTo`
// holds no trace of that enlargement. Enlargements by 1.5, from a JPEG file or from the
// picture, sharp or soft, showed from 98 to hundreds, where soft originals beside their
// two-thirds exports showed under 1.6; at other factors some enlargements show almost nothing
// (by 1.67 of a finely textured picture, under 1.1; by 1.2 of a smooth one, 0.1), so no absence
// there tells anything.
inline constexpr double absent = 2.0;
inline constexpr double surestFrom = 1.4;
inline constexpr double surestTo = 1.6;

} // namespace tidra::ResamplingTrace
