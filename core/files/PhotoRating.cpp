#include "files/SimilarPhotoFinder.h"
#include "files/VectorRuns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ranges>
#include <span>

namespace tidra::SimilarPhotoFinder {
namespace {

// Floats each written before it is read, so left unset rather than cleared first: a thumbnail's
// luma and its Laplacian are two such pictures a photo.
class Floats {
public:
    explicit Floats(std::size_t size) : values_(std::make_unique_for_overwrite<float[]>(size)), size_(size) {}
    float* data() { return values_.get(); }
    std::span<const float> all() const { return {values_.get(), size_}; }

private:
    std::unique_ptr<float[]> values_;
    std::size_t size_;
};

struct Luma {
    int width, height;
    Floats values;
};

float lumaOf(const std::uint8_t* rgb) { return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]; }

using Bytes = std::uint8_t __attribute__((vector_size(32)));
using Eight = float __attribute__((vector_size(32)));
using EightWhole = int __attribute__((vector_size(32)));

// One band of eight interleaved pixels as floats. Each byte is spread to a whole number by one
// shuffle with zeros first: turned into floats straight from bytes, every lane took a scalar
// conversion of its own. Always inlined, so also into the copy of its caller made for wider
// registers.
template <int Band>
__attribute__((always_inline)) inline void bandOf(const Bytes& pixels, Eight& band) {
    constexpr int zero = sizeof(Bytes);  // the first byte of the zeros
    const Bytes spread = __builtin_shufflevector(
        pixels, Bytes{}, Band, zero, zero, zero, Band + 3, zero, zero, zero, Band + 6, zero, zero, zero, Band + 9, zero,
        zero, zero, Band + 12, zero, zero, zero, Band + 15, zero, zero, zero, Band + 18, zero, zero, zero, Band + 21,
        zero, zero, zero);
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a byte followed by three zeros is that whole number");
    EightWhole whole;
    std::memcpy(&whole, &spread, sizeof whole);
    band = __builtin_convertvector(whole, Eight);
}

// The luma of `count` pixels, eight at a time where 32 bytes can be read, each as lumaOf gives
// it: the compiler leaves the loop over three interleaved bands scalar.
__attribute__((target_clones("avx2", "default"))) void lumaOf(const std::uint8_t* rgb, std::size_t count,
                                                              float* values) {
    std::size_t i = 0;
    for (; 3 * i + sizeof(Bytes) <= 3 * count; i += 8) {
        Bytes pixels;
        std::memcpy(&pixels, rgb + 3 * i, sizeof pixels);
        Eight red, green, blue;
        bandOf<0>(pixels, red);
        bandOf<1>(pixels, green);
        bandOf<2>(pixels, blue);
        const Eight luma = 0.299f * red + 0.587f * green + 0.114f * blue;
        std::memcpy(values + i, &luma, sizeof luma);
    }
    for (; i < count; ++i) values[i] = lumaOf(rgb + 3 * i);
}

Luma luma(const Thumbnail& t) {
    const std::size_t count = std::size_t(t.width) * std::size_t(t.height);
    Luma result{t.width, t.height, Floats(count)};
    lumaOf(t.rgb.data(), count, result.values.data());
    return result;
}

// Laplacian responses over the inner pixels.
Floats laplacian(const Luma& l) {
    if (l.width < 3 || l.height < 3) return Floats(0);
    const std::size_t inner = std::size_t(l.width - 2);
    Floats responses(inner * std::size_t(l.height - 2));
    const float* values = l.values.all().data();
    for (int y = 1; y < l.height - 1; ++y) {
        const float* above = values + std::size_t(y - 1) * std::size_t(l.width) + 1;
        const float* here = above + l.width;
        const float* below = here + l.width;
        float* out = responses.data() + std::size_t(y - 1) * inner;
        inRuns(inner, [&](std::size_t x) { out[x] = here[x - 1] + here[x + 1] + above[x] + below[x] - 4 * here[x]; });
    }
    return responses;
}

double variance(std::span<const float> values) {
    if (values.empty()) return 0;
    double sum = 0, squares = 0;
    for (float v : values) {
        sum += v;
        squares += double(v) * v;
    }
    const double mean = sum / double(values.size());
    return std::max(0.0, squares / double(values.size()) - mean * mean);
}

// The whole level of each value, which lies between 0 and 256, eight at a time: the compiler
// left the narrowing to bytes scalar.
__attribute__((target_clones("avx2", "default"))) void levelsOf(const float* values, std::size_t count,
                                                                std::uint8_t* levels) {
    using EightBytes = std::uint8_t __attribute__((vector_size(8)));
    const auto level = [](float v) { return std::uint8_t(std::min(int(v), 255)); };
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        Eight eight;
        std::memcpy(&eight, values + k, sizeof eight);
        EightWhole whole = __builtin_convertvector(eight, EightWhole);
        whole = whole > 255 ? EightWhole{} + 255 : whole;
        const auto bytes = __builtin_convertvector(whole, EightBytes);
        std::memcpy(levels + k, &bytes, sizeof bytes);
    }
    for (; k < count; ++k) levels[k] = level(values[k]);
}

// Whether any of the `vectorRun` levels from `at` is `a` or `b`: the values of two levels are
// picked out of a whole picture, and most runs of it hold neither. Sixteen bytes a register, as
// every processor has them (the caller is made for the plain processor alone).
bool holdsEither(const std::uint8_t* at, std::uint8_t a, std::uint8_t b) {
    using Sixteen = std::uint8_t __attribute__((vector_size(16)));
    Sixteen found{};
    for (std::size_t k = 0; k < vectorRun; k += sizeof(Sixteen)) {
        Sixteen run;
        std::memcpy(&run, at + k, sizeof run);
        found |= (run == a) | (run == b);
    }
    std::uint64_t words[2];
    std::memcpy(words, &found, sizeof words);
    return (words[0] | words[1]) != 0;
}

// The values `low` and `high` places from the lowest of `values`, which lie between 0 and 256:
// counted in whole levels first, then each chosen among the values of its level alone.
std::pair<float, float> ranked(std::span<const float> values, std::size_t low, std::size_t high) {
    // Each value's level worked out once, for the count and for the picking.
    std::vector<std::uint8_t> levels(values.size());
    levelsOf(values.data(), values.size(), levels.data());
    // Counted in four tallies, as neighbouring pixels mostly share a level and each count
    // would otherwise wait for the last.
    std::array<std::array<std::size_t, 256>, 4> tallies{};
    std::size_t i = 0;
    for (; i + 4 <= levels.size(); i += 4)
        for (std::size_t t = 0; t < 4; ++t) ++tallies[t][levels[i + t]];
    for (; i < levels.size(); ++i) ++tallies[0][levels[i]];
    std::array<std::size_t, 256> counts{};
    for (std::size_t l = 0; l < counts.size(); ++l)
        counts[l] = tallies[0][l] + tallies[1][l] + tallies[2][l] + tallies[3][l];
    // The level holding each rank, and how many values lie below that level.
    const auto find = [&](std::size_t rank) {
        std::size_t at = 0, below = 0;
        while (below + counts[at] <= rank) below += counts[at++];
        return std::pair(int(at), rank - below);
    };
    const auto [lowLevel, lowPlace] = find(low);
    const auto [highLevel, highPlace] = find(high);
    std::vector<float> lows, highs;
    const auto lowAt = std::uint8_t(lowLevel), highAt = std::uint8_t(highLevel);
    const auto pickOut = [&](std::size_t k) {
        if (levels[k] == lowAt) lows.push_back(values[k]);
        if (levels[k] == highAt) highs.push_back(values[k]);
    };
    for (std::size_t k = 0; k < levels.size(); k += vectorRun) {
        const std::size_t end = std::min(levels.size(), k + vectorRun);
        if (end - k < vectorRun || holdsEither(&levels[k], lowAt, highAt))
            for (std::size_t j = k; j < end; ++j) pickOut(j);
    }
    const auto pick = [](std::vector<float>& among, std::size_t place) {
        const auto chosen = among.begin() + std::ptrdiff_t(place);
        std::ranges::nth_element(among, chosen);
        return *chosen;
    };
    return {pick(lows, lowPlace), pick(highs, highPlace)};
}

double middleSpread(const Luma& l) {
    const auto values = l.values.all();
    const auto [low, high] = ranked(values, values.size() / 10, values.size() * 9 / 10);
    return high - low;
}

// How many of `count` values `test` holds for, a run at a time: counted one by one, the
// compiler left every comparison scalar. Always inlined, so also into the copies of its callers
// made for wider registers.
template <class Test>
__attribute__((always_inline)) inline std::size_t countWhere(const float* values, std::size_t count, Test test) {
    std::size_t total = 0, k = 0;
    for (; k + vectorRun <= count; k += vectorRun) {
        std::uint32_t run = 0;
        for (std::size_t j = k; j < k + vectorRun; ++j) run += test(values[j]) ? 1 : 0;
        total += run;
    }
    for (; k < count; ++k) total += test(values[k]) ? 1 : 0;
    return total;
}

__attribute__((target_clones("avx2", "default"))) std::size_t clippedCount(const float* values, std::size_t count) {
    // Both sides tested, not the second only when the first fails: a branch stays scalar.
    return countWhere(values, count, [](float v) { return (v <= 3.0f) | (v >= 252.0f); });
}

__attribute__((target_clones("avx2", "default"))) std::size_t crispCount(const float* responses, std::size_t count) {
    return countWhere(responses, count, [](float v) { return std::abs(v) > 48.0f; });
}

double clippedShare(const Luma& l) {
    const auto values = l.values.all();
    return double(clippedCount(values.data(), values.size())) / double(values.size());
}

// The Laplacian variance in each tile of the grid, row by row. Tile t spans t * size / grid
// up to (t + 1) * size / grid of the inner pixels.
TileSharpness tileSharpness(std::span<const float> edges, int w, int h) {
    TileSharpness tiles{};
    if (w < sharpnessGrid || h < sharpnessGrid) {
        tiles.fill(float(variance(edges)));
        return tiles;
    }
    // Sums per tile in one pass over the responses, no copies.
    const auto tileOf = [](int size) {
        std::vector<int> of(std::size_t(size), sharpnessGrid - 1);
        for (int t = 0; t < sharpnessGrid; ++t)
            for (int i = t * size / sharpnessGrid; i < (t + 1) * size / sharpnessGrid; ++i) of[std::size_t(i)] = t;
        return of;
    };
    const auto rows = tileOf(h), columns = tileOf(w);
    // Each tile's stretch of a row is summed in a run, in the order the pixels come.
    std::vector<std::pair<int, int>> stretches;
    for (int x = 0; x < w; ++x)
        if (x == 0 || columns[std::size_t(x)] != columns[std::size_t(x - 1)]) stretches.emplace_back(x, x + 1);
        else stretches.back().second = x + 1;
    std::array<double, tileCount> sums{}, squares{}, counts{};
    // The stretches of a row are summed side by side, a pixel of each in turn: each tile's sums
    // wait only on their own last addition.
    const int shortest = std::ranges::min(stretches | std::views::transform([](const auto& s) { return s.second - s.first; }));
    for (int y = 0; y < h; ++y) {
        const float* row = &edges[std::size_t(y) * std::size_t(w)];
        const int first = rows[std::size_t(y)] * sharpnessGrid;
        std::array<double, sharpnessGrid> sum, square;
        for (int s = 0; s < sharpnessGrid; ++s) {
            sum[s] = sums[first + s];
            square[s] = squares[first + s];
        }
        for (int x = 0; x < shortest; ++x)
            for (int s = 0; s < sharpnessGrid; ++s) {
                const double v = row[stretches[std::size_t(s)].first + x];
                sum[s] += v;
                square[s] += v * v;
            }
        for (int s = 0; s < sharpnessGrid; ++s) {
            const auto [from, to] = stretches[std::size_t(s)];
            for (int x = from + shortest; x < to; ++x) {
                const double v = row[x];
                sum[s] += v;
                square[s] += v * v;
            }
            sums[first + s] = sum[s];
            squares[first + s] = square[s];
            counts[first + s] += to - from;
        }
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const double mean = sums[i] / std::max(1.0, counts[i]);
        tiles[i] = float(std::max(0.0, squares[i] / std::max(1.0, counts[i]) - mean * mean));
    }
    return tiles;
}

// The score's terms other than sharpness. Flat pictures lose; beyond a photo's usual spread
// more contrast is an edit, not a merit. The spread between the 10th and 90th percentile, so
// that a caption laid over a corner does not count.
float otherTermsOf(const Luma& l) {
    const double contrast = std::clamp((middleSpread(l) - 80.0) / 80.0, -1.0, 0.0);
    const double clipping = std::clamp(clippedShare(l) * 4.0, 0.0, 1.0);
    return float(0.4 * contrast - 0.8 * clipping);
}

// Pixel counts of the colours, at 4 bits per channel, most common first.
std::vector<int> colourCounts(const Thumbnail& t) {
    std::vector<int> bins(4096, 0);
    for (std::size_t i = 0; i + 2 < t.rgb.size(); i += 3)
        ++bins[std::size_t(t.rgb[i] >> 4) << 8 | std::size_t(t.rgb[i + 1] >> 4) << 4 | std::size_t(t.rgb[i + 2] >> 4)];
    std::ranges::sort(bins, std::greater<>());
    return bins;
}

// A page or a chart: one background colour over half the picture, crisp marks, and what is
// not background made of a handful of colours. A burnt-out photo has the background but its
// remaining pixels spread over many colours.
bool looksLikeUtility(const Thumbnail& t, std::span<const float> edges) {
    if (edges.empty()) return false;
    const auto crisp = crispCount(edges.data(), edges.size());
    if (double(crisp) / double(edges.size()) < 0.05) return false;
    const auto counts = colourCounts(t);
    const double total = double(t.rgb.size() / 3);
    const double background = counts[0] / total;
    double marks = 0;
    for (std::size_t i = 1; i < 8; ++i) marks += counts[i];
    return background >= 0.5 && marks / (total - counts[0]) >= 0.7;
}

} // namespace

Rating rating(const Thumbnail& thumbnail) {
    if (thumbnail.width <= 0 || thumbnail.height <= 0 ||
        thumbnail.rgb.size() != std::size_t(thumbnail.width) * std::size_t(thumbnail.height) * 3)
        return Rating{-1.0f, false, {}, -1.0f};
    const auto l = luma(thumbnail);
    const auto responses = laplacian(l);
    const auto edges = responses.all();
    Rating result{0.0f, looksLikeUtility(thumbnail, edges), tileSharpness(edges, l.width - 2, l.height - 2),
                  otherTermsOf(l)};
    result.score = scoreOver(result, {});
    return result;
}

float scoreOver(const Rating& rating, const TileMask& left) {
    std::vector<float> counted;
    for (std::size_t i = 0; i < rating.tiles.size(); ++i)
        if (!left[i]) counted.push_back(rating.tiles[i]);
    if (counted.empty()) counted.assign(rating.tiles.begin(), rating.tiles.end());
    // The median tile: a photo is as sharp as most of it.
    const auto middle = counted.begin() + std::ptrdiff_t(counted.size() / 2);
    std::nth_element(counted.begin(), middle, counted.end());
    // Scaled so that an ordinary sharp, well-exposed photo lands near the top.
    const double sharpness = std::clamp((std::log10(1 + double(*middle)) - 1.6) / 1.0, -1.0, 1.0);
    return float(std::clamp(0.6 * sharpness + rating.otherTerms, -1.0, 1.0));
}

} // namespace tidra::SimilarPhotoFinder
