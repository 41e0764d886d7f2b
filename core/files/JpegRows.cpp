#include "files/JpegRows.h"

#include "files/JpegDecoder.h"
#include "files/JpegQuality.h"
#include "files/JpegSmallerScale.h"

#include <algorithm>
#include <array>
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

// Read from the table itself rather than from the file again: the decoder holds the one in force
// at the first scan.
std::optional<int> qualityOf(const jpeg_decompress_struct& info) {
    const JQUANT_TBL* luminance = info.quant_tbl_ptrs[0];
    if (!luminance) return std::nullopt;
    std::array<int, DCTSIZE2> values{};
    std::copy(std::begin(luminance->quantval), std::end(luminance->quantval), values.begin());
    return JpegQuality::ofTable(values);
}

bool validScale(int shrink) { return shrink == 1 || shrink == 2 || shrink == 4 || shrink == 8; }

// The second, smaller scale asked of a decoding, and how it is read.
struct Second {
    const Smaller* asked = nullptr;
    // Where it is the decoding's own scale: its rows handed over beside the others.
    const Row* beside = nullptr;
    // Else made from the decoding's blocks.
    JpegSmallerScale watcher;
};

// Sets the second scale going once the decoding has started at its own.
void startSecond(jpeg_decompress_struct& info, const std::string& path, int shrink, std::optional<int> smaller,
                 const Size& size, Second& second) {
    if (smaller == shrink) {
        if (second.asked->start(size)) second.beside = &second.asked->take;
    } else if (smaller && validScale(*smaller)) {
        second.watcher.watch(info, path, *smaller);
    }
}

// False on any fatal error.
bool decode(JpegDecoder& d, const std::string& path, const Scale& scale, const Start& start, const Row& take,
            Second& second, std::vector<JSAMPLE>& row) {
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_save_markers(&info, exifMarker, 0xffff);
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return false;
    const Header header{int(info.image_width), int(info.image_height), exifOf(info), qualityOf(info)};
    const auto shrink = scale(header);
    if (!shrink || !validScale(*shrink)) return false;
    const auto smaller = second.asked ? second.asked->scale(header) : std::nullopt;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(*shrink);
    jpeg_start_decompress(&info);
    const Size size{int(info.output_width), int(info.output_height), info.output_components};
    if (!start(size)) return false;
    startSecond(info, path, *shrink, smaller, size, second);
    row.resize(std::size_t(size.width) * std::size_t(size.bands));
    for (int y = 0; y < size.height; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
        take(row.data());
        if (second.beside) (*second.beside)(row.data());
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
    Second second;
    second.asked = smaller;
    std::vector<JSAMPLE> row;
    if (!decode(decoder, path, scale, start, take, second, row)) return false;
    smallerRead = second.beside != nullptr || (smaller && second.watcher.rows(smaller->start, smaller->take));
    return true;
}

} // namespace tidra::JpegRows
