#pragma once

#include "files/PhotoProperties.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

// An upright picture of at most 512 pixels (or the side asked for) on its longer side, 8-bit sRGB, three bytes per
// pixel, rows top to bottom without padding. Transparent images are laid on white.
struct Thumbnail {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // The quality (JpegQuality) of a JPEG that libjpeg decoded, from the tables of that
    // decoding; nothing for what the library decoded.
    std::optional<int> quality;
};

namespace PhotoThumbnail {

// The longest side a thumbnail may have; smaller images keep their size.
inline constexpr int maximumSide = 512;

// How a JPEG is brought down to the thumbnail's size.
enum class Reduction {
    // As libvips' own thumbnails: decoded at no less than twice the side, then resampled, so
    // that detail compares across photos of any size.
    careful,
    // Decoded at the smallest scale that still covers the side, then resampled: a third less
    // CPU, and crisper than careful by the decoder's block shrink. For layouts and averages,
    // not for judging detail.
    quick,
    // Decoded at the smallest scale that still leaves the whole side to resample from, then
    // resampled as careful is: a 2 MP photo is decoded at 1/2, a quarter of its pixels. Its
    // detail reads a little crisper than careful's, by the decoder's block shrink: near enough
    // to judge photos apart, not to settle a close call between them.
    frugal,
};

// The scale, 1/`shrink` (1, 2, 4 or 8), at which libjpeg decodes a JPEG whose longer side is
// `longer` pixels for a thumbnail of `side` reduced this way.
int shrinkFor(int longer, int side, Reduction reduction);

// Whether `make` gives one thumbnail of `side` for both reductions of any photo whose longer
// side is stored as `longer` pixels: a JPEG that both decode at one scale (one whose longer side
// is less than twice `side`), as every other file is reduced carefully whichever is asked.
bool reducesAlike(int longer, int side, Reduction a, Reduction b);

// Told a photo's properties before any of its pixels is decoded; false leaves it undecoded.
using Wanted = std::function<bool(const PhotoProperties&)>;

// Decodes the file with shrink-on-load and the EXIF orientation applied, at most `side` pixels
// (up to maximumSide) on its longer side: a JPEG of RGB or grey through libjpeg a row at a time,
// opened once for its header, its EXIF and its pixels; anything else through libvips. Raw
// camera files, which libvips cannot develop, give their largest embedded preview, turned
// upright by the raw file's orientation; formats other than JPEG are always reduced carefully.
// When `wanted` is given, the photo's properties go to it first (a JPEG's from its header, any
// other file's from PhotoProperties::read): nothing when they cannot be read or it refuses
// them. Nothing when the file cannot be decoded. Safe to call from many threads at once.
std::optional<Thumbnail> make(const std::string& path, int side = maximumSide, Reduction reduction = Reduction::careful,
                              const Wanted& wanted = {});

// Two thumbnails of one photo: one reduced quickly to `side`, and one reduced to `largerSide` by
// `larger` (careful or frugal) from the same decoding, where a JPEG's layout lets libjpeg's
// decoding at the larger one's scale give the quick one's rows too (JpegRows); they are those
// `make` gives. The larger one is nothing where the photo is no JPEG or could not be read at its
// scale; the quick one is then made as `make` makes it. Nothing when the quick one cannot be made.
struct Pair {
    Thumbnail quick;
    std::optional<Thumbnail> larger;
};
std::optional<Pair> makePair(const std::string& path, int side, int largerSide, Reduction larger,
                             const Wanted& wanted = {});

// Whether the name's extension (compared lower-cased) is one of the raw camera formats.
bool isRawName(const std::string& name);

} // namespace PhotoThumbnail
} // namespace tidra
