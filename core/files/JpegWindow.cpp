/*
 * Decodes only a rectangle of a JPEG at full size, as RGB. readArea opens the file, and decode()
 * asks the caller's Within for the area once the output size is known. decode() then crops the
 * scanlines around the area, skips the rows above it and hands each of its rows to the caller.
 * read() picks the area with areaOf.
 */
#include "files/JpegWindow.h"

#include "files/JpegDecoder.h"

#include <algorithm>
#include <vector>

namespace tidra::JpegWindow {
namespace {

// False on any fatal error.
bool decode(JpegDecoder& d, const Within& within, const Row& take, std::vector<JSAMPLE>& row) {
    // A fatal libjpeg error lands here and ends the read with false.
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    const auto area = within(width, height);
    if (!area || area->width < 1 || area->height < 1 || area->left < 0 || area->top < 0 ||
        area->left + area->width > width || area->top + area->height > height || info.output_components != 3)
        return false;
    // Upsampled colour at the area's edges needs the pixels beyond them: the crop takes a
    // margin, and widens to whole blocks; the area's columns are found inside it.
    constexpr int margin = 16;
    // Example: left 100 and width 50 in a 1000-wide picture give columns 84 to 166 before
    // cropping.
    const int first = std::max(0, area->left - margin), last = std::min(width, area->left + area->width + margin);
    JDIMENSION from = JDIMENSION(first), across = JDIMENSION(last - first);
    // jpeg_crop_scanline may move from left and widen across to whole iMCU columns, so
    // output_width and from are read back after it.
    jpeg_crop_scanline(&info, &from, &across);
    row.resize(std::size_t(info.output_width) * 3);
    if (jpeg_skip_scanlines(&info, JDIMENSION(area->top)) != JDIMENSION(area->top)) return false;
    // Bytes from the cropped row's start to the area's left edge: with from moved to 80, (100 -
    // 80) * 3 = 60.
    const std::size_t skip = std::size_t(area->left - int(from)) * 3;
    for (int y = 0; y < area->height; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        take(y, row.data() + skip);
    }
    return true;
}

} // namespace

std::optional<Area> areaOf(int width, int height, int side, Place place) {
    if (side < 1 || side > width || side > height) return std::nullopt;
    // Example: width 1000, side 200 and x 0.5 give int(0.5 * 800) = 400; shares outside 0 to 1 are
    // clamped.
    const auto corner = [&](double share, int length) { return int(std::clamp(share, 0.0, 1.0) * (length - side)); };
    return Area{corner(place.x, width), corner(place.y, height), side, side};
}

bool readArea(const std::string& path, const Within& within, const Row& take) {
    JpegDecoder decoder(path);
    if (!decoder.opened()) return false;
    std::vector<JSAMPLE> row;
    return decode(decoder, within, take, row);
}

bool read(const std::string& path, int side, const Row& take, Place place) {
    return readArea(path, [&](int width, int height) { return areaOf(width, height, side, place); }, take);
}

} // namespace tidra::JpegWindow
