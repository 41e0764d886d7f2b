#include "files/JpegRows.h"

#include "files/JpegDecoder.h"
#include "files/JpegSmallerScale.h"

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

// The rows of the smaller scale when it is the decoding's own: handed over beside them.
struct Beside {
    const Row* take = nullptr;
};

// False on any fatal error.
bool decode(JpegDecoder& d, const std::string& path, const Scale& scale, const Start& start, const Row& take, const Smaller* smaller,
            JpegSmallerScale& watcher, Beside& beside, std::vector<JSAMPLE>& row) {
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_save_markers(&info, exifMarker, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    const Header header{int(info.image_width), int(info.image_height), exifOf(info)};
    const auto shrink = scale(header);
    if (!shrink || !validScale(*shrink)) return false;
    const auto smallerShrink = smaller ? smaller->scale(header) : std::nullopt;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(*shrink);
    jpeg_start_decompress(&info);
    const Size size{int(info.output_width), int(info.output_height), info.output_components};
    if (!start(size)) return false;
    if (smallerShrink == shrink) {
        if (smaller->start(size)) beside.take = &smaller->take;
    } else if (smallerShrink && validScale(*smallerShrink)) {
        watcher.watch(info, path, *smallerShrink);
    }
    row.resize(std::size_t(size.width) * std::size_t(size.bands));
    for (int y = 0; y < size.height; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        take(row.data());
        if (beside.take) (*beside.take)(row.data());
    }
    return true;
}

} // namespace

bool read(const std::string& path, const Scale& scale, const Start& start, const Row& take) {
    bool unused = false;
    return read(path, scale, start, take, nullptr, unused);
}

bool read(const std::string& path, const Scale& scale, const Start& start, const Row& take, const Smaller* smaller,
          bool& smallerRead) {
    smallerRead = false;
    JpegDecoder decoder(path);
    if (!decoder.opened()) return false;
    JpegSmallerScale watcher;
    Beside beside;
    std::vector<JSAMPLE> row;
    if (!decode(decoder, path, scale, start, take, smaller, watcher, beside, row)) return false;
    smallerRead = beside.take != nullptr ||
                  watcher.rows([&](const JpegSmallerScale::Size& size) { return smaller->start({size.width, size.height, size.bands}); },
                               smaller ? smaller->take : Row{});
    return true;
}

} // namespace tidra::JpegRows
