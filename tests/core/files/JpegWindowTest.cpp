/*
 * Checks JpegWindow::read, which decodes a square of a given side from a JPEG. It places the
 * square by fractions of the room left around it and hands each of its rows, as RGB with the row's
 * index, to a callback. readWindow gathers those rows into one buffer and checks that they arrive
 * in order. decodedWhole crops the same square from the full libvips decode converted to sRGB. The
 * window must match exactly across sampling modes, progressive and grey files, odd sizes, corners
 * and cut files. It must fail for windows larger than the photo, a zero side, and files that are
 * not complete enough to be JPEGs.
 */
#include "core/files/PhotoFixture.h"
#include "files/ImageLibraries.h"
#include "files/JpegWindow.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace tidra {
namespace {

using Pixels = std::vector<std::uint8_t>;

// The window as the library's whole decode shows it: the square at the same corner.
Pixels decodedWhole(const std::string& path, int side, JpegWindow::Place place = {}) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    VipsImage* rgb = nullptr;
    VipsImage* square = nullptr;
    Pixels pixels;
    // Conversion to sRGB makes a grey photo three bands, as the window gives.
    if (vips_colourspace(image, &rgb, VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
        vips_crop(rgb, &square, int(place.x * (rgb->Xsize - side)), int(place.y * (rgb->Ysize - side)), side, side,
                  nullptr) == 0) {
        std::size_t size = 0;
        auto* bytes = static_cast<std::uint8_t*>(vips_image_write_to_memory(square, &size));
        pixels.assign(bytes, bytes + size);
        g_free(bytes);
    }
    // A step that failed leaves its output null, so only the images actually made are released.
    for (VipsImage* held : {image, rgb, square})
        if (held) g_object_unref(held);
    return pixels;
}

std::optional<Pixels> readWindow(const std::string& path, int side, JpegWindow::Place place = {}) {
    // Three bytes a pixel, even for a grey photo.
    Pixels pixels(std::size_t(side) * std::size_t(side) * 3);
    int next = 0;
    const bool read = JpegWindow::read(path, side, [&](int y, const std::uint8_t* rgb) {
        // Rows must come in order from 0, and each is copied to its own offset in the buffer.
        EXPECT_EQ(y, next++);
        std::copy_n(rgb, std::size_t(side) * 3, pixels.begin() + std::ptrdiff_t(y) * side * 3);
    }, place);
    if (!read) return std::nullopt;
    // Every one of the side rows must have been delivered.
    EXPECT_EQ(next, side);
    return pixels;
}

// Saves the lossless picture at `from` as a JPEG the way `options` say.
void saveJpeg(const std::string& from, const std::string& to, const std::string& options) {
    VipsImage* image = vips_image_new_from_file(from.c_str(), nullptr);
    ASSERT_TRUE(image);
    // libvips reads save options from brackets after the file name, such as
    // "shot.jpg[Q=85,interlace]".
    ASSERT_EQ(vips_image_write_to_file(image, (to + "[" + options + "]").c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
}

TEST(JpegWindowTest, TheWindowIsWhatAWholeDecodeShowsThere) {
    ImageLibraries::start();
    test::TempHome home;
    struct Case {
        const char* name;
        int width, height;
        bool greyscale;
        const char* options;
        int side;
        JpegWindow::Place place = {};
    };
    const Case cases[] = {
        {"baseline 4:2:0", 1200, 900, false, "Q=90", 384},
        {"all chroma kept", 1200, 900, false, "Q=90,subsample-mode=off", 384},
        {"progressive", 1200, 900, false, "Q=85,interlace", 384},
        {"grey", 1200, 900, true, "Q=90", 384},
        {"odd sizes and side", 1001, 757, false, "Q=90", 97},
        {"as wide as the photo", 640, 480, false, "Q=90", 480},
        {"top left corner", 1200, 900, false, "Q=90", 384, {0.0, 0.0}},
        {"bottom right corner", 1001, 757, false, "Q=90", 200, {1.0, 1.0}},
        {"off the middle", 1200, 900, false, "Q=90", 256, {0.25, 0.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The photo is first written losslessly as PNG, then saved as JPEG with the case's
        // options, so every case goes through the same libvips encoder.
        const auto source = home.path(std::string("source-") + c.name + ".png");
        test::PhotoFixture::write(source, c.width, c.height, 11, test::PhotoFixture::camera(),
                                  test::PhotoFixture::Variant{.greyscale = c.greyscale});
        const auto path = home.path(std::string(c.name) + ".jpg");
        saveJpeg(source, path, c.options);
        const auto window = readWindow(path, c.side, c.place);
        ASSERT_TRUE(window);
        const auto whole = decodedWhole(path, c.side, c.place);
        ASSERT_EQ(window->size(), whole.size());
        int worst = 0;
        // worst is the largest difference in any byte, so 0 means the two are identical.
        for (std::size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(int((*window)[i]) - int(whole[i])));
        EXPECT_EQ(worst, 0);
    }
}

TEST(JpegWindowTest, NothingForOtherFilesOrWindowsLargerThanThePhoto) {
    ImageLibraries::start();
    test::TempHome home;
    test::PhotoFixture::write(home.path("photo.jpg"), 640, 480, 7);
    test::PhotoFixture::write(home.path("photo.png"), 640, 480, 7);
    std::ofstream(home.path("empty.jpg"));
    // Only the start-of-image marker and the first two bytes of an APP0 marker, with no length and
    // no data after them.
    std::ofstream(home.path("header-only.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0";
    // 481 is one more than the photo's shorter side of 480.
    EXPECT_FALSE(readWindow(home.path("photo.jpg"), 481));
    EXPECT_FALSE(readWindow(home.path("photo.jpg"), 0));
    EXPECT_FALSE(readWindow(home.path("photo.png"), 64));
    EXPECT_FALSE(readWindow(home.path("missing.jpg"), 64));
    EXPECT_FALSE(readWindow(home.path("empty.jpg"), 64));
    EXPECT_FALSE(readWindow(home.path("header-only.jpg"), 64));
}

TEST(JpegWindowTest, APhotoCutShortGivesWhatAWholeDecodeOfItShows) {
    ImageLibraries::start();
    test::TempHome home;
    const auto path = home.path("photo.jpg");
    test::PhotoFixture::write(path, 1200, 900, 5);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Cut above the window, inside it and below it: the library fills what is missing.
    for (const double kept : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(kept);
        const auto cut = home.path("cut.jpg");
        // Each pass replaces cut.jpg with a shorter or longer prefix of the whole file.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, std::size_t(double(bytes.size()) * kept));
        const auto window = readWindow(cut, 384);
        ASSERT_TRUE(window);
        const auto whole = decodedWhole(cut, 384);
        ASSERT_EQ(window->size(), whole.size());
        int worst = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(int((*window)[i]) - int(whole[i])));
        EXPECT_EQ(worst, 0);
    }
}

} // namespace
} // namespace tidra
