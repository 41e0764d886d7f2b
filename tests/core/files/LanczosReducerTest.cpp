#include "files/ImageLibraries.h"
#include "files/LanczosReducer.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <tuple>
#include <vector>

namespace tidra {
namespace {

// Fine detail beside broad shading: what resampling gets wrong first (a shifted centre, a
// narrow filter that aliases, weights that do not sum to one) shows in both.
std::vector<std::uint8_t> scene(int width, int height, int bands) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * std::size_t(bands));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bands; ++b) {
                const double shade = 120 + 60 * std::sin(x * 0.013 + b) * std::cos(y * 0.011);
                const double stripes = x % 7 < 2 || (y + b) % 9 == 0 ? 50 : 0;
                pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(bands) + std::size_t(b)] =
                    std::uint8_t(std::clamp(shade + stripes, 0.0, 255.0));
            }
    return pixels;
}

std::vector<std::uint8_t> libraryResize(const std::vector<std::uint8_t>& pixels, int width, int height, int bands,
                                        double xFactor, double yFactor, int toWidth, int toHeight) {
    ImageLibraries::start();
    VipsImage* in = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    EXPECT_EQ(vips_resize(in, &out, 1 / xFactor, "vscale", 1 / yFactor, nullptr), 0);
    g_object_unref(in);
    if (!out) return {};
    EXPECT_EQ(out->Xsize, toWidth);
    EXPECT_EQ(out->Ysize, toHeight);
    std::size_t size = 0;
    void* bytes = vips_image_write_to_memory(out, &size);
    std::vector<std::uint8_t> result(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    g_free(bytes);
    g_object_unref(out);
    return result;
}

TEST(LanczosReducerTest, MatchesTheLibrarysDefaultResize) {
    // Factors from barely over one to nearly four (what a thumbnail leaves after the decoder's
    // shrink), one that does not divide a side, one side kept, one band and three.
    const std::tuple<int, int, int, double, double, int, int> cases[] = {
        {2000, 1500, 3, 3.90625, 3.90625, 512, 384}, {1000, 750, 3, 1.953125, 1.953125, 512, 384},
        {1999, 1333, 3, 3.33, 3.33, 600, 400},       {1500, 1000, 3, 2.9296875, 2.9296875, 512, 341},
        {640, 480, 1, 1.0667, 1.0667, 600, 450},     {1500, 300, 3, 3.125, 1, 480, 300},
        {531, 531, 3, 1.037, 1.037, 512, 512},
    };
    for (const auto& [width, height, bands, xFactor, yFactor, toWidth, toHeight] : cases) {
        const auto pixels = scene(width, height, bands);
        const auto ours = LanczosReducer::reduce(pixels.data(), width, height, bands, xFactor, yFactor);
        const auto theirs = libraryResize(pixels, width, height, bands, xFactor, yFactor, toWidth, toHeight);
        ASSERT_EQ(ours.size(), theirs.size()) << width << "x" << height;
        double sum = 0;
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(int(ours[i]) - int(theirs[i]));
            sum += d;
            worst = std::max(worst, d);
        }
        EXPECT_LT(sum / double(ours.size()), 0.5) << width << "x" << height << " to " << toWidth << "x" << toHeight;
        EXPECT_LE(worst, 12) << width << "x" << height << " to " << toWidth << "x" << toHeight;
    }
}

TEST(LanczosReducerTest, FlatStaysFlatAndAKeptSideIsCopied) {
    const std::vector<std::uint8_t> grey(300 * 200 * 3, 77);
    const std::tuple<double, double, int, int> cases[] = {
        {300, 300, 1, 1}, {8.1, 1, 37, 200}, {1, 15.4, 300, 13}, {1, 1, 300, 200}, {0.5, 0.9, 300, 200}};
    for (const auto& [xFactor, yFactor, toWidth, toHeight] : cases)
        EXPECT_EQ(LanczosReducer::reduce(grey.data(), 300, 200, 3, xFactor, yFactor),
                  std::vector<std::uint8_t>(std::size_t(toWidth) * std::size_t(toHeight) * 3, 77))
            << xFactor << " x " << yFactor;
    const auto pixels = scene(64, 48, 1);
    EXPECT_EQ(LanczosReducer::reduce(pixels.data(), 64, 48, 1, 1, 1), pixels);
}

// The judging thumbnails the keeper compares photos by must not change with the loops that make
// them (wider registers, fused multiply-adds, another order of sums): a byte here or there moves
// scores and so which photo is kept. These digests are those of the plain scalar loops.
TEST(LanczosReducerTest, GivesTheBytesOfThePlainLoops) {
    const std::tuple<int, int, int, double, std::uint64_t> cases[] = {
        {2000, 1500, 3, 3.90625, 0x882b09a03f986490},   {1000, 750, 3, 1.953125, 0x49158cadcd0d9c1c},
        {1999, 1333, 3, 3.33, 0xa002440f8f04ef23},      {1885, 1061, 3, 3.681640625, 0xaa7329170b58f874},
        {471, 265, 1, 1.83984375, 0xf5c5a50e5dce5b90},
        // Output rows are blended across eight at a time: sides of odd widths, heights that
        // leave a last batch of fewer rows or make fewer rows than one, two and four bands.
        {1001, 701, 3, 3.9, 0xdaf10487842e77d0},        {333, 251, 1, 2.2, 0xa7a14ad0add5d47b},
        {800, 533, 2, 2.5, 0x85eafdf8e2612140},         {777, 300, 4, 3.0, 0xf417efa93b09c4dc},
        {300, 20, 3, 3.7, 0x838d9cb0c71bbc1c},
    };
    for (const auto& [width, height, bands, factor, digest] : cases) {
        const auto pixels = scene(width, height, bands);
        std::uint64_t hash = 1469598103934665603ULL;
        for (const auto byte : LanczosReducer::reduce(pixels.data(), width, height, bands, factor, factor)) {
            hash ^= byte;
            hash *= 1099511628211ULL;
        }
        EXPECT_EQ(hash, digest) << width << "x" << height;
    }
}

} // namespace
} // namespace tidra
