#include "files/JpegDecoder.h"

#include <jerror.h>

namespace tidra {
namespace {

// Damaged files are data to us, not news for the terminal.
void silent(j_common_ptr) {}

constexpr std::size_t readSize = 64 * 1024;

// The end of the picture, for a file cut short: what is missing decodes as grey, as libjpeg
// fills it, and the decoder is warned.
const JOCTET endOfPicture[] = {0xFF, JPEG_EOI};

} // namespace

// The error manager is the first member of the errors the decompressor points at.
void JpegDecoder::jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->fatal, 1); }

JpegDecoder::JpegDecoder(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = jumpBack;
    errors_.manager.output_message = silent;
    jpeg_create_decompress(&info_);
    if (!file_) return;
    buffer_.resize(readSize);
    source_.decoder = this;
    source_.manager.init_source = nothingToDo;
    source_.manager.fill_input_buffer = refill;
    source_.manager.skip_input_data = skip;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = nothingToDo;
    info_.src = &source_.manager;
}

void JpegDecoder::nothingToDo(j_decompress_ptr) {}

// The source manager is the first member of the source the decompressor points at.
boolean JpegDecoder::refill(j_decompress_ptr info) {
    jpeg_source_mgr& source = *info->src;
    JpegDecoder& decoder = *reinterpret_cast<Source*>(info->src)->decoder;
    const std::size_t read = std::fread(decoder.buffer_.data(), 1, decoder.buffer_.size(), decoder.file_.get());
    if (read > 0) {
        source.next_input_byte = decoder.buffer_.data();
        source.bytes_in_buffer = read;
        return TRUE;
    }
    // Nothing at all was read yet: no JPEG to decode.
    if (std::ftell(decoder.file_.get()) <= 0) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source.next_input_byte = endOfPicture;
    source.bytes_in_buffer = sizeof endOfPicture;
    return TRUE;
}

void JpegDecoder::skip(j_decompress_ptr info, long bytes) {
    jpeg_source_mgr& source = *info->src;
    while (bytes > long(source.bytes_in_buffer)) {
        bytes -= long(source.bytes_in_buffer);
        source.bytes_in_buffer = 0;
        refill(info);
    }
    if (bytes <= 0) return;
    source.next_input_byte += bytes;
    source.bytes_in_buffer -= std::size_t(bytes);
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&info_); }

bool JpegDecoder::convertible(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

} // namespace tidra
