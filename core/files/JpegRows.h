#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A JPEG photo decoded top to bottom, a row at a time, at 1/1, 1/2, 1/4 or 1/8 of its stored
// size (libjpeg scales in the frequency domain while it decodes): no whole picture is held.
namespace tidra::JpegRows {

struct Size {
    int width = 0;
    int height = 0;
    int bands = 0;  // 1 for grey, 3 for RGB
};

// Told the decoded size before the first row; false stops the decoding.
using Start = std::function<bool(const Size&)>;
// One row of width x bands bytes, valid during the call only.
using Row = std::function<void(const std::uint8_t* pixels)>;

// Hands over every row of the stored picture (no orientation applied) at 1/`shrink`, grey
// photos as grey and the others as 8-bit RGB. A file cut short is filled in as the library
// fills it. False, perhaps after some rows, for a file that is no JPEG of grey, YCbCr or RGB
// pixels, that cannot be decoded, or that `start` refused. Safe from many threads.
bool read(const std::string& path, int shrink, const Start& start, const Row& row);

} // namespace tidra::JpegRows
