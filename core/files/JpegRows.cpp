#include "files/JpegRows.h"

#include "files/JpegDecoder.h"

#include <vector>

namespace tidra::JpegRows {
namespace {

// False on any fatal error.
bool decode(JpegDecoder& d, int shrink, const Start& start, const Row& take, std::vector<JSAMPLE>& row) {
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(shrink);
    jpeg_start_decompress(&info);
    const Size size{int(info.output_width), int(info.output_height), info.output_components};
    if (!start(size)) return false;
    row.resize(std::size_t(size.width) * std::size_t(size.bands));
    for (int y = 0; y < size.height; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        take(row.data());
    }
    return true;
}

} // namespace

bool read(const std::string& path, int shrink, const Start& start, const Row& take) {
    JpegDecoder decoder(path);
    if (!decoder.opened() || (shrink != 1 && shrink != 2 && shrink != 4 && shrink != 8)) return false;
    std::vector<JSAMPLE> row;
    return decode(decoder, shrink, start, take, row);
}

} // namespace tidra::JpegRows
