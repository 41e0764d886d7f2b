#include "files/JpegRows.h"

#include "files/JpegDecoder.h"

#include <cstring>
#include <vector>

namespace tidra::JpegRows {
namespace {

constexpr unsigned exifMarker = JPEG_APP0 + 1;

std::span<const std::uint8_t> exifOf(const jpeg_decompress_struct& info) {
    static constexpr char mark[] = "Exif\0";  // with the string's own zero, two
    for (auto* m = info.marker_list; m; m = m->next)
        if (m->marker == exifMarker && m->data_length >= sizeof mark && std::memcmp(m->data, mark, sizeof mark) == 0)
            return {m->data + sizeof mark, m->data_length - sizeof mark};
    return {};
}

bool validScale(int shrink) { return shrink == 1 || shrink == 2 || shrink == 4 || shrink == 8; }

// False on any fatal error.
bool decode(JpegDecoder& d, const Scale& scale, const Start& start, const Row& take, std::vector<JSAMPLE>& row) {
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_save_markers(&info, exifMarker, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    const auto shrink = scale(Header{int(info.image_width), int(info.image_height), exifOf(info)});
    if (!shrink || !validScale(*shrink)) return false;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(*shrink);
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

bool read(const std::string& path, const Scale& scale, const Start& start, const Row& take) {
    JpegDecoder decoder(path);
    if (!decoder.opened()) return false;
    std::vector<JSAMPLE> row;
    return decode(decoder, scale, start, take, row);
}

} // namespace tidra::JpegRows
