#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// A JPEG photo decoded top to bottom, a row at a time, at 1/1, 1/2, 1/4 or 1/8 of its stored
// size (libjpeg scales in the frequency domain while it decodes): no whole picture is held.
namespace tidra::JpegRows {

// What the file tells before any pixel is decoded.
struct Header {
    int width = 0;  // stored
    int height = 0;
    // The first EXIF block (the APP1 segment after its "Exif" mark), empty when there is none;
    // valid during the call only.
    std::span<const std::uint8_t> exif;
    // The quality the file was saved at (JpegQuality), from the luminance table the decoder
    // read; nothing where it read none.
    std::optional<int> quality;
};

struct Size {
    int width = 0;
    int height = 0;
    int bands = 0;  // 1 for grey, 3 for RGB
};

// Told the header; answers the scale to decode at (2 for 1/2), or nothing to stop there.
using Scale = std::function<std::optional<int>(const Header&)>;
// Told the decoded size before the first row; false stops the decoding.
using Start = std::function<bool(const Size&)>;
// One row of width x bands bytes, valid during the call only.
using Row = std::function<void(const std::uint8_t* pixels)>;

// Opens the file once, hands its header to `scale`, then every row of the stored picture (no
// orientation applied) at the scale it chose, grey photos as grey and the others as 8-bit RGB.
// A file cut short is filled in as the library fills it. False, perhaps after some rows, for a
// file that is no JPEG of grey, YCbCr or RGB pixels, that cannot be decoded, a scale other than
// 1, 2, 4 or 8, or when `scale` or `start` refused. Safe from many threads.
bool read(const std::string& path, const Scale& scale, const Start& start, const Row& row);

// A second, smaller scale of one decoding.
struct Smaller {
    // Told the header after the other scale was chosen; answers the smaller scale, or nothing.
    Scale scale;
    Start start;
    Row take;
};
// As `read`, and the rows a decode at the scale `smaller` chose gives, from the same decoding:
// beside the others when both scales are one, else after the last of them, where the file
// allows (see JpegSmallerScale). `smallerRead` tells whether `smaller` had all its rows.
bool read(const std::string& path, const Scale& scale, const Start& start, const Row& row, const Smaller* smaller,
          bool& smallerRead);

} // namespace tidra::JpegRows
