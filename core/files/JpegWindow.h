#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A square of a JPEG photo at its full size, decoded only as far as needed:
// the rows above it are entropy-decoded but never transformed, nothing of a row outside it is
// converted, and decoding stops below it. A photo's whole-size decode costs several times more.
namespace tidra::JpegWindow {

// One row of the window: its index from the top and `side` pixels of 8-bit RGB, three bytes
// each. The bytes are valid during the call only.
using Row = std::function<void(int y, const std::uint8_t* rgb)>;

// Where a window lies: for each axis, the share of the room the picture leaves beside it that
// lies before it (0 at the left or top edge, 0.5 centred, 1 at the far edge). Windows of `side`
// and `side` times f placed at one share in two photos, f times as wide as each other, show the
// same part of the picture.
struct Place {
    double x = 0.5;
    double y = 0.5;
};

// Hands over, top to bottom, the rows of the `side` by `side` square at `place` of the stored
// picture (no orientation applied).
// The pixels are those a whole decode shows there; a file cut short is filled in as the
// library fills it. False, perhaps after some rows, for a file that is no JPEG of grey, YCbCr
// or RGB pixels, is smaller than the window, or cannot be decoded. Safe from many threads.
bool read(const std::string& path, int side, const Row& row, Place place = {});

} // namespace tidra::JpegWindow
