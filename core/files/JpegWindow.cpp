#include "files/JpegWindow.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace tidra::JpegWindow {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf fatal;
};

void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->fatal, 1);
}

// Damaged files are data to us, not news for the terminal.
void silent(j_common_ptr) {}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Decoder {
    jpeg_decompress_struct info;
    Errors errors;
};

bool convertible(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// False on any fatal error. Holds no object with a destructor across the jump, which would
// skip it.
bool decode(Decoder& d, std::FILE* file, int side, const Row& take, std::vector<JSAMPLE>& row) {
    if (setjmp(d.errors.fatal)) return false;
    jpeg_stdio_src(&d.info, file);
    jpeg_read_header(&d.info, TRUE);
    if (!convertible(d.info.jpeg_color_space)) return false;
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    const int width = int(d.info.output_width), height = int(d.info.output_height);
    if (side < 1 || side > width || side > height || d.info.output_components != 3) return false;
    const int left = (width - side) / 2, top = (height - side) / 2;
    // Upsampled colour at the window's edges needs the pixels beyond them: the crop takes a
    // margin, and widens to whole blocks; the window's columns are found inside it.
    constexpr int margin = 16;
    const int first = std::max(0, left - margin), last = std::min(width, left + side + margin);
    JDIMENSION from = JDIMENSION(first), across = JDIMENSION(last - first);
    jpeg_crop_scanline(&d.info, &from, &across);
    row.resize(std::size_t(d.info.output_width) * 3);
    if (jpeg_skip_scanlines(&d.info, JDIMENSION(top)) != JDIMENSION(top)) return false;
    const std::size_t skip = std::size_t(left - int(from)) * 3;
    for (int y = 0; y < side; ++y) {
        JSAMPROW into = row.data();
        if (jpeg_read_scanlines(&d.info, &into, 1) != 1) return false;
        take(y, row.data() + skip);
    }
    return true;
}

} // namespace

bool read(const std::string& path, int side, const Row& take) {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file || side < 1) return false;
    std::vector<JSAMPLE> row;
    Decoder d{};
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = jumpBack;
    d.errors.manager.output_message = silent;
    jpeg_create_decompress(&d.info);
    const bool decoded = decode(d, file.get(), side, take, row);
    jpeg_destroy_decompress(&d.info);
    return decoded;
}

} // namespace tidra::JpegWindow
