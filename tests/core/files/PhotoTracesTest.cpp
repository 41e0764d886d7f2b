#include "core/files/PhotoFixture.h"
#include "files/JpegDecoder.h"
#include "files/PhotoTraces.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tidra {
namespace {

using Grey = std::vector<std::vector<int>>;

// The grey levels libjpeg decodes a JPEG to, whole, for the traces to be taken the plain way.
bool decodeGrey(JpegDecoder& d, Grey& grey, std::vector<JSAMPLE>& line) {
    if (setjmp(d.fatal())) return false;
    jpeg_read_header(&d.info(), TRUE);
    d.info().out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&d.info());
    line.resize(d.info().output_width);
    while (d.info().output_scanline < d.info().output_height) {
        JSAMPROW into = line.data();
        jpeg_read_scanlines(&d.info(), &into, 1);
        grey.emplace_back(line.begin(), line.end());
    }
    return true;
}

Grey greyOf(const std::string& path) {
    JpegDecoder decoder(path);
    Grey grey;
    std::vector<JSAMPLE> line;
    EXPECT_TRUE(decoder.opened() && decodeGrey(decoder, grey, line)) << path;
    return grey;
}

// The mean over the other axis of `at(y, x)`, over every column `x` of `columns` and every row
// `y` of `rows`, each taken along one axis (across: one value per column).
template <typename At>
std::vector<double> profile(int count, int over, int divisor, At at) {
    std::vector<double> result;
    for (int i = 0; i < count; ++i) {
        long sum = 0;
        for (int j = 0; j < over; ++j) sum += at(i, j);
        result.push_back(double(sum) / divisor);
    }
    return result;
}

void expectPlainTraces(const std::string& path) {
    const auto grey = greyOf(path);
    const int height = int(grey.size()), width = int(grey[0].size());
    const auto traces = PhotoTraces::of(path);
    ASSERT_TRUE(traces.steps && traces.bends) << path;
    const auto step = [](int a, int b) { return std::min(std::abs(a - b), 3); };
    const auto bend = [](int a, int b, int c) { return std::abs(a - 2 * b + c); };
    EXPECT_EQ(traces.steps->columns, profile(width - 1, height, height, [&](int x, int y) {
                  return step(grey[y][x + 1], grey[y][x]);
              })) << path;
    EXPECT_EQ(traces.steps->rows, profile(height - 1, width, width, [&](int y, int x) {
                  return step(grey[y + 1][x], grey[y][x]);
              })) << path;
    EXPECT_EQ(traces.bends->columns, profile(width - 2, height, height, [&](int x, int y) {
                  return bend(grey[y][x], grey[y][x + 1], grey[y][x + 2]);
              })) << path;
    EXPECT_EQ(traces.bends->rows, profile(height - 2, width, width, [&](int y, int x) {
                  return bend(grey[y][x], grey[y + 1][x], grey[y + 2][x]);
              })) << path;
    // Asked for the steps alone, the same steps, and no bends.
    const auto steps = PhotoTraces::of(path, false);
    EXPECT_FALSE(steps.bends) << path;
    ASSERT_TRUE(steps.steps) << path;
    EXPECT_EQ(steps.steps->columns, traces.steps->columns) << path;
    EXPECT_EQ(steps.steps->rows, traces.steps->rows) << path;
}

// One decode gives both traces value for value as each is defined, through the three lines it
// keeps, on widths that do and do not fill whole runs of the vector lanes, and on a JPEG stored
// grey as on colour ones.
TEST(PhotoTracesTest, OneDecodeGivesTheStepsAndTheBendsOfEveryLine) {
    test::TempHome home;
    const struct {
        const char* name;
        int width, height;
        test::PhotoFixture::Content content;
    } photos[] = {
        {"scene.jpg", 640, 480, test::PhotoFixture::Content::scene},
        {"soft.jpg", 333, 250, test::PhotoFixture::Content::soft},
        {"narrow.jpg", 31, 97, test::PhotoFixture::Content::fog},
    };
    int seed = 11;
    for (const auto& p : photos) {
        test::PhotoFixture::write(home.path(p.name), p.width, p.height, seed++, test::PhotoFixture::camera(),
                                  {.quality = 92, .grain = 2.0}, p.content);
        expectPlainTraces(home.path(p.name));
    }
    test::PhotoFixture::write(home.path("grey.jpg"), 500, 375, seed, test::PhotoFixture::camera(),
                              {.greyscale = true});
    expectPlainTraces(home.path("grey.jpg"));
}

// A picture too narrow to bend still steps; a file that is no whole JPEG gives neither.
TEST(PhotoTracesTest, ATraceIsReadOnlyWhereThePictureHoldsIt) {
    test::TempHome home;
    test::PhotoFixture::write(home.path("thin.jpg"), 2, 40, 5);
    const auto traces = PhotoTraces::of(home.path("thin.jpg"));
    EXPECT_TRUE(traces.steps);
    EXPECT_FALSE(traces.bends);
    test::PhotoFixture::write(home.path("photo.jpg"), 400, 300, 7);
    std::ifstream whole(home.path("photo.jpg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    std::ofstream(home.path("cut.jpg"), std::ios::binary) << bytes.substr(0, 200);
    for (const char* name : {"cut.jpg", "missing.jpg"}) {
        const auto none = PhotoTraces::of(home.path(name));
        EXPECT_FALSE(none.steps || none.bends) << name;
    }
}

} // namespace
} // namespace tidra
