#include "core/files/PhotoFixture.h"
#include "files/BlockGridTrace.h"
#include "files/ResamplingTrace.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>

namespace tidra {
namespace {

using test::PhotoFixture::Content;
using test::PhotoFixture::Variant;

// The factors a photo is asked about: every size a copy of it could have been enlarged from.
constexpr double askedFactors[] = {1.15, 1.25, 1.35, 1.5, 1.67, 2.0, 2.5, 3.0};

// The photo at `path` shows no grid at any factor.
void expectNoGrid(const std::string& path) {
    const auto steps = BlockGridTrace::stepsOf(path);
    ASSERT_TRUE(steps) << path;
    for (const double factor : askedFactors)
        EXPECT_LT(BlockGridTrace::strength(*steps, factor), BlockGridTrace::shown) << path << " at " << factor;
}

// A photo saved at quality 92, with a camera's faint grain, carries its block grid into any copy
// enlarged from it and saved at quality 90 or more, soft as the scene is; the photo itself, and
// the copies reduced from it, whose steps mix its grid with their own, hold no grid at any
// factor. (A picture textured all over, as the fixture's sharp scene is, steps too much
// everywhere for the grid to show: there the keeper keeps the plain order.)
TEST(BlockGridTraceTest, AnEnlargementCarriesTheGridOfTheJpegItWasMadeFrom) {
    test::TempHome home;
    const struct {
        const char* name;
        Content content;
        double factor;
        int quality;
    } cases[] = {
        {"fog", Content::fog, 2.0, 90},      {"sky", Content::sky, 1.5, 95},
        {"soft", Content::soft, 1.67, 90}, {"smoothed", Content::noiseReduced, 1.35, 92},
        {"shallow", Content::shallowFocus, 2.0, 95},
    };
    int seed = 40;
    for (const auto& c : cases) {
        const auto original = home.path(std::string(c.name) + ".jpg");
        const auto enlarged = home.path(std::string(c.name) + "-enlarged.jpg");
        test::PhotoFixture::write(original, 1800, 1200, seed++, test::PhotoFixture::camera(),
                                  Variant{.quality = 92, .grain = 2.0}, c.content);
        test::PhotoFixture::resave(original, enlarged, c.factor, c.quality);
        const auto steps = BlockGridTrace::stepsOf(enlarged);
        ASSERT_TRUE(steps) << c.name;
        EXPECT_GE(BlockGridTrace::strength(*steps, c.factor), BlockGridTrace::shown) << c.name;
        std::vector<std::string> never = {original};
        for (const auto& [suffix, size, quality] : {std::tuple("-twothirds.jpg", 2.0 / 3, 80),
                                                    std::tuple("-eighty.jpg", 0.8, 90)}) {
            never.push_back(home.path(std::string(c.name) + suffix));
            test::PhotoFixture::resave(original, never.back(), size, quality);
        }
        for (const auto& path : never) expectNoGrid(path);
    }
}

// Pictures whose own pattern repeats at a grid's spacing along one axis, or at other spacings
// along each, are no enlargements: lines of text, and the fixture's fine texture, which repeats
// every 16 pixels down the picture.
TEST(BlockGridTraceTest, APatternOfItsOwnIsNoGrid) {
    test::TempHome home;
    int seed = 60;
    for (const auto content : {Content::page, Content::scene, Content::fog, Content::vivid}) {
        const auto path = home.path("pattern" + std::to_string(seed) + ".jpg");
        test::PhotoFixture::write(path, 1800, 1200, seed++, test::PhotoFixture::camera(), Variant{.quality = 92},
                                  content);
        expectNoGrid(path);
    }
}

// Photographs that Debian's wallpaper packages ship, saved as camera originals. Softened, each
// enlarged by 1.2 from its JPEG file shows its grid faintly slower than its own blocks, but
// clearly across every harmonic. Sharp, each reduced from its JPEG to 0.75 and 0.6 shows that
// JPEG's grid, and its beat with its own blocks, at harmonics of 1.5 from the JPEG's half size,
// and of 2 from 0.3 of it: not enough to pass for an enlargement. Without those packages there
// is nothing to try.
TEST(BlockGridTraceTest, AGridAcrossEveryHarmonicTellsAnEnlargementFromAReduction) {
    const std::vector<std::string> photographs = {"/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg",
                                                  "/usr/share/backgrounds/Fossa_by_Jasper_Roks.jpg",
                                                  "/usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg"};
    for (const auto& p : photographs)
        if (::access(p.c_str(), R_OK) != 0) GTEST_SKIP() << p << " is not installed";
    test::TempHome home;
    const auto exif = test::PhotoFixture::camera();
    for (std::size_t k = 0; k < photographs.size(); ++k) {
        const auto soft = home.path("soft" + std::to_string(k) + ".jpg");
        const auto enlarged = home.path("enlarged" + std::to_string(k) + ".jpg");
        test::PhotoFixture::shoot(photographs[k], soft, 3.0, 1.3, exif);
        test::PhotoFixture::resave(soft, enlarged, 1.2, 92);
        const auto steps = BlockGridTrace::stepsOf(enlarged);
        ASSERT_TRUE(steps) << enlarged;
        EXPECT_GE(BlockGridTrace::wideStrength(*steps, 1.2), BlockGridTrace::wideShownAt(1.2)) << enlarged;

        const auto sharp = home.path("sharp" + std::to_string(k) + ".jpg");
        test::PhotoFixture::shoot(photographs[k], sharp, 3.0, 0.0, exif);
        for (const auto& [size, factor] : {std::pair(0.75, 1.5), std::pair(0.6, 2.0)}) {
            const auto reduced = home.path("reduced" + std::to_string(k) + "-" + std::to_string(size) + ".jpg");
            test::PhotoFixture::resave(sharp, reduced, size, 88);
            const auto reducedSteps = BlockGridTrace::stepsOf(reduced);
            ASSERT_TRUE(reducedSteps) << reduced;
            EXPECT_LT(BlockGridTrace::wideStrength(*reducedSteps, factor), BlockGridTrace::wideShownAt(factor))
                << reduced << " at " << factor;
            EXPECT_LT(BlockGridTrace::strength(*reducedSteps, factor), BlockGridTrace::shown) << reduced;
        }
    }
}

// Only a JPEG that decodes whole has steps, or bends, to read.
TEST(BlockGridTraceTest, NothingIsReadOfAFileThatIsNoWholeJpeg) {
    test::TempHome home;
    test::PhotoFixture::write(home.path("photo.png"), 400, 300, 7);
    test::PhotoFixture::write(home.path("photo.jpg"), 400, 300, 7);
    std::ifstream whole(home.path("photo.jpg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    std::ofstream(home.path("cut.jpg"), std::ios::binary) << bytes.substr(0, 200);
    std::ofstream(home.path("text.jpg")) << "not a picture";
    for (const char* name : {"photo.png", "cut.jpg", "text.jpg", "missing.jpg"}) {
        EXPECT_FALSE(BlockGridTrace::stepsOf(home.path(name))) << name;
        EXPECT_FALSE(ResamplingTrace::bendsOf(home.path(name))) << name;
    }
    EXPECT_TRUE(BlockGridTrace::stepsOf(home.path("photo.jpg")));
    EXPECT_TRUE(ResamplingTrace::bendsOf(home.path("photo.jpg")));
}

} // namespace
} // namespace tidra
