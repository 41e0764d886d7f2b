#include "core/files/PhotoFixture.h"
#include "files/ImageLibraries.h"
#include "files/PhotoDetail.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace tidra {
namespace {

using PhotoDetail::Window;
using PhotoDetail::Windows;

// Whether two windows are the same: both missing, or alike in every reading the keeper takes.
void expectSame(const std::optional<Window>& cut, const std::optional<Window>& alone) {
    ASSERT_EQ(cut.has_value(), alone.has_value());
    if (!cut) return;
    ASSERT_EQ(cut->side(), alone->side());
    EXPECT_EQ(cut->contrast(), alone->contrast());
    for (const int side : {cut->side(), PhotoDetail::windowSide, cut->side() * 3 / 2})
        EXPECT_EQ(cut->detailAt(side), alone->detailAt(side)) << "at " << side;
}

// A copy of `path` holding only the first `kept` share of its bytes.
std::string cutShort(const test::TempHome& home, const std::string& path, double kept) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto cut = home.path("cut.jpg");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, std::size_t(double(bytes.size()) * kept));
    return cut;
}

TEST(PhotoDetailTest, WindowsReadInFewPassesAreTheWindowsReadEachOnItsOwn) {
    ImageLibraries::start();
    test::TempHome home;
    const auto jpeg = home.path("photo.jpg"), png = home.path("photo.png"), turned = home.path("turned.jpg");
    test::PhotoFixture::write(jpeg, 1200, 900, 3);
    test::PhotoFixture::write(png, 800, 600, 3);
    auto exif = test::PhotoFixture::camera();
    exif.orientation = 6;
    test::PhotoFixture::write(turned, 1000, 700, 4, exif);
    // Squares apart, overlapping, nested, at the edges, larger than the photo and too small
    // to hold a tile.
    const std::vector<Windows::Square> many = {
        {384, {0.5, 0.5}}, {570, {0.0, 0.0}}, {450, {1.0, 1.0}}, {200, {0.25, 0.75}},
        {384, {0.9, 0.1}}, {901, {0.5, 0.5}}, {48, {0.5, 0.5}},  {640, {0.5, 0.5}},
    };
    struct Case {
        const char* name;
        std::string path;
        std::vector<Windows::Square> squares;
    };
    const Case cases[] = {
        {"one square", jpeg, {{384, {0.3, 0.6}}}},
        {"many squares", jpeg, many},
        {"turned upright by its orientation", turned, many},
        {"not a JPEG", png, many},
        {"cut short", cutShort(home, jpeg, 0.5), many},
        {"cut in its header", cutShort(home, jpeg, 0.01), many},
        {"missing", home.path("missing.jpg"), many},
        {"no squares", jpeg, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each square read on its own once: the orders below compare against the same reading.
        std::vector<std::optional<Window>> alone;
        for (const auto& square : c.squares) alone.push_back(Window::of(c.path, square.side, square.place));
        // In turn, as the keeper asks; out of turn and again, as it never does.
        std::vector<std::size_t> inTurn, outOfTurn;
        for (std::size_t k = 0; k < c.squares.size(); ++k) inTurn.push_back(k);
        outOfTurn.assign(inTurn.rbegin(), inTurn.rend());
        outOfTurn.insert(outOfTurn.end(), inTurn.begin(), inTurn.end());
        for (const auto& order : {inTurn, outOfTurn}) {
            Windows windows(c.path, c.squares);
            for (const auto k : order) {
                SCOPED_TRACE(k);
                expectSame(windows.at(k), alone[k]);
            }
        }
    }
}

// A window resamples itself once a side, for itself and its copies: every side asked, first,
// again or by a copy, must give what a window read afresh and asked that side alone gives.
TEST(PhotoDetailTest, DetailAskedAgainIsTheDetailOfThatSide) {
    ImageLibraries::start();
    test::TempHome home;
    const auto jpeg = home.path("photo.jpg");
    test::PhotoFixture::write(jpeg, 1200, 900, 3);
    constexpr int own = 480;
    const JpegWindow::Place place{0.4, 0.6};
    const auto afresh = [&](int side) { return Window::of(jpeg, own, place)->detailAt(side); };
    auto window = Window::of(jpeg, own, place);
    ASSERT_TRUE(window);
    const auto copy = *window;
    struct Asked {
        const Window* by;
        int side;
    };
    const Asked asked[] = {
        {&*window, own}, {&*window, PhotoDetail::windowSide}, {&copy, 720}, {&*window, 720},
        {&copy, PhotoDetail::windowSide}, {&*window, own}, {&copy, 300},
    };
    for (const auto& [by, side] : asked) EXPECT_EQ(by->detailAt(side), afresh(side)) << "at " << side;
}

} // namespace
} // namespace tidra
