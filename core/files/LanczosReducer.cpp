#include "files/LanczosReducer.h"

#include "files/VectorRuns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace tidra {
namespace {

constexpr double lobes = 3;

double lanczos(double x) {
    if (x == 0) return 1;
    if (std::abs(x) >= lobes) return 0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

} // namespace

LanczosReducer::Taps LanczosReducer::tapsFor(int from, int to, double factor) {
    // The photos of one search mostly come in a few sizes, and working the weights out again
    // for each costs two sines a tap: the last few made are kept, for every thread at once,
    // enough for each worker's photo at two scales however many sizes they are on.
    struct Made {
        int from, to;
        double factor;
        Taps taps;
    };
    static std::mutex guard;
    static std::deque<Made> made;
    {
        const std::lock_guard lock(guard);
        for (const auto& m : made)
            if (m.from == from && m.to == to && m.factor == factor) return m.taps;
    }
    Taps taps = weightsFor(from, to, factor);
    const std::lock_guard lock(guard);
    if (made.size() == 32) made.pop_front();
    made.push_back({from, to, factor, taps});
    return taps;
}

LanczosReducer::Taps LanczosReducer::weightsFor(int from, int to, double factor) {
    Taps taps;
    if (factor <= 1) {
        for (int o = 0; o < to; ++o) taps.first.push_back(o);
        taps.weights.assign(std::size_t(to), 1.0f);
        return taps;
    }
    const double reach = lobes * factor;
    taps.count = int(std::ceil(2 * reach)) + 1;
    const auto count = std::size_t(taps.count);
    std::vector<double> row(count);
    taps.weights.resize(count * std::size_t(to));
    // Where the factor is a fraction of small terms (a side over 512), the outputs' places among
    // the inputs repeat every few outputs: a row whose filter is read at the very same points as
    // an earlier one's has its weights, without their sines worked out again.
    std::vector<double> points(count * std::size_t(to));
    std::unordered_map<std::uint64_t, std::size_t> firstWith;
    for (int o = 0; o < to; ++o) {
        // The output grid is centred on the input, as the factor need not divide the side.
        const double centre = (o + 0.5) * factor - 0.5 + (from - to * factor) / 2;
        const int first = int(std::floor(centre - reach)) + 1;
        taps.first.push_back(first);
        double* at = points.data() + std::size_t(o) * count;
        for (std::size_t i = 0; i < count; ++i) at[i] = (first + int(i) - centre) / factor;
        float* weights = taps.weights.data() + std::size_t(o) * count;
        const auto [known, added] = firstWith.try_emplace(std::bit_cast<std::uint64_t>(at[0]), std::size_t(o));
        if (!added && std::memcmp(at, points.data() + known->second * count, count * sizeof(double)) == 0) {
            std::copy_n(taps.weights.data() + known->second * count, count, weights);
            continue;
        }
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) sum += row[i] = lanczos(at[i]);
        for (std::size_t i = 0; i < count; ++i) weights[i] = float(row[i] / sum);
    }
    return taps;
}

namespace {

using Eight = float __attribute__((vector_size(32)));
using EightWhole = int __attribute__((vector_size(32)));

// Adds `weight` times the eight floats at `at` to `sum`. Always inlined, as the functions
// below are: made on their own, they would be made for the plain processor alone.
__attribute__((always_inline)) inline void addEight(Eight& sum, float weight, const float* at) {
    Eight v;
    std::memcpy(&v, at, sizeof v);
    sum += weight * v;
}

// Adds one tap to the running sums of `Vectors` registers of lanes.
template <int Vectors>
__attribute__((always_inline)) inline void addTap(Eight& s0, Eight& s1, Eight& s2, float weight, const float* pixel) {
    addEight(s0, weight, pixel);
    if constexpr (Vectors > 1) addEight(s1, weight, pixel + 8);
    if constexpr (Vectors > 2) addEight(s2, weight, pixel + 16);
}

// As std::lround clamped to a byte, lane by lane, into `lanes`.
__attribute__((always_inline)) inline void toBytes(Eight sum, int* lanes) {
    sum = sum < 0.0f ? Eight{} : sum;
    sum = sum > 255.0f ? Eight{} + 255.0f : sum;
    const auto whole = __builtin_convertvector(sum, EightWhole);
    const EightWhole rounded = whole - (sum - __builtin_convertvector(whole, Eight) >= 0.5f);
    std::memcpy(lanes, &rounded, sizeof rounded);
}

// One output pixel of `Vectors` x 8 lanes from `count` pixels `stride` floats apart, each lane
// summed as the plain loop over the taps sums a band: four running sums (taps 0, 4, 8, ... in
// a; 1, 5, ... in b), the leftover taps added to a, all added as (a + b) + (c + d).
template <int Vectors>
__attribute__((always_inline)) inline void blendPixel(const float* weights, const float* at, std::size_t stride,
                                                      int count, int* lanes) {
    Eight a0{}, a1{}, a2{}, b0{}, b1{}, b2{}, c0{}, c1{}, c2{}, d0{}, d1{}, d2{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const float* pixel = at + std::size_t(i) * stride;
        addTap<Vectors>(a0, a1, a2, weights[i], pixel);
        addTap<Vectors>(b0, b1, b2, weights[i + 1], pixel + stride);
        addTap<Vectors>(c0, c1, c2, weights[i + 2], pixel + 2 * stride);
        addTap<Vectors>(d0, d1, d2, weights[i + 3], pixel + 3 * stride);
    }
    for (; i < count; ++i) addTap<Vectors>(a0, a1, a2, weights[i], at + std::size_t(i) * stride);
    toBytes((a0 + b0) + (c0 + d0), lanes);
    if constexpr (Vectors > 1) toBytes((a1 + b1) + (c1 + d1), lanes + 8);
    if constexpr (Vectors > 2) toBytes((a2 + b2) + (c2 + d2), lanes + 16);
}

// What the column pass of one batch reads and writes.
struct Batch {
    // `rows` blended rows of `width` pixels, `rowLength` floats apart.
    const float* blended;
    std::size_t rowLength;
    int rows;
    int width;
    // Room for them pixel by pixel (see LanczosReducer::batch_), `pad` pixels of repeated edge
    // on each side.
    float* pixels;
    std::size_t pad;
    // Per output position, `taps` weights and the first pixel it reads (edges included).
    const float* weights;
    const int* firsts;
    int taps;
    int toWidth;
    // The batch's first output row, its rows `targetRow` bytes apart.
    std::uint8_t* target;
    std::size_t targetRow;
};

// Lays the blended rows out pixel by pixel, in the order they are written, so that each pixel
// goes out whole, and repeats the edge pixels outward. Three bands are copied as four floats:
// the fourth is written over next, by the next row or pixel or by the edge. The batch's sizes
// are held apart from it: the copies might, for all the compiler knows, write over them, and it
// read them again after each.
template <int Bands>
__attribute__((always_inline)) inline void layOut(const Batch& b) {
    constexpr std::size_t stride = std::size_t(8 * Bands), copied = Bands == 3 ? 4 : Bands;
    const std::size_t rowLength = b.rowLength;
    const int rows = b.rows, width = b.width;
    const float* from = b.blended;
    float* into = b.pixels + b.pad * stride;
    for (int x = 0; x < width; ++x, into += stride, from += Bands) {
        const float* row = from;
        for (int r = 0; r < rows; ++r, row += rowLength) std::memcpy(into + r * Bands, row, copied * sizeof(float));
    }
    const float* first = b.pixels + b.pad * stride;
    float* last = b.pixels + (b.pad + std::size_t(b.width) - 1) * stride;
    for (std::size_t x = 0; x < b.pad; ++x) {
        std::copy(first, first + stride, b.pixels + x * stride);
        std::copy(last, last + stride, last + (x + 1) * stride);
    }
}

// Every output pixel of the batch's rows: eight rows share each weight and each load fills a
// register. The lanes of four bands are summed as two halves.
template <int Bands>
__attribute__((always_inline)) inline void blendAll(const Batch& b) {
    layOut<Bands>(b);
    constexpr std::size_t stride = std::size_t(8 * Bands);
    const std::size_t targetRow = b.targetRow;
    const int rows = b.rows;
    for (int x = 0; x < b.toWidth; ++x) {
        const float* w = b.weights + std::size_t(x) * std::size_t(b.taps);
        const float* at = b.pixels + std::size_t(b.firsts[x]) * stride;
        int lanes[8 * Bands];
        if constexpr (Bands == 4) {
            blendPixel<2>(w, at, stride, b.taps, lanes);
            blendPixel<2>(w, at + 16, stride, b.taps, lanes + 16);
        } else {
            blendPixel<Bands>(w, at, stride, b.taps, lanes);
        }
        std::uint8_t* out = b.target + std::size_t(x) * Bands;
        for (int r = 0; r < rows; ++r, out += targetRow)
            for (int band = 0; band < Bands; ++band) out[band] = std::uint8_t(lanes[r * Bands + band]);
    }
}

__attribute__((target_clones("avx2", "default"))) void blendBatch(const Batch& batch, int bands) {
    switch (bands) {
    case 1: return blendAll<1>(batch);
    case 2: return blendAll<2>(batch);
    case 3: return blendAll<3>(batch);
    default: return blendAll<4>(batch);
    }
}

// Adds to `sum` the weighted values at `at` of four rows, as ((w0 r0 + w1 r1) + w2 r2) + w3 r3.
// Always inlined, as addTap is.
__attribute__((always_inline)) inline void addFour(Eight& sum, const float* const* rows, const float* weights,
                                                   std::size_t at) {
    Eight a, b, c, d;
    std::memcpy(&a, rows[0] + at, sizeof a);
    std::memcpy(&b, rows[1] + at, sizeof b);
    std::memcpy(&c, rows[2] + at, sizeof c);
    std::memcpy(&d, rows[3] + at, sizeof d);
    sum += weights[0] * a + weights[1] * b + weights[2] * c + weights[3] * d;
}

__attribute__((always_inline)) inline void addOne(Eight& sum, const float* row, float weight, std::size_t at) {
    Eight a;
    std::memcpy(&a, row + at, sizeof a);
    sum += weight * a;
}

// The weighted sum of `count` rows, four rows a step, the leftover rows one at a time, each step
// added to the sum so far: runs of 32 sums stay in registers while every row is read, and are
// written once. Wider registers where the processor has them; multiplications and additions stay
// apart (no fused multiply-add), so every machine gives the same bytes.
__attribute__((target_clones("avx2", "default"))) void sumRows(float* __restrict into,
                                                               const float* const* __restrict rows,
                                                               const float* __restrict weights, int count,
                                                               std::size_t length) {
    std::size_t k = 0;
    for (; k + 32 <= length; k += 32) {
        Eight s0{}, s1{}, s2{}, s3{};
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            addFour(s0, rows + i, weights + i, k);
            addFour(s1, rows + i, weights + i, k + 8);
            addFour(s2, rows + i, weights + i, k + 16);
            addFour(s3, rows + i, weights + i, k + 24);
        }
        for (; i < count; ++i) {
            addOne(s0, rows[i], weights[i], k);
            addOne(s1, rows[i], weights[i], k + 8);
            addOne(s2, rows[i], weights[i], k + 16);
            addOne(s3, rows[i], weights[i], k + 24);
        }
        std::memcpy(into + k, &s0, sizeof s0);
        std::memcpy(into + k + 8, &s1, sizeof s1);
        std::memcpy(into + k + 16, &s2, sizeof s2);
        std::memcpy(into + k + 24, &s3, sizeof s3);
    }
    for (; k < length; ++k) {
        float sum = 0;
        int i = 0;
        for (; i + 4 <= count; i += 4)
            sum += weights[i] * rows[i][k] + weights[i + 1] * rows[i + 1][k] + weights[i + 2] * rows[i + 2][k] +
                   weights[i + 3] * rows[i + 3][k];
        for (; i < count; ++i) sum += weights[i] * rows[i][k];
        into[k] = sum;
    }
}

__attribute__((target_clones("avx2", "default"))) void widen(const std::uint8_t* __restrict bytes,
                                                             float* __restrict floats, std::size_t length) {
    inRuns(length, [&](std::size_t k) { floats[k] = float(bytes[k]); });
}

int reducedSide(int side, double factor) {
    return factor <= 1 ? side : std::max(1, int(std::lround(side / factor)));
}

} // namespace

LanczosReducer::LanczosReducer(int width, int height, int bands, double xFactor, double yFactor)
    : width_(width), height_(height), bands_(bands), toWidth_(reducedSide(width, xFactor)),
      toHeight_(reducedSide(height, yFactor)), down_(tapsFor(height, toHeight_, yFactor)),
      across_(tapsFor(width, toWidth_, xFactor)),
      rowLength_(std::size_t(width) * std::size_t(bands)),
      slots_(std::size_t(std::min(down_.count, height))),
      // Every row is written before it is read: left unset, not cleared first.
      ring_(new float[rowLength_ * slots_]), rows_(std::size_t(down_.count)),
      // A float more, read with the last pixel of three bands.
      blended_(rowLength_ * batchRows + 1),
      // Room for the repeated edges on both sides; cleared, as a last batch of fewer rows
      // still sums every lane.
      batch_((std::size_t(width) + 2 * std::size_t(across_.count)) * batchRows * std::size_t(bands)),
      out_(std::size_t(toWidth_) * std::size_t(toHeight_) * std::size_t(bands)) {
    for (const int first : across_.first) firsts_.push_back(first + across_.count);
}

void LanczosReducer::add(const std::uint8_t* row) {
    if (added_ == height_) return;
    // Widened once here rather than once for every output row the row is blended into.
    widen(row, ring_.get() + std::size_t(added_) % slots_ * rowLength_, rowLength_);
    ++added_;
    // An output row is made once the last row it draws on is in.
    while (done_ < toHeight_ &&
           std::min(height_ - 1, down_.first[std::size_t(done_)] + down_.count - 1) < added_) {
        blendRows(done_);
        ++done_;
        if (done_ % batchRows == 0 || done_ == toHeight_) blendColumns();
    }
}

std::vector<std::uint8_t> LanczosReducer::take() { return std::move(out_); }

// The weighted rows of one output row, in its place among the batch's.
void LanczosReducer::blendRows(int y) {
    const std::size_t base = std::size_t(y) * std::size_t(down_.count);
    const int first = down_.first[std::size_t(y)];
    for (int i = 0; i < down_.count; ++i)
        rows_[std::size_t(i)] = ring_.get() + std::size_t(std::clamp(first + i, 0, height_ - 1)) % slots_ * rowLength_;
    sumRows(blended_.data() + std::size_t(y) % batchRows * rowLength_, rows_.data(), down_.weights.data() + base,
            down_.count, rowLength_);
}

// The column pass of the rows blended since the last batch.
void LanczosReducer::blendColumns() {
    // A lane of the column pass's registers for each row of the batch.
    static_assert(batchRows * sizeof(float) == sizeof(Eight));
    const int from = (done_ - 1) / int(batchRows) * int(batchRows);
    const std::size_t outRow = std::size_t(toWidth_) * std::size_t(bands_);
    blendBatch({blended_.data(), rowLength_, done_ - from, width_, batch_.data(), std::size_t(across_.count),
                across_.weights.data(), firsts_.data(), across_.count, toWidth_, out_.data() + std::size_t(from) * outRow,
                outRow},
               bands_);
}

std::vector<std::uint8_t> LanczosReducer::reduce(const std::uint8_t* pixels, int width, int height, int bands,
                                                 double xFactor, double yFactor) {
    LanczosReducer reducer(width, height, bands, xFactor, yFactor);
    const std::size_t rowLength = std::size_t(width) * std::size_t(bands);
    for (int y = 0; y < height; ++y) reducer.add(pixels + std::size_t(y) * rowLength);
    return reducer.take();
}

} // namespace tidra
