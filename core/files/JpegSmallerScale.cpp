/*
 * Builds a second, smaller picture of a JPEG during an ordinary decode by hooking the decoding's
 * per-component inverse DCT. watch() opens a second decoder of the same file at the smaller scale
 * and checks that both decoders share one layout. It then swaps each component's transform for
 * transform(), which hands every coefficient block to keep() and then to the saved transform in
 * own_. keep() places the smaller transform's samples into planes_, one per component, and rows()
 * later runs the smaller decoder's own colour converter over those planes. watch() must come after
 * jpeg_start_decompress and before any row is read, and rows() only after the decoding's last row.
 */
#include "files/JpegSmallerScale.h"

#include <jpegint.h>

#include <bit>

namespace tidra {
namespace {

// Padding after each row: libjpeg's vector code reads and writes whole registers.
constexpr int slack = 64;

// The reduction as a whole number: scale 1/8 gives 8.
int shrinkOf(const jpeg_decompress_struct& info) { return int(info.scale_denom / info.scale_num); }

// False on any fatal error.
bool start(JpegDecoder& d, J_COLOR_SPACE space, int shrink) {
    // libjpeg's fatal errors jump back here, so the function returns false instead.
    if (setjmp(d.fatal())) return false;
    jpeg_decompress_struct& info = d.info();
    jpeg_read_header(&info, TRUE);
    info.out_color_space = space;
    info.scale_num = 1;
    info.scale_denom = unsigned(shrink);
    jpeg_start_decompress(&info);
    return true;
}

// How many times libjpeg widens and heightens a component's samples at this scale.
struct Expand {
    int across = 1;
    int down = 1;
};

// Example: 4:2:0 at 1/8, where every DCT_scaled_size is 1. Luma has h_samp_factor 2, so across is
// 2 and 2/2 = 1 (no widening); chroma has 1, so 2/1 = 2. A ratio that does not divide the largest
// sampling factor gives {0, 0}, which enlargedPlainly refuses.
Expand expandOf(const jpeg_decompress_struct& info, const jpeg_component_info& c) {
    const int across = c.h_samp_factor * c.DCT_scaled_size / info.min_DCT_scaled_size;
    const int down = c.v_samp_factor * c.DCT_scaled_size / info.min_DCT_scaled_size;
    if (across < 1 || down < 1 || info.max_h_samp_factor % across != 0 || info.max_v_samp_factor % down != 0) return {0, 0};
    return {info.max_h_samp_factor / across, info.max_v_samp_factor / down};
}

// At scales above 1/8 libjpeg enlarges subsampled colour smoothly, from the rows around; only
// colour it takes as it is, or repeats (at 1/8), is made here.
bool enlargedPlainly(const jpeg_decompress_struct& info) {
    for (int ci = 0; ci < info.num_components; ++ci) {
        const auto e = expandOf(info, info.comp_info[ci]);
        // Above 1/8 (min_DCT_scaled_size over 1), only components that need no widening at all
        // pass.
        if (e.across == 0 || (info.min_DCT_scaled_size > 1 && (e.across != 1 || e.down != 1))) return false;
    }
    return true;
}

// planes_ and own_ are indexed by the decoding's component index, so the second decoder must see
// the same size, components and sampling factors.
bool sameLayout(const jpeg_decompress_struct& a, const jpeg_decompress_struct& b) {
    if (a.image_width != b.image_width || a.image_height != b.image_height || a.num_components != b.num_components)
        return false;
    for (int ci = 0; ci < a.num_components; ++ci)
        if (a.comp_info[ci].h_samp_factor != b.comp_info[ci].h_samp_factor ||
            a.comp_info[ci].v_samp_factor != b.comp_info[ci].v_samp_factor)
            return false;
    return true;
}

// keep() finds a block's place by shifts.
bool blockSidesArePowersOfTwo(const jpeg_decompress_struct& info) {
    for (int ci = 0; ci < info.num_components; ++ci)
        if (!std::has_single_bit(unsigned(info.comp_info[ci].DCT_scaled_size))) return false;
    return true;
}

} // namespace

bool JpegSmallerScale::watch(jpeg_decompress_struct& decoding, const std::string& path, int shrink) {
    // shrink must exceed the decoding's own reduction.
    if (decoding.progressive_mode || jpeg_has_multiple_scans(&decoding) || shrink <= shrinkOf(decoding) ||
        decoding.num_components > MAX_COMPONENTS || !blockSidesArePowersOfTwo(decoding))
        return false;
    auto smaller = std::make_unique<JpegDecoder>(path);
    // A second decoder of the same path; failing to open or start it leaves nothing watched.
    if (!smaller->opened() || !start(*smaller, decoding.out_color_space, shrink)) return false;
    const jpeg_decompress_struct& info = smaller->info();
    // The started decoder must have kept the shrink asked for, read the same layout and need only
    // plain enlargement.
    if (shrinkOf(info) != shrink || !sameLayout(info, decoding) || !enlargedPlainly(info)) return false;
    // Only from here on is anything kept, so every earlier false return leaves the decoding
    // untouched.
    smaller_ = std::move(smaller);
    planes_.resize(std::size_t(info.num_components));
    for (int ci = 0; ci < info.num_components; ++ci) {
        const jpeg_component_info& c = info.comp_info[ci];
        Plane& p = planes_[std::size_t(ci)];
        p.block = c.DCT_scaled_size;
        const auto e = expandOf(info, c);
        p.across = e.across;
        p.down = e.down;
        // Each row holds the component's blocks times the smaller block side, plus slack for
        // libjpeg's whole-register writes.
        p.stride = int(c.width_in_blocks) * p.block + slack;
        p.rows = int(c.height_in_blocks) * p.block;
        p.samples.assign(std::size_t(p.stride) * std::size_t(p.rows), 0);
        // The decoding's own transform is saved before being replaced, for transform() to call
        // after keep().
        own_.push_back(decoding.idct->inverse_DCT[ci]);
        decoding.idct->inverse_DCT[ci] = transform;
    }
    // transform() is a plain function pointer and finds this object only through client_data.
    decoding.client_data = this;
    return true;
}

void JpegSmallerScale::transform(j_decompress_ptr info, jpeg_component_info* component, JCOEFPTR block,
                                 JSAMPARRAY output, JDIMENSION column) {
    auto& self = *static_cast<JpegSmallerScale*>(info->client_data);
    self.keep(*component, block, output, column, info->output_iMCU_row);
    self.own_[std::size_t(component->component_index)](info, component, block, output, column);
}

// Both ways through the coefficient buffer hand a row of blocks over from its first row down,
// each row DCT_scaled_size rows of output below the last.
void JpegSmallerScale::keep(const jpeg_component_info& component, JCOEFPTR block, JSAMPARRAY output,
                            JDIMENSION column, JDIMENSION blockRows) {
    Plane& p = planes_[std::size_t(component.component_index)];
    // A new iMCU row: its first output pointer becomes the base from which keep measures how many
    // output rows down a block lies.
    if (blockRows != p.blockRowsAt) {
        p.blockRowsAt = blockRows;
        p.firstRow = output;
    }
    // Shifts, not divisions, on every block.
    const int shift = std::countr_zero(unsigned(component.DCT_scaled_size));
    // Example: decoding at 1/2, DCT_scaled_size 4, so shift 2 and mask 3. A block at column 12, 8
    // output rows below firstRow in iMCU row 5 with v_samp_factor 2, lands at across 3 and row 5 *
    // 2 + 2 = 12.
    const long mask = (1L << shift) - 1;
    const long down = long(output - p.firstRow);
    const long row = long(blockRows) * component.v_samp_factor + (down >> shift), across = long(column) >> shift;
    // A block off the grid the shifts expect, or past the plane, marks the whole smaller picture
    // unusable, and rows() then returns false.
    if (down < 0 || (down & mask) != 0 || (long(column) & mask) != 0 || (row + 1) * p.block > p.rows ||
        (across + 1) * p.block + slack > p.stride) {
        outside_ = true;
        return;
    }
    // The plane rows this block's smaller samples go to, one pointer per row of the smaller block.
    JSAMPROW rows[DCTSIZE];
    for (int k = 0; k < p.block; ++k)
        rows[k] = p.samples.data() + std::size_t(row * p.block + k) * std::size_t(p.stride);
    jpeg_decompress_struct& info = smaller_->info();
    // The same coefficients go through the smaller decoder's transform for this component, written
    // from sample column across * p.block.
    info.idct->inverse_DCT[component.component_index](&info, &info.comp_info[component.component_index], block, rows,
                                                      JDIMENSION(across * p.block));
}

JSAMPROW JpegSmallerScale::rowOf(const Plane& plane, int y, int width, std::vector<JSAMPLE>& widened) {
    // Output row y is plane row y / down: with down 2, rows 6 and 7 both read plane row 3.
    JSAMPLE* from = const_cast<JSAMPLE*>(plane.samples.data()) + std::size_t(y / plane.down) * std::size_t(plane.stride);
    if (plane.across == 1) return from;
    widened.resize(std::size_t(width) + slack);
    // Each sample is repeated across times; the slack keeps the converter's whole-register reads
    // inside the buffer.
    for (int x = 0; x < width; ++x) widened[std::size_t(x)] = from[x / plane.across];
    return widened.data();
}

bool JpegSmallerScale::rows(const JpegRows::Start& start, const JpegRows::Row& take) const {
    if (!smaller_ || outside_) return false;
    jpeg_decompress_struct& info = smaller_->info();
    const JpegRows::Size size{int(info.output_width), int(info.output_height), info.output_components};
    if (!start(size)) return false;
    const std::size_t count = planes_.size();
    std::vector<std::vector<JSAMPLE>> widened(count);
    std::vector<JSAMPROW> inRow(count);
    std::vector<JSAMPARRAY> in(count);
    // The converter takes, per component, an array of row pointers; each holds the one row
    // inRow[ci] points to for this y.
    for (std::size_t ci = 0; ci < count; ++ci) in[ci] = &inRow[ci];
    std::vector<JSAMPLE> out(std::size_t(size.width) * std::size_t(size.bands) + slack);
    JSAMPROW outRow = out.data();
    for (int y = 0; y < size.height; ++y) {
        for (std::size_t ci = 0; ci < count; ++ci) inRow[ci] = rowOf(planes_[ci], y, size.width, widened[ci]);
        // The smaller decoder's converter, from input row 0, writes one output row of size.bands
        // samples per pixel.
        info.cconvert->color_convert(&info, in.data(), 0, &outRow, 1);
        take(out.data());
    }
    return true;
}

} // namespace tidra
