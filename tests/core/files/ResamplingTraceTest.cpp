#include "core/files/PhotoFixture.h"
#include "files/ResamplingTrace.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using test::PhotoFixture::Content;
using test::PhotoFixture::Variant;

// The trace of the photo at `path` as an enlargement by `factor` across and down.
std::optional<double> traceOf(const std::string& path, double factor) {
    const auto bends = ResamplingTrace::bendsOf(path);
    EXPECT_TRUE(bends) << path;
    return bends ? ResamplingTrace::strength(*bends, factor, factor) : std::nullopt;
}

// Soft and sharp camera originals, each enlarged from its JPEG file and from the picture it was
// saved from: every enlargement by a factor clear of the block grid shows the trace at its
// factor, and one by 2, whose trace falls on the grid, tells nothing. The original shows none at
// the factor of its two-thirds export, and the exports, reductions each, none at the factors of
// enlargements. (A smooth scene enlarged by 1.2 bends too little for its trace to stand out:
// there the block grid tells.)
TEST(ResamplingTraceTest, AnEnlargementShowsItsFactorWhereAnOriginalAndItsExportsShowNone) {
    test::TempHome home;
    const std::pair<const char*, Content> scenes[] = {{"soft", Content::soft}, {"sharp", Content::scene}};
    const Variant shot{.quality = 92, .grain = 2.0};
    int seed = 300;
    for (const auto& [name, content] : scenes) {
        const auto original = home.path(std::string(name) + ".jpg");
        test::PhotoFixture::write(original, 1200, 800, seed, test::PhotoFixture::camera(), shot, content);
        for (const double factor : {1.25, 1.5, 2.0}) {
            const auto fromFile = home.path(std::string(name) + "-file" + std::to_string(factor) + ".jpg");
            test::PhotoFixture::resave(original, fromFile, factor, 90);
            auto enlarged = shot;
            enlarged.size = factor;
            const auto fromPicture = home.path(std::string(name) + "-picture" + std::to_string(factor) + ".jpg");
            test::PhotoFixture::write(fromPicture, 1200, 800, seed, test::PhotoFixture::camera(), enlarged, content);
            for (const auto& path : {fromFile, fromPicture}) {
                const auto trace = traceOf(path, factor);
                if (factor == 2.0) EXPECT_FALSE(trace) << path;
                else EXPECT_GE(trace.value_or(0), ResamplingTrace::shown) << path;
            }
        }
        ++seed;
        EXPECT_LT(traceOf(original, 1.5).value_or(0), ResamplingTrace::absent) << name;
        for (const auto& [suffix, size, quality] : {std::tuple("-twothirds.jpg", 2.0 / 3, 80),
                                                    std::tuple("-eighty.jpg", 0.8, 90),
                                                    std::tuple("-half.jpg", 0.5, 80)}) {
            const auto reduced = home.path(std::string(name) + suffix);
            test::PhotoFixture::resave(original, reduced, size, quality);
            for (const double factor : {1.2, 1.25, 1.5})
                EXPECT_LT(traceOf(reduced, factor).value_or(0), ResamplingTrace::shown) << reduced << " at " << factor;
        }
    }
}

// The search leaves a photo's bends unread where no smaller photo's factor could show in them:
// that must be only where the trace tells nothing at any size, small or large.
TEST(ResamplingTraceTest, NoFactorThatMayNotShowEverShows) {
    test::TempHome home;
    std::vector<ResamplingTrace::Bends> profiles;
    for (const auto& [width, height] : {std::pair(640, 480), std::pair(1200, 800), std::pair(3000, 2000)}) {
        const auto path = home.path("photo" + std::to_string(width) + ".jpg");
        test::PhotoFixture::write(path, width, height, 7, test::PhotoFixture::camera(), {}, Content::scene);
        profiles.push_back(*ResamplingTrace::bendsOf(path));
    }
    const double factors[] = {1.01, 1.02, 1.1, 1.2, 1.25, 1.33, 1.333, 1.5, 1.6, 1.67, 2.0, 2.5, 3.0, 4.0};
    for (const double across : factors)
        for (const double down : factors) {
            if (ResamplingTrace::mayShow(across, down)) continue;
            for (const auto& bends : profiles)
                EXPECT_FALSE(ResamplingTrace::strength(bends, across, down))
                    << across << " by " << down << " over " << bends.columns.size() << " columns";
        }
    EXPECT_FALSE(ResamplingTrace::mayShow(2.0, 2.0));
    EXPECT_FALSE(ResamplingTrace::mayShow(1.01, 1.01));
    EXPECT_TRUE(ResamplingTrace::mayShow(1.5, 1.5));
    EXPECT_TRUE(ResamplingTrace::mayShow(2.0, 1.5));
}

} // namespace
} // namespace tidra
