#pragma once

#include "files/JpegDecoder.h"
#include "files/JpegRows.h"

#include <memory>
#include <string>
#include <vector>

namespace tidra {

// A JPEG's picture at a smaller scale, made while the file is decoded at a larger one: each block
// of coefficients the decoding transforms also goes through the transform libjpeg itself uses at
// the smaller scale, so that the Huffman decoding, most of what a decode costs, is done once for
// both. The rows are those a decode at the smaller scale gives, byte for byte.
class JpegSmallerScale {
public:
    JpegSmallerScale() = default;
    JpegSmallerScale(const JpegSmallerScale&) = delete;
    JpegSmallerScale& operator=(const JpegSmallerScale&) = delete;

    // Watches `decoding` of `path`, started (jpeg_start_decompress) and not yet read from, for
    // the picture at 1/`shrink` of the stored size in the decoding's output colour space. False,
    // and nothing watched, where one decoding cannot give both: a progressive or multi-scan file,
    // a `shrink` no smaller than the decoding's, colour that libjpeg would smooth as it enlarges
    // it at that scale. The decoding's own rows are left as they are.
    bool watch(jpeg_decompress_struct& decoding, const std::string& path, int shrink);

    // After the decoding's last row, the picture at the smaller scale, top to bottom. False when
    // nothing was watched, or `start` refused.
    bool rows(const JpegRows::Start& start, const JpegRows::Row& take) const;

private:
    struct Plane {
        int stride = 0;
        int rows = 0;
        // Samples of the smaller scale a block of coefficients gives, across and down.
        int block = 0;
        // How many times libjpeg repeats each sample across and down at that scale.
        int across = 1;
        int down = 1;
        // Where the decoding's current row of blocks began, to tell each block's row.
        JDIMENSION blockRowsAt = ~JDIMENSION(0);
        JSAMPARRAY firstRow = nullptr;
        std::vector<JSAMPLE> samples;
    };
    static void transform(j_decompress_ptr info, jpeg_component_info* component, JCOEFPTR block,
                          JSAMPARRAY output, JDIMENSION column);
    void keep(const jpeg_component_info& component, JCOEFPTR block, JSAMPARRAY output, JDIMENSION column,
              JDIMENSION blockRows);
    // Row `y` of the plane as the smaller picture's colour converter reads it, `width` samples
    // wide: in the plane itself, or repeated into `widened`.
    static JSAMPROW rowOf(const Plane& plane, int y, int width, std::vector<JSAMPLE>& widened);

    // The decompressor started at the smaller scale; none while nothing is watched.
    std::unique_ptr<JpegDecoder> smaller_;
    std::vector<Plane> planes_;
    using Transform = void (*)(j_decompress_ptr, jpeg_component_info*, JCOEFPTR, JSAMPARRAY, JDIMENSION);
    std::vector<Transform> own_;
    bool outside_ = false;
};

} // namespace tidra
