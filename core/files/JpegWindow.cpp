#include "files/JpegWindow.h"

#include "files/JpegDecoder.h"

#include <algorithm>
#include <vector>

namespace tidra::JpegWindow {
namespace {

// False on any fatal error.
bool decode(JpegDecoder& d, int side, Place place, const Row& take, std::vector<JSAMPLE>& row) {
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    if (side < 1 || side > width || side > height || info.output_components != 3) return false;
    const auto corner = [&](double share, int length) { return int(std::clamp(share, 0.0, 1.0) * (length - side)); };
    const int left = corner(place.x, width), top = corner(place.y, height);
    // Upsampled colour at the window's edges needs the pixels beyond them: the crop takes a
    // margin, and widens to whole blocks; the window's columns are found inside it.
    constexpr int margin = 16;
    const int first = std::max(0, left - margin), last = std::min(width, left + side + margin);
    JDIMENSION from = JDIMENSION(first), across = JDIMENSION(last - first);
    jpeg_crop_scanline(&info, &from, &across);
    row.resize(std::size_t(info.output_width) * 3);
    if (jpeg_skip_scanlines(&info, JDIMENSION(top)) != JDIMENSION(top)) return false;
    const std::size_t skip = std::size_t(left - int(from)) * 3;
    for (int y = 0; y < side; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        take(y, row.data() + skip);
    }
    return true;
}

} // namespace

bool read(const std::string& path, int side, const Row& take, Place place) {
    JpegDecoder decoder(path);
    if (!decoder.opened() || side < 1) return false;
    std::vector<JSAMPLE> row;
    return decode(decoder, side, place, take, row);
}

} // namespace tidra::JpegWindow
