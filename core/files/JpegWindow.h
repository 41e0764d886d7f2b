#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// A rectangle of the stored picture, in pixels.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the `side` square at `place` lies in a stored picture `width` by `height`; nothing when
// it does not fit.
std::optional<Area> areaOf(int width, int height, int side, Place place);

// The area to read of a stored picture of the size given, nothing to read none.
using Within = std::function<std::optional<Area>(int width, int height)>;

// Hands over, top to bottom, the rows of the area `within` picks of the stored picture (no
// orientation applied), each the area's width, indexed from its top.
// The pixels are those a whole decode shows there. False, perhaps after some rows, for a file
// that is no JPEG of grey, YCbCr or RGB pixels, an area off the picture, or a file that cannot be
// decoded. Safe from many threads.
bool readArea(const std::string& path, const Within& within, const Row& row);

// Hands over, top to bottom, the rows of the `side` by `side` square at `place` of the stored
// picture (no orientation applied).
// The pixels are those a whole decode shows there; a file cut short is filled in as the
// library fills it. False, perhaps after some rows, for a file that is no JPEG of grey, YCbCr
// or RGB pixels, is smaller than the window, or cannot be decoded. Safe from many threads.
bool read(const std::string& path, int side, const Row& row, Place place = {});

} // namespace tidra::JpegWindow
