#include "core/files/PhotoFixture.h"
#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoFinder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <tuple>

namespace tidra {
namespace {

namespace Finder = SimilarPhotoFinder;
using test::PhotoFixture::Content;
using test::PhotoFixture::Variant;

Finder::Rating rated(const test::TempHome& home, const std::string& name, const Variant& variant = {},
                     Content content = Content::scene) {
    const auto path = home.path(name);
    test::PhotoFixture::write(path, 800, 600, 21, test::PhotoFixture::camera(), variant, content);
    const auto thumbnail = PhotoThumbnail::make(path);
    EXPECT_TRUE(thumbnail) << name;
    return thumbnail ? Finder::rating(*thumbnail) : Finder::Rating{};
}

TEST(PhotoRatingTest, SharpWellExposedShotsScoreHigher) {
    test::TempHome home;
    const auto sharp = rated(home, "sharp.jpg");
    const auto soft = rated(home, "soft.jpg", Variant{.blur = 3.0});
    const auto burnt = rated(home, "burnt.jpg", Variant{.exposure = 2.5});
    for (const auto& r : {sharp, soft, burnt}) {
        EXPECT_GE(r.score, -1.0f);
        EXPECT_LE(r.score, 1.0f);
        EXPECT_FALSE(r.isUtility);
    }
    EXPECT_GT(sharp.score, soft.score);
    EXPECT_GT(sharp.score, burnt.score);
}

TEST(PhotoRatingTest, OnlyPagesOfFewColoursAreUtilityPictures) {
    test::TempHome home;
    EXPECT_TRUE(rated(home, "page.jpg", {}, Content::page).isUtility);
    EXPECT_FALSE(rated(home, "flat.jpg", {}, Content::flat).isUtility);
    EXPECT_FALSE(rated(home, "scene.jpg", {}, Content::scene).isUtility);
}

TEST(PhotoRatingTest, EveryDecodedThumbnailGetsARating) {
    for (const auto& t : {Thumbnail{}, Thumbnail{1, 1, {0, 0, 0}, {}}, Thumbnail{2, 2, {255}, {}},
                          Thumbnail{3, 3, std::vector<std::uint8_t>(27, 255), {}}}) {
        const auto r = Finder::rating(t);
        EXPECT_GE(r.score, -1.0f);
        EXPECT_LE(r.score, 1.0f);
    }
}

// Which photo is kept turns on small differences of these figures: the loops that make them (the
// luma eight pixels at a time, bands taken apart with shuffles) must give every value the plain
// per-pixel loops give. Each band of the thumbnails differs, so a band taken for another shows;
// widths that leave pixels after the last eight, and one too narrow for any eight.
TEST(PhotoRatingTest, GivesTheFiguresOfThePlainLoops) {
    const std::tuple<int, int, std::uint64_t> cases[] = {
        {64, 48, 0x79d48b7d538c5464}, {37, 23, 0x8d6c5ade04463fcf}, {7, 9, 0x5a3636100705207b},
        {301, 203, 0x66b8fa208b401826},
    };
    for (const auto& [width, height, digest] : cases) {
        Thumbnail t{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3), {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &t.rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                p[0] = std::uint8_t((x * 7 + y * 3) % 256);
                p[1] = std::uint8_t((x * x + y * 11) % 251);
                p[2] = std::uint8_t((y * y * 5 + x) % 241);
            }
        const auto r = Finder::rating(t);
        std::uint64_t hash = 1469598103934665603ULL;
        const auto add = [&](float v) {
            hash ^= std::bit_cast<std::uint32_t>(v);
            hash *= 1099511628211ULL;
        };
        for (const float tile : r.tiles) add(tile);
        add(r.otherTerms);
        add(r.score);
        EXPECT_EQ(hash, digest) << width << "x" << height;
    }
}

} // namespace
} // namespace tidra
