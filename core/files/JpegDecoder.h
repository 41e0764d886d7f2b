#pragma once

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace tidra {

// libjpeg's decompressor reading one file, quiet about damage. A fatal error jumps back to
// `fatal()`: every decoding function calls setjmp on it first and holds no object with a
// destructor across the jump, which would skip it.
class JpegDecoder {
public:
    explicit JpegDecoder(const std::string& path);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool opened() const { return file_ != nullptr; }
    jpeg_decompress_struct& info() { return info_; }
    std::jmp_buf& fatal() { return errors_.fatal; }

    // Whether libjpeg turns the file's colour space into RGB or grey.
    static bool convertible(J_COLOR_SPACE space);

private:
    struct Errors {
        jpeg_error_mgr manager;
        std::jmp_buf fatal;
    };
    // libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back.
    static void jumpBack(j_common_ptr info);

    // libjpeg's own file source reads 4 KiB at a time and decodes the last bytes of each read
    // the slow way; one read of 64 KiB costs less in calls and leaves the fast way on longer.
    struct Source {
        jpeg_source_mgr manager;
        JpegDecoder* decoder;
    };
    static void nothingToDo(j_decompress_ptr info);
    static boolean refill(j_decompress_ptr info);
    static void skip(j_decompress_ptr info, long bytes);

    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, CloseFile> file_;
    jpeg_decompress_struct info_{};
    Errors errors_{};
    std::vector<JOCTET> buffer_;
    Source source_{};
};

} // namespace tidra
