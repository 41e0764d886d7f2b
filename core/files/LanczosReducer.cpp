#include "files/LanczosReducer.h"

#include "files/VectorRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <numbers>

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
    std::vector<double> row(std::size_t(taps.count));
    for (int o = 0; o < to; ++o) {
        // The output grid is centred on the input, as the factor need not divide the side.
        const double centre = (o + 0.5) * factor - 0.5 + (from - to * factor) / 2;
        const int first = int(std::floor(centre - reach)) + 1;
        taps.first.push_back(first);
        double sum = 0;
        for (int i = 0; i < taps.count; ++i) sum += row[std::size_t(i)] = lanczos((first + i - centre) / factor);
        for (int i = 0; i < taps.count; ++i) taps.weights.push_back(float(row[std::size_t(i)] / sum));
    }
    return taps;
}

std::vector<float> LanczosReducer::pairsOf(const Taps& taps, int to) {
    std::vector<float> pairs;
    pairs.reserve(std::size_t(to / 2) * std::size_t(taps.count) * 8);
    for (int x = 0; x + 2 <= to; x += 2)
        for (int i = 0; i < taps.count; ++i)
            for (const int o : {x, x + 1}) pairs.insert(pairs.end(), 4, taps.weights[std::size_t(o * taps.count + i)]);
    return pairs;
}

namespace {

// As std::lround, clamped to a byte, without a call into libm for every output value: below
// 256 a float less its whole part is exact.
std::uint8_t toByte(float value) {
    const float v = std::clamp(value, 0.0f, 255.0f);
    const int whole = int(v);
    return std::uint8_t(whole + (v - float(whole) >= 0.5f));
}

using Four = float __attribute__((vector_size(16)));

// The weighted sum of `count` pixels `stride` floats apart, each read as four lanes (its bands
// first; the lanes beyond them are its neighbour's and go unused), for each lane as four running sums (taps 0,
// 4, 8, ... in a; 1, 5, ... in b), the leftover taps added to a, all added as (a + b) + (c + d)
// at the end: the bytes the plain scalar loop over each band gave.
Four dot(const float* weights, const float* pixels, std::size_t stride, int count) {
    const auto pixel = [&](int i) {
        Four p;
        std::memcpy(&p, pixels + std::size_t(i) * stride, sizeof p);
        return p;
    };
    Four a{}, b{}, c{}, d{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        a += weights[i] * pixel(i);
        b += weights[i + 1] * pixel(i + 1);
        c += weights[i + 2] * pixel(i + 2);
        d += weights[i + 3] * pixel(i + 3);
    }
    for (; i < count; ++i) a += weights[i] * pixel(i);
    return (a + b) + (c + d);
}

using Eight = float __attribute__((vector_size(32)));
using EightWhole = int __attribute__((vector_size(32)));

// Adds tap `i` of two output pixels to `sum`. Always inlined: made on its own, it would be made
// for the plain processor alone, and called.
__attribute__((always_inline)) inline void addTap(Eight& sum, const float* weights, const float* first,
                                                  const float* second, std::size_t stride, int i) {
    Eight w;
    Four low, high;
    std::memcpy(&w, weights + std::size_t(i) * 8, sizeof w);
    std::memcpy(&low, first + std::size_t(i) * stride, sizeof low);
    std::memcpy(&high, second + std::size_t(i) * stride, sizeof high);
    sum += w * __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Two neighbouring output pixels at once, the first in the low four lanes and the second in the
// high four, each lane summed as dot() sums it and rounded as toByte() rounds it: `weights`
// holds, tap by tap, the first pixel's weight four times, then the second's. Writes `bands`
// bytes of each to `target`.
__attribute__((target_clones("avx2", "default"))) void blendTwo(const float* weights, const float* first,
                                                                const float* second, std::size_t stride, int count,
                                                                std::size_t bands, std::uint8_t* target) {
    Eight a{}, b{}, c{}, d{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        addTap(a, weights, first, second, stride, i);
        addTap(b, weights, first, second, stride, i + 1);
        addTap(c, weights, first, second, stride, i + 2);
        addTap(d, weights, first, second, stride, i + 3);
    }
    for (; i < count; ++i) addTap(a, weights, first, second, stride, i);
    Eight v = (a + b) + (c + d);
    v = v < 0.0f ? Eight{} : v;
    v = v > 255.0f ? Eight{} + 255.0f : v;
    const auto whole = __builtin_convertvector(v, EightWhole);
    const auto rounded = whole - (v - __builtin_convertvector(whole, Eight) >= 0.5f);
    for (std::size_t band = 0; band < bands; ++band) {
        target[band] = std::uint8_t(rounded[band]);
        target[bands + band] = std::uint8_t(rounded[4 + band]);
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
      // Room for the repeated edges on both sides, and for the last pixel read as four lanes.
      blended_((std::size_t(width) + 2 * std::size_t(across_.count)) * std::size_t(bands) + 4),
      out_(std::size_t(toWidth_) * std::size_t(toHeight_) * std::size_t(bands)),
      pairWeights_(pairsOf(across_, toWidth_)) {}

void LanczosReducer::add(const std::uint8_t* row) {
    if (added_ == height_) return;
    // Widened once here rather than once for every output row the row is blended into.
    widen(row, ring_.get() + std::size_t(added_) % slots_ * rowLength_, rowLength_);
    ++added_;
    // An output row is made once the last row it draws on is in.
    while (done_ < toHeight_ &&
           std::min(height_ - 1, down_.first[std::size_t(done_)] + down_.count - 1) < added_) {
        blendRows(done_);
        blendColumns(out_.data() + std::size_t(done_) * std::size_t(toWidth_) * std::size_t(bands_));
        ++done_;
    }
}

std::vector<std::uint8_t> LanczosReducer::take() { return std::move(out_); }

// The weighted rows of one output row.
void LanczosReducer::blendRows(int y) {
    const std::size_t base = std::size_t(y) * std::size_t(down_.count);
    const int first = down_.first[std::size_t(y)];
    for (int i = 0; i < down_.count; ++i)
        rows_[std::size_t(i)] = ring_.get() + std::size_t(std::clamp(first + i, 0, height_ - 1)) % slots_ * rowLength_;
    sumRows(blended_.data() + std::size_t(across_.count) * std::size_t(bands_), rows_.data(), down_.weights.data() + base,
            down_.count, rowLength_);
}

// The blended row is widened on both sides by its edge pixels, so that every output position
// reads a plain run of pixels, and sums all its bands at once.
void LanczosReducer::blendColumns(std::uint8_t* target) {
    const std::size_t pad = std::size_t(across_.count), bands = std::size_t(bands_);
    float* row = blended_.data();
    const float* first = row + pad * bands;
    float* last = row + (pad + std::size_t(width_) - 1) * bands;
    for (std::size_t x = 0; x < pad; ++x) {
        std::copy(first, first + bands, row + x * bands);
        std::copy(last, last + bands, last + (x + 1) * bands);
    }
    const auto at = [&](int x) { return row + (pad + std::size_t(across_.first[std::size_t(x)])) * bands; };
    int x = 0;
    for (; x + 2 <= toWidth_; x += 2)
        blendTwo(pairWeights_.data() + std::size_t(x) * pad * 4, at(x), at(x + 1), bands, across_.count, bands,
                 target + std::size_t(x) * bands);
    if (x < toWidth_) {
        const Four sums = dot(across_.weights.data() + std::size_t(x) * pad, at(x), bands, across_.count);
        for (std::size_t band = 0; band < bands; ++band) target[std::size_t(x) * bands + band] = toByte(sums[band]);
    }
}

std::vector<std::uint8_t> LanczosReducer::reduce(const std::uint8_t* pixels, int width, int height, int bands,
                                                 double xFactor, double yFactor) {
    LanczosReducer reducer(width, height, bands, xFactor, yFactor);
    const std::size_t rowLength = std::size_t(width) * std::size_t(bands);
    for (int y = 0; y < height; ++y) reducer.add(pixels + std::size_t(y) * rowLength);
    return reducer.take();
}

} // namespace tidra
