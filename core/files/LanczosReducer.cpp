#include "files/LanczosReducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    Taps taps;
    if (factor <= 1) {
        for (int o = 0; o < to; ++o) {
            taps.first.push_back(o);
            taps.at.push_back(o);
        }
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
        for (int i = 0; i < taps.count; ++i) {
            taps.at.push_back(std::clamp(first + i, 0, from - 1));
            taps.weights.push_back(float(row[std::size_t(i)] / sum));
        }
    }
    return taps;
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

// Four running sums, lane by lane, added as (a + b) + (c + d) at the end: the same sums, in the
// same order, as four scalar ones, so the bytes do not depend on whether the loop is vectorised.
float dot(const float* weights, const float* values, int count) {
    Four sums{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Four w, v;
        std::memcpy(&w, weights + i, sizeof w);
        std::memcpy(&v, values + i, sizeof v);
        sums += w * v;
    }
    float a = sums[0];
    for (; i < count; ++i) a += weights[i] * values[i];
    return (a + sums[1]) + (sums[2] + sums[3]);
}

// Wider registers where the processor has them; multiplications and additions stay apart (no
// fused multiply-add), so every machine gives the same bytes.
__attribute__((target_clones("avx2", "default"))) void addWeighted(float* into, const float* a, const float* b,
                                                                   const float* c, const float* d, float wa, float wb,
                                                                   float wc, float wd, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) into[k] += wa * a[k] + wb * b[k] + wc * c[k] + wd * d[k];
}

__attribute__((target_clones("avx2", "default"))) void addWeighted(float* into, const float* a, float wa,
                                                                   std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) into[k] += wa * a[k];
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
      slots_(std::size_t(std::min(down_.count, height))), ring_(rowLength_ * slots_), blended_(rowLength_),
      out_(std::size_t(toWidth_) * std::size_t(toHeight_) * std::size_t(bands)) {}

void LanczosReducer::add(const std::uint8_t* row) {
    if (added_ == height_) return;
    // Widened once here rather than once for every output row the row is blended into.
    std::copy(row, row + rowLength_, ring_.begin() + std::ptrdiff_t(std::size_t(added_) % slots_ * rowLength_));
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

// The weighted rows of one output row, four a pass: the sum stays in registers and the long
// row is walked a quarter as often.
void LanczosReducer::blendRows(int y) {
    std::ranges::fill(blended_, 0.0f);
    float* into = blended_.data();
    const std::size_t base = std::size_t(y) * std::size_t(down_.count);
    const auto row = [&](int i) { return ring_.data() + std::size_t(down_.at[base + std::size_t(i)]) % slots_ * rowLength_; };
    const auto weight = [&](int i) { return down_.weights[base + std::size_t(i)]; };
    int i = 0;
    for (; i + 4 <= down_.count; i += 4)
        addWeighted(into, row(i), row(i + 1), row(i + 2), row(i + 3), weight(i), weight(i + 1), weight(i + 2),
                    weight(i + 3), rowLength_);
    for (; i < down_.count; ++i) addWeighted(into, row(i), weight(i), rowLength_);
}

// Each band of the blended row is laid out alone and widened on both sides by its edge values,
// so that every output position reads a plain run of values.
void LanczosReducer::blendColumns(std::uint8_t* target) {
    const int pad = across_.count;
    plane_.resize(std::size_t(width_ + 2 * pad));
    for (int band = 0; band < bands_; ++band) {
        for (int x = 0; x < width_; ++x)
            plane_[std::size_t(pad + x)] = blended_[std::size_t(x) * std::size_t(bands_) + std::size_t(band)];
        std::fill(plane_.begin(), plane_.begin() + pad, plane_[std::size_t(pad)]);
        std::fill(plane_.end() - pad, plane_.end(), plane_[std::size_t(pad + width_ - 1)]);
        for (int x = 0; x < toWidth_; ++x) {
            const float* weights = across_.weights.data() + std::size_t(x) * std::size_t(across_.count);
            const float* values = plane_.data() + std::size_t(pad + across_.first[std::size_t(x)]);
            target[std::size_t(x) * std::size_t(bands_) + std::size_t(band)] = toByte(dot(weights, values, across_.count));
        }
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
