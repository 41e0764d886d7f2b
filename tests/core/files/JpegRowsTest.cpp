/*
 * Checks the row-by-row JPEG decoder against the libvips decode at shrinks of 1, 2, 4 and 8.
 * readRows drives JpegRows::read with three callbacks: the first picks the shrink once the header
 * is read, the second receives the output size and may stop the decode, and the third is handed
 * each decoded row. expectSameAsLibrary then compares those rows pixel by pixel with vips_jpegload
 * at the same shrink. Further cases cover files that are not JPEGs, refused scales, a refused
 * start, a file cut short and marker segments longer than one read.
 */
#include "core/files/PhotoFixture.h"
#include "files/ImageLibraries.h"
#include "files/JpegRows.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <fstream>
#include <vector>

namespace tidra {
namespace {

using Pixels = std::vector<std::uint8_t>;

// The size as the start callback reported it, and every row after it back to back.
struct Decoded {
    JpegRows::Size size;
    Pixels pixels;
};

// The row callback uses the width and bands stored by the start callback to know how many bytes a
// row holds, so it depends on the start callback running before any row.
std::optional<Decoded> readRows(const std::string& path, int shrink) {
    Decoded decoded;
    const bool read = JpegRows::read(
        path, [&](const JpegRows::Header&) { return shrink; },
        [&](const JpegRows::Size& size) {
            decoded.size = size;
            return true;
        },
        [&](const std::uint8_t* row) {
            // For example, colour at 1203 wide and shrink 2 gives 602 × 3 = 1806 bytes a row.
            decoded.pixels.insert(decoded.pixels.end(), row, row + decoded.size.width * decoded.size.bands);
        });
    if (!read) return std::nullopt;
    return decoded;
}

// The library's decode at the same scale, which leaves out a last, partial pixel; compared over
// the pixels both hold.
void expectSameAsLibrary(const Decoded& ours, const std::string& path, int shrink) {
    VipsImage* image = nullptr;
    ASSERT_EQ(vips_jpegload(path.c_str(), &image, "shrink", shrink, nullptr), 0);
    std::size_t size = 0;
    auto* bytes = static_cast<std::uint8_t*>(vips_image_write_to_memory(image, &size));
    EXPECT_EQ(ours.size.bands, image->Bands);
    // Ours rounds the width up and the library's may round it down: 1203 at 1/2 is 602 here, and
    // may be 601 there.
    EXPECT_GE(ours.size.width, image->Xsize);
    EXPECT_LE(ours.size.width, image->Xsize + 1);
    ASSERT_GE(ours.size.height, image->Ysize);
    int differing = 0;
    // Each buffer is indexed by its own row stride, so a row of ours that is one pixel wider does
    // not shift the rows after it.
    for (int y = 0; y < image->Ysize; ++y)
        for (int x = 0; x < image->Xsize * image->Bands; ++x)
            differing += bytes[std::size_t(y * image->Xsize * image->Bands + x)] !=
                         ours.pixels[std::size_t(y * ours.size.width * ours.size.bands + x)];
    EXPECT_EQ(differing, 0);
    // The memory buffer and the image belong to the caller, so both are released here.
    g_free(bytes);
    g_object_unref(image);
}

TEST(JpegRowsTest, EveryScaleGivesTheRowsTheLibraryDecodes) {
    ImageLibraries::start();
    test::TempHome home;
    struct Case {
        const char* name;
        int width, height;
        bool greyscale;
    };
    // 1203 × 901 is odd both ways, so every shrink above 1 ends in a partial pixel; the grey case
    // covers the one-band path.
    const Case cases[] = {{"colour", 1203, 901, false}, {"grey", 640, 480, true}};
    for (const auto& c : cases) {
        const auto path = home.path(std::string(c.name) + ".jpg");
        test::PhotoFixture::write(path, c.width, c.height, 5, test::PhotoFixture::camera(),
                                  test::PhotoFixture::Variant{.greyscale = c.greyscale});
        for (const int shrink : {1, 2, 4, 8}) {
            SCOPED_TRACE(std::string(c.name) + " at 1/" + std::to_string(shrink));
            const auto decoded = readRows(path, shrink);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->size.bands, c.greyscale ? 1 : 3);
            // The expected size rounds up: 901 at 1/8 is (901 + 7) / 8 = 113.
            EXPECT_EQ(decoded->size.width, (c.width + shrink - 1) / shrink);
            EXPECT_EQ(decoded->size.height, (c.height + shrink - 1) / shrink);
            EXPECT_EQ(decoded->pixels.size(), std::size_t(decoded->size.width * decoded->size.height * decoded->size.bands));
            expectSameAsLibrary(*decoded, path, shrink);
        }
    }
}

TEST(JpegRowsTest, NothingForOtherFilesScalesOrARefusedStart) {
    ImageLibraries::start();
    test::TempHome home;
    const auto png = home.path("picture.png");
    test::PhotoFixture::write(png, 200, 100, 1);
    const auto jpeg = home.path("picture.jpg");
    test::PhotoFixture::write(jpeg, 200, 100, 1);
    // This file exists but holds no bytes, unlike missing.jpg, which is never made.
    std::ofstream(home.path("empty.jpg")).flush();
    EXPECT_FALSE(readRows(png, 1));
    EXPECT_FALSE(readRows(home.path("empty.jpg"), 1));
    EXPECT_FALSE(readRows(home.path("missing.jpg"), 1));
    // Of the scales tried, 1, 2, 4 and 8 decode; 0, 3 and 16 make read return false.
    for (const int shrink : {0, 3, 16}) EXPECT_FALSE(readRows(jpeg, shrink)) << shrink;
    int rows = 0;
    const auto one = [](const JpegRows::Header&) { return 1; };
    // A start callback that returns false makes read fail, and no row is delivered after it.
    EXPECT_FALSE(JpegRows::read(jpeg, one, [](const JpegRows::Size&) { return false; }, [&](const std::uint8_t*) { ++rows; }));
    // A header callback that gives no scale stops the decode before the start callback; that
    // callback would raise rows to 1, so the final check shows it never ran.
    EXPECT_FALSE(JpegRows::read(
        jpeg, [](const JpegRows::Header&) { return std::optional<int>(); },
        [&](const JpegRows::Size&) { return ++rows > 0; }, [&](const std::uint8_t*) { ++rows; }));
    EXPECT_EQ(rows, 0);
}

TEST(JpegRowsTest, AFileCutShortIsFilledInAsTheLibraryFillsIt) {
    ImageLibraries::start();
    test::TempHome home;
    const auto whole = home.path("whole.jpg");
    test::PhotoFixture::write(whole, 800, 600, 3);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto cut = home.path("cut.jpg");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto decoded = readRows(cut, 2);
    ASSERT_TRUE(decoded);
    // Half the bytes still give the full 600 / 2 = 300 rows, with the missing ones filled in.
    EXPECT_EQ(decoded->size.height, 300);
    expectSameAsLibrary(*decoded, cut, 2);
}

// The file is read in large pieces: a segment the decoder passes over may span several, as a
// colour profile or a maker's notes may, and the pixels after it must be the same.
TEST(JpegRowsTest, ASegmentLongerThanOneReadIsPassedOver) {
    test::TempHome home;
    const auto plain = home.path("plain.jpg");
    test::PhotoFixture::write(plain, 640, 480, 4);
    std::ifstream in(plain, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Keeps the two-byte start-of-image marker, then places four 65000-byte APP2 segments before
    // the rest of the file.
    std::string padded = bytes.substr(0, 2);
    for (int segment = 0; segment < 4; ++segment) {
        // 65000 fits the 16-bit length field, whose limit is 65535, and leaves 64998 bytes of
        // filler.
        const std::size_t length = 65'000;  // counts its own two length bytes
        // The length is split into bytes 65000 >> 8 = 253 and 65000 & 0xFF = 232, high byte first.
        padded += std::string{'\xFF', '\xE2', char(length >> 8), char(length & 0xFF)};
        padded += std::string(length - 2, char(segment));
    }
    padded += bytes.substr(2);
    const auto marked = home.path("marked.jpg");
    std::ofstream(marked, std::ios::binary) << padded;
    const auto expected = readRows(plain, 1), decoded = readRows(marked, 1);
    ASSERT_TRUE(expected && decoded);
    // Identical pixels show that passing over the padding leaves the decode unchanged.
    EXPECT_EQ(decoded->pixels, expected->pixels);
}

} // namespace
} // namespace tidra
