#include "files/JpegDecoder.h"

namespace tidra {
namespace {

// Damaged files are data to us, not news for the terminal.
void silent(j_common_ptr) {}

} // namespace

// The error manager is the first member of the errors the decompressor points at.
void JpegDecoder::jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->fatal, 1); }

JpegDecoder::JpegDecoder(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = jumpBack;
    errors_.manager.output_message = silent;
    jpeg_create_decompress(&info_);
    if (file_) jpeg_stdio_src(&info_, file_.get());
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&info_); }

bool JpegDecoder::convertible(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

} // namespace tidra
