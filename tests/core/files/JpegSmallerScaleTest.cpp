/*
 * Checks that one JpegRows::read can give two scales in a single decoding. It gives rows at the
 * requested shrink through the usual callbacks and, through a Smaller holding a second set of
 * callbacks, rows at a further shrink, with a flag recording whether the smaller picture was
 * given. writeJpeg builds the test files with libjpeg itself, so that chroma sampling, restart
 * markers and progressive scans can be chosen. alone decodes one scale, together decodes both, and
 * expectSame requires the results to match byte for byte. Cases cover six sampling layouts, sizes
 * ending in partial blocks, equal scales, a progressive file and a file cut short.
 */
#include "files/JpegRows.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace tidra {
namespace {

using Pixels = std::vector<std::uint8_t>;

// components is 1 for grey or 3 for colour; across and down become libjpeg's horizontal and
// vertical sampling factors of component 0.
struct Layout {
    const char* name;
    int components;
    // Horizontal and vertical sampling of the first component; the others sample 1 by 1.
    int across;
    int down;
};

// restartRows goes to libjpeg's restart_in_rows, where 0 writes no restart markers. progressive
// switches to libjpeg's simple progression script.
struct Written {
    int width;
    int height;
    Layout layout;
    int restartRows = 0;
    bool progressive = false;
};

// Texture of every frequency, so that no coefficient a transform reads is left zero, over
// gradients that use the whole range, clipped at both ends.
void writeJpeg(const std::string& path, const Written& w, unsigned seed) {
    // The seed is fixed, so each file is the same on every run.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 40);
    const int bands = w.layout.components;
    Pixels pixels(std::size_t(w.width) * std::size_t(w.height) * std::size_t(bands));
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
            for (int b = 0; b < bands; ++b) {
                // The sine spans ±120 and the ramp spans 0 to 300, less 20, so the values run from
                // -140 to just under 400 before noise, and clamping to 0 and 255 bites at both
                // ends.
                const double wave = 120 * std::sin(0.05 * (x + 3 * b) + 0.07 * y) + 300.0 * x / w.width - 20;
                pixels[(std::size_t(y) * std::size_t(w.width) + std::size_t(x)) * std::size_t(bands) + std::size_t(b)] =
                    std::uint8_t(std::clamp(wave + noise(random), 0.0, 255.0));
            }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(w.width);
    info.image_height = JDIMENSION(w.height);
    info.input_components = bands;
    info.in_color_space = bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline tables, with entries limited to 8 bits.
    jpeg_set_quality(&info, 90, TRUE);
    // These factors are set after jpeg_set_defaults, which chooses its own sampling and would
    // otherwise overwrite them.
    info.comp_info[0].h_samp_factor = w.layout.across;
    info.comp_info[0].v_samp_factor = w.layout.down;
    // Every other component samples 1 by 1, so "4:2:0", at 2 by 2, has chroma at half resolution
    // both ways.
    for (int c = 1; c < bands; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.restart_in_rows = w.restartRows;
    if (w.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < w.height; ++y) {
        JSAMPROW row = pixels.data() + std::size_t(y) * std::size_t(w.width) * std::size_t(bands);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

struct Scaled {
    JpegRows::Size size;
    Pixels pixels;
    bool read = false;
};

// sizeInto and rowsInto capture d by reference, so d must outlive the read that calls them.
JpegRows::Start sizeInto(Scaled& d) {
    return [&d](const JpegRows::Size& size) {
        d.size = size;
        return true;
    };
}

JpegRows::Row rowsInto(Scaled& d) {
    return [&d](const std::uint8_t* row) {
        d.pixels.insert(d.pixels.end(), row, row + std::size_t(d.size.width) * std::size_t(d.size.bands));
    };
}

Scaled alone(const std::string& path, int shrink) {
    Scaled d;
    d.read = JpegRows::read(path, [&](const JpegRows::Header&) { return shrink; }, sizeInto(d), rowsInto(d));
    return d;
}

struct Both {
    Scaled larger;
    Scaled smaller;
};

// The smaller picture's flag is passed as read's last argument, and read sets it to say whether
// that picture was given.
Both together(const std::string& path, int shrink, int smallerShrink) {
    Both both;
    const JpegRows::Smaller smaller{[&](const JpegRows::Header&) { return smallerShrink; }, sizeInto(both.smaller),
                                    rowsInto(both.smaller)};
    both.larger.read = JpegRows::read(path, [&](const JpegRows::Header&) { return shrink; }, sizeInto(both.larger),
                                      rowsInto(both.larger), &smaller, both.smaller.read);
    return both;
}

void expectSame(const Scaled& a, const Scaled& b) {
    ASSERT_TRUE(a.read);
    ASSERT_TRUE(b.read);
    EXPECT_EQ(a.size.width, b.size.width);
    EXPECT_EQ(a.size.height, b.size.height);
    EXPECT_EQ(a.size.bands, b.size.bands);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differing, 0u);
}

// Each entry gives the first component's sampling; "4:1:1", for example, samples luma 4 by 1
// against chroma at 1 by 1.
const Layout layouts[] = {
    {"grey", 1, 1, 1}, {"4:4:4", 3, 1, 1}, {"4:2:2", 3, 2, 1}, {"4:2:0", 3, 2, 2}, {"4:4:0", 3, 1, 2}, {"4:1:1", 3, 4, 1},
};

// Every layout, sizes that end in partial blocks and partial units of blocks, with and without
// restart markers: the smaller picture is the one a decode at its scale gives, and the larger
// one is left as it was, wherever one decoding can give both.
TEST(JpegSmallerScaleTest, OneDecodingGivesTheRowsOfEachScaleAsDecodingAtItDoes) {
    test::TempHome home;
    unsigned seed = 1;
    for (const auto& layout : layouts)
        for (const auto& [width, height] : {std::pair{333, 251}, std::pair{64, 48}, std::pair{1001, 17}})
            for (const int restartRows : {0, 1}) {
                const auto path = home.path("p.jpg");
                writeJpeg(path, {width, height, layout, restartRows}, seed++);
                for (const int shrink : {1, 2, 4})
                    for (const int smallerShrink : {2, 4, 8}) {
                        // Only strictly smaller second scales are tried here; equal scales have a
                        // test of their own.
                        if (smallerShrink <= shrink) continue;
                        SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" +
                                     std::to_string(height) + " restart " + std::to_string(restartRows) + " at 1/" +
                                     std::to_string(shrink) + " and 1/" + std::to_string(smallerShrink));
                        const auto both = together(path, shrink, smallerShrink);
                        expectSame(both.larger, alone(path, shrink));
                        // Colour libjpeg smooths as it enlarges it is left to a decoding of its own.
                        const bool plain = smallerShrink == 8 || (layout.across == 1 && layout.down == 1) ||
                                           (layout.across == 2 && layout.down == 2);
                        EXPECT_EQ(both.smaller.read, plain);
                        if (plain) expectSame(both.smaller, alone(path, smallerShrink));
                    }
            }
}

TEST(JpegSmallerScaleTest, OneScaleIsHandedToBoth) {
    test::TempHome home;
    const auto path = home.path("p.jpg");
    writeJpeg(path, {400, 300, layouts[3]}, 7);
    // With both shrinks at 4, each callback set must receive what a 1/4 decode alone gives.
    const auto both = together(path, 4, 4);
    expectSame(both.larger, alone(path, 4));
    expectSame(both.smaller, alone(path, 4));
}

// A progressive file is decoded whole before its first row: nothing is gained, nothing given.
TEST(JpegSmallerScaleTest, AProgressiveFileGivesTheLargerScaleAlone) {
    test::TempHome home;
    const auto path = home.path("p.jpg");
    writeJpeg(path, {400, 300, layouts[3], 0, true}, 9);
    const auto both = together(path, 2, 8);
    expectSame(both.larger, alone(path, 2));
    EXPECT_FALSE(both.smaller.read);
    EXPECT_TRUE(both.smaller.pixels.empty());
}

// A file cut short decodes as libjpeg fills it in, at either scale.
TEST(JpegSmallerScaleTest, AFileCutShortGivesWhatEachScaleFillsIn) {
    test::TempHome home;
    const auto path = home.path("p.jpg");
    writeJpeg(path, {640, 480, layouts[3]}, 11);
    // Halving the file size cuts it off in the middle of the scan data.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    const auto both = together(path, 2, 8);
    expectSame(both.larger, alone(path, 2));
    expectSame(both.smaller, alone(path, 8));
}

} // namespace
} // namespace tidra
