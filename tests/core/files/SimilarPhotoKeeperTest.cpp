#include "core/files/PhotoFixture.h"
#include "files/SimilarPhotoFinder.h"
#include "files/SimilarPhotoKeeper.h"
#include "files/PhotoThumbnail.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace tidra {
namespace {

namespace Finder = SimilarPhotoFinder;
using test::PhotoFixture::Variant;

// When the fixtures' camera took its shots, as their tags say where they carry a capture time,
// and so when it wrote their files.
const auto shotDay = *Finder::cameraDate("2024:06:01 10:00:00");

// The file at `path` as the lister gives it, written `later` than the others of its day.
Finder::File listedOnOneDay(const std::string& path, std::chrono::minutes later = {}) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {path, std::int64_t(st.st_blocks) * 512, std::int64_t(st.st_size), CloneID::ownIdentity(st.st_dev, st.st_ino),
            shotDay + later, shotDay + later};
}

// A shot and the copies people make of it: enlarged (by a few percent up to twice, saved at a
// lower or a higher quality), toned, captioned, saved at a low quality, given more contrast,
// cropped, blurred, halved. Each copy gains something the old order liked (more pixels, a
// higher quality score, a bigger file), yet the shot is the one to keep.
TEST(SimilarPhotoKeeperTest, TheUntouchedShotComesBeforeItsEditedCopies) {
    test::TempHome home;
    const std::pair<const char*, Variant> shots[] = {
        {"shot.jpg", Variant{}},
        {"enlarged101.jpg", Variant{.quality = 95, .size = 1.01}},
        {"enlarged103.jpg", Variant{.quality = 85, .size = 1.03}},
        {"enlarged110.jpg", Variant{.quality = 92, .size = 1.1}},
        {"enlarged120.jpg", Variant{.quality = 95, .size = 1.2}},
        {"enlarged135.jpg", Variant{.quality = 85, .size = 1.35}},
        {"enlarged.jpg", Variant{.size = 1.5}},
        {"enlarged167.jpg", Variant{.quality = 95, .size = 1.67}},
        {"enlarged2.jpg", Variant{.quality = 95, .size = 2.0}},
        {"sepia.jpg", Variant{.sepia = true}},
        {"captioned.jpg", Variant{.watermark = true}},
        {"quality50.jpg", Variant{.quality = 50}},
        {"contrast.jpg", Variant{.contrast = 1.2}},
        {"cropped.jpg", Variant{.crop = 0.1}},
        {"blurred.jpg", Variant{.blur = 2.0}},
        {"half.jpg", Variant{.size = 0.5}},
    };
    std::vector<Finder::File> files;
    for (const auto& [name, variant] : shots) {
        test::PhotoFixture::write(home.path(name), 1200, 900, 60, test::PhotoFixture::camera(), variant);
        files.push_back(listedOnOneDay(home.path(name)));
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].photos.size(), std::size(shots));
    EXPECT_EQ(groups[0].photos[0].name(), "shot.jpg");
}

// The photos of a group ordered as their careful thumbnails alone order them.
std::vector<SimilarPhoto> carefullyOrdered(std::vector<SimilarPhoto> photos) {
    std::vector<SimilarPhotoKeeper::Judged> judged;
    for (const auto& p : photos) {
        const auto thumbnail =
            PhotoThumbnail::make(p.path, PhotoThumbnail::maximumSide, PhotoThumbnail::Reduction::careful);
        EXPECT_TRUE(thumbnail) << p.path;
        judged.push_back(SimilarPhotoKeeper::judge(p.path, thumbnail.value_or(Thumbnail{})));
    }
    const auto weighed = SimilarPhotoKeeper::weigh(photos, judged);
    return Finder::bestFirst(std::move(photos), weighed.details);
}

// A group is judged first from frugal thumbnails, whose detail reads a little crisper. Where its
// keeper is a close call (a sky, soft all over, and a copy of it blurred), the photos that may
// come first are judged again, and the group is ordered as careful thumbnails order it, their
// scores and all (the brightened copy, far behind, keeps its frugal score); where it is not (a
// detailed scene), the frugal judgement keeps the keeper careful thumbnails keep. 2 MP photos,
// decoded at 1/2 for the one and whole for the other.
TEST(SimilarPhotoKeeperTest, ACloseCallIsSettledAsCarefulThumbnailsSettleIt) {
    using test::PhotoFixture::Content;
    test::TempHome home;
    for (const auto& [content, close] : {std::pair{Content::sky, true}, std::pair{Content::scene, false}}) {
        SCOPED_TRACE(close ? "sky" : "scene");
        std::vector<Finder::File> files;
        for (const auto& [name, variant] : {std::pair{"shot", Variant{.quality = 92}},
                                            std::pair{"blurred", Variant{.blur = 3.6}},
                                            std::pair{"brightened", Variant{.lift = 25}}}) {
            const auto path = home.path(std::string(close ? "sky-" : "scene-") + name + ".jpg");
            test::PhotoFixture::write(path, 1800, 1125, 101, test::PhotoFixture::camera(), variant, content);
            files.push_back(listedOnOneDay(path));
        }
        const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
        ASSERT_EQ(groups.size(), 1u);
        const auto& found = groups[0].photos;
        ASSERT_EQ(found.size(), files.size());
        const auto contenders = SimilarPhotoKeeper::contenders(found, {}, {});
        EXPECT_EQ(contenders.size() > 1, close);
        const auto careful = carefullyOrdered(found);
        EXPECT_EQ(found[0].path, careful[0].path);
        if (!close) continue;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].path, careful[i].path) << i;
            if (contenders.contains(found[i].path)) {
                EXPECT_EQ(found[i].score, careful[i].score) << found[i].path;
            }
        }
    }
}

// A caption softened until its sharpness sits at the overlay bar: the frugal thumbnail reads it
// just under the bar, the careful one just over, and the penalty that decides the keeper falls
// only in the careful judgement. Without it the captioned copy leads the shot, saved at a
// lower quality, by more than any rating drifts, so only its nearness to the bar tells that the
// group must be judged again.
TEST(SimilarPhotoKeeperTest, AnOverlayAtItsBarIsSettledAsCarefulThumbnailsSettleIt) {
    test::TempHome home;
    std::vector<Finder::File> files;
    for (const auto& [name, variant] : {std::pair{"shot.jpg", Variant{.quality = 75}},
                                        std::pair{"captioned.jpg", Variant{.quality = 92, .blur = 0.9, .watermark = true}}}) {
        test::PhotoFixture::write(home.path(name), 1800, 1125, 101, test::PhotoFixture::camera(), variant);
        files.push_back(listedOnOneDay(home.path(name)));
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), 1u);
    const auto& found = groups[0].photos;
    ASSERT_EQ(found.size(), files.size());
    const auto careful = carefullyOrdered(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].path, careful[i].path) << i;
        EXPECT_EQ(found[i].score, careful[i].score) << found[i].path;
    }
}

// A close call is one where the score chose the keeper by less than the thumbnails' drift, or
// where an overlay penalty near its bar may fall against the keeper: on the keeper, or off
// another photo. Where detail, an enlargement or the size most photos share chose it, scores
// however close settle nothing, and the group keeps its frugal judgement.
TEST(SimilarPhotoKeeperTest, OnlyAKeeperTheScoreChoseByLittleIsACloseCall) {
    const auto photo = [](const char* path, int width, float score) {
        SimilarPhoto p;
        p.path = path;
        p.bytes = 100'000;
        p.pixelWidth = width;
        p.pixelHeight = width * 3 / 4;
        p.score = score;
        return p;
    };
    using Overlays = std::map<std::string, double>;
    const std::map<std::string, Finder::Detail> noDetails;
    const std::map<std::string, Finder::Detail> enlarged = {{"/p/b.jpg", {1200 * 900, true}}};
    const struct {
        const char* name;
        std::vector<SimilarPhoto> photos;
        const std::map<std::string, Finder::Detail>& details;
        Overlays overlays;
        // The photos careful judging may put first; more than the keeper make a close call.
        std::set<std::string> contenders;
    } cases[] = {
        {"same size, scores 0.05 apart", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.45f)}, noDetails, {},
         {"/p/a.jpg", "/p/b.jpg"}},
        {"same size, scores 0.2 apart", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.3f)}, noDetails, {},
         {"/p/a.jpg"}},
        {"a third photo scores far off", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.45f),
                                          photo("/p/c.jpg", 1600, 0.1f)}, noDetails, {}, {"/p/a.jpg", "/p/b.jpg"}},
        {"the keeper holds twice the pixels", {photo("/p/a.jpg", 2400, 0.5f), photo("/p/b.jpg", 1600, 0.55f)},
         noDetails, {}, {"/p/a.jpg"}},
        {"the other was found enlarged", {photo("/p/a.jpg", 1200, 0.5f), photo("/p/b.jpg", 1260, 0.49f)},
         enlarged, {}, {"/p/a.jpg"}},
        {"two of three share their size", {photo("/p/a.jpg", 1600, 0.4f), photo("/p/b.jpg", 1600, 0.1f),
                                           photo("/p/c.jpg", 1620, 0.45f)}, noDetails, {}, {"/p/a.jpg"}},
        {"one photo", {photo("/p/a.jpg", 1600, 0.5f)}, noDetails, {}, {"/p/a.jpg"}},
        {"the keeper's overlay reading just under its bar", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.3f)},
         noDetails, {{"/p/a.jpg", 0.9}, {"/p/b.jpg", 0.1}}, {"/p/a.jpg", "/p/b.jpg"}},
        {"the keeper already penalised, near its bar", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.3f)},
         noDetails, {{"/p/a.jpg", 1.1}, {"/p/b.jpg", 0.1}}, {"/p/a.jpg"}},
        {"another penalised just over its bar", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.1f)},
         noDetails, {{"/p/a.jpg", 0.1}, {"/p/b.jpg", 1.2}}, {"/p/a.jpg", "/p/b.jpg"}},
        {"another unpenalised near its bar", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.3f)},
         noDetails, {{"/p/a.jpg", 0.1}, {"/p/b.jpg", 0.9}}, {"/p/a.jpg"}},
        {"the keeper's reading far under its bar", {photo("/p/a.jpg", 1600, 0.5f), photo("/p/b.jpg", 1600, 0.3f)},
         noDetails, {{"/p/a.jpg", 0.5}, {"/p/b.jpg", 0.1}}, {"/p/a.jpg"}},
        {"detail chose the keeper, its reading near the bar", {photo("/p/a.jpg", 2400, 0.5f), photo("/p/b.jpg", 1600, 0.3f)},
         noDetails, {{"/p/a.jpg", 0.9}, {"/p/b.jpg", 0.1}}, {"/p/a.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto best = Finder::bestFirst(c.photos, c.details);
        EXPECT_EQ(SimilarPhotoKeeper::contenders(best, {c.details, c.overlays}, {}), c.contenders);
    }
}

// A copy made of an original: the end of its name, its size against the original's, the
// quality it was saved at and how long after the original it was made.
struct Copy {
    const char* suffix;
    double size;
    int quality;
    std::chrono::hours made{0};
};

// Writes a camera original of each soft scene a camera takes (fog, sky, a shallow focus, a
// phone's noise reduction, a lens out of focus) as `saved`, with `copies` made of it, and
// expects each scene to be one set with its original first.
using test::PhotoFixture::Content;
using Scenes = std::vector<std::pair<const char*, Content>>;

const Scenes softScenes = {
    {"fog", Content::fog},
    {"sky", Content::sky},
    {"shallow", Content::shallowFocus},
    {"smoothed", Content::noiseReduced},
    {"soft", Content::soft},
};

void expectSoftOriginalsFirst(const test::PhotoFixture::Exif& exif, const Variant& saved, int width, int height,
                              int seed, const std::vector<Copy>& copies, const Scenes& scenes = softScenes) {
    test::TempHome home;
    std::vector<Finder::File> files;
    for (const auto& [name, content] : scenes) {
        const auto original = home.path(std::string(name) + "-original.jpg");
        test::PhotoFixture::write(original, width, height, seed++, exif, saved, content);
        files.push_back(listedOnOneDay(original));
        for (const auto& c : copies) {
            const auto copy = home.path(std::string(name) + c.suffix);
            test::PhotoFixture::resave(original, copy, c.size, c.quality);
            files.push_back(listedOnOneDay(copy, c.made));
        }
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), scenes.size());
    for (const auto& g : groups) {
        ASSERT_EQ(g.photos.size(), copies.size() + 1) << g.photos[0].name();
        EXPECT_TRUE(g.photos[0].name().ends_with("-original.jpg")) << g.photos[0].name();
    }
}

// A camera original, soft as fog, sky, a shallow focus or a phone's noise reduction leave it,
// beside the two-thirds and half-size exports made of it to share, saved at a lower quality,
// and a copy reduced to 0.7 at quality 90: their pixels are all in the original, and nothing
// shows them to be more, so the original is the one to keep, in every set. Such an original
// holds nothing above the reduced copy's band: seen at a little more than that copy's size it
// is the copy enlarged, so closeness to the copy enlarged is no trace of an enlargement.
TEST(SimilarPhotoKeeperTest, ASoftOriginalComesBeforeItsSmallerExports) {
    auto exif = test::PhotoFixture::camera();
    exif.exposureTime = "1/250";
    exif.fNumber = "18/10";
    expectSoftOriginalsFirst(exif, Variant{.quality = 92}, 1800, 1200, 90,
                             {{"-reduced.jpg", 0.7, 90}, {"-twothirds.jpg", 2.0 / 3, 80}, {"-half.jpg", 0.5, 80}});
}

// The same soft originals, with a camera's faint grain, beside copies enlarged from them, as a
// person enlarges the file they have, and an export: an enlargement of a soft photo holds
// about as much detail as the photo, so its extra pixels are no reason to keep it, and the
// original still comes first.
TEST(SimilarPhotoKeeperTest, ASoftOriginalComesBeforeTheCopiesEnlargedFromIt) {
    expectSoftOriginalsFirst(test::PhotoFixture::camera(), Variant{.quality = 92, .grain = 2.0}, 1500, 1000, 120,
                             {{"-twothirds.jpg", 2.0 / 3, 80},
                              {"-enlarged135.jpg", 1.35, 92},
                              {"-enlarged150.jpg", 1.5, 95},
                              {"-enlarged200.jpg", 2.0, 90}});
}

// Soft and sharp camera originals beside the exports made of them an hour later and the copies
// enlarged from their JPEG files a day later, by 1.2, 1.5 and twice. Every copy carries the
// original's camera and capture time, so the files tell which was made first where a soft
// original's detail cannot tell it from an enlargement of its export; the original comes first.
TEST(SimilarPhotoKeeperTest, AnOriginalComesBeforeTheExportsAndEnlargementsMadeOfItLater) {
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = "2024:06:01 10:00:00";
    using std::chrono::hours;
    const std::vector<Copy> copies = {{"-twothirds.jpg", 2.0 / 3, 80, hours(1)},
                                      {"-half.jpg", 0.5, 80, hours(1)},
                                      {"-enlarged120.jpg", 1.2, 92, hours(24)},
                                      {"-enlarged150.jpg", 1.5, 95, hours(24)},
                                      {"-enlarged200.jpg", 2.0, 90, hours(24)}};
    // A lens out of focus enlarged by 1.2 shows neither: there the plain order keeps the copy.
    Scenes scenes(softScenes.begin(), softScenes.end() - 1);
    scenes.push_back({"sharp", Content::scene});
    const Variant saved{.quality = 92, .blur = 1.5};
    expectSoftOriginalsFirst(exif, saved, 1800, 1200, 150, copies, scenes);
    expectSoftOriginalsFirst(exif, saved, 1800, 1200, 160, {copies[0], copies[1], copies[3], copies[4]},
                             {{"soft", Content::soft}});
}

// Photographs that Debian's wallpaper packages ship, softened as a lens slightly out of focus
// leaves them: beside the two-thirds and half-size exports made of them an hour later, each
// original holds hardly more of its export's detail than an enlargement of the export would, and
// only the files' dates tell that the exports came later. Without those packages there is
// nothing to try.
TEST(SimilarPhotoKeeperTest, ASoftPhotographComesBeforeTheExportsMadeOfItLater) {
    const std::vector<std::string> photographs = {"/usr/share/backgrounds/Dragonfly_by_Bolly.jpg",
                                                  "/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg",
                                                  "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg"};
    for (const auto& p : photographs)
        if (::access(p.c_str(), R_OK) != 0) GTEST_SKIP() << p << " is not installed";
    test::TempHome home;
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = "2024:06:01 10:00:00";
    using std::chrono::hours;
    std::vector<Finder::File> files;
    for (std::size_t k = 0; k < photographs.size(); ++k) {
        const auto original = home.path("photo" + std::to_string(k) + "-original.jpg");
        test::PhotoFixture::shoot(photographs[k], original, 3.0, 1.3, exif);
        files.push_back(listedOnOneDay(original));
        for (const auto& [suffix, size] : {std::pair("-twothirds.jpg", 2.0 / 3), std::pair("-half.jpg", 0.5)}) {
            const auto copy = home.path("photo" + std::to_string(k) + suffix);
            test::PhotoFixture::resave(original, copy, size, 80);
            files.push_back(listedOnOneDay(copy, hours(1)));
        }
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), photographs.size());
    for (const auto& g : groups) EXPECT_TRUE(g.photos[0].name().ends_with("-original.jpg")) << g.photos[0].name();
}

// Lists the original `name` + "-original.jpg" of `home` with its two-thirds and half-size
// exports and, unless `factor` is 0, a copy enlarged by `factor` from its JPEG file, every file
// written on one day.
void addExportsAndEnlargement(const test::TempHome& home, const std::string& name, double factor, int quality,
                              std::vector<Finder::File>& files) {
    const auto original = home.path(name + "-original.jpg");
    files.push_back(listedOnOneDay(original));
    std::vector<std::tuple<std::string, double, int>> copies = {{"-twothirds.jpg", 2.0 / 3, 80},
                                                                 {"-half.jpg", 0.5, 80}};
    if (factor > 0) copies.emplace_back("-enlarged.jpg", factor, quality);
    for (const auto& [suffix, size, saved] : copies) {
        const auto copy = home.path(name + suffix);
        test::PhotoFixture::resave(original, copy, size, saved);
        files.push_back(listedOnOneDay(copy));
    }
}

// Where Debian's wallpaper package keeps `photograph`.
std::string wallpaper(const std::string& photograph) { return "/usr/share/backgrounds/" + photograph + ".jpg"; }

// The first photograph of `rows` whose wallpaper this machine lacks, if any: a test of them has
// nothing to try without it.
template <typename Rows>
std::optional<std::string> missingWallpaper(const Rows& rows) {
    for (const auto& r : rows)
        if (::access(wallpaper(r.photograph).c_str(), R_OK) != 0) return r.photograph;
    return std::nullopt;
}

// Saves the wallpaper `photograph` in `home` as a camera original taken on one day, softened by
// `blur`: `photograph` + "-original.jpg".
void shootWallpaperOnOneDay(const test::TempHome& home, const std::string& photograph, double blur) {
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = "2024:06:01 10:00:00";
    test::PhotoFixture::shoot(wallpaper(photograph), home.path(photograph + "-original.jpg"), 3.0, blur, exif);
}

// `files` make `sets` sets of four, each with its original first.
void expectOriginalsFirst(const std::vector<Finder::File>& files, std::size_t sets) {
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), sets);
    for (const auto& g : groups) {
        EXPECT_EQ(g.photos.size(), 4u) << g.photos[0].name();
        EXPECT_TRUE(g.photos[0].name().ends_with("-original.jpg")) << g.photos[0].name();
    }
}

// Camera originals, soft and sharp, each beside its two-thirds and half-size exports and one
// copy enlarged from its JPEG file, every file written on one day so that only the pixels tell:
// the original comes first, never an export, and never the enlargement, which carries the
// original's block grid spread to 8 times its factor.
TEST(SimilarPhotoKeeperTest, AnOriginalComesBeforeItsExportsAndEnlargementsWherePixelsAloneTell) {
    struct Row {
        const char* name;
        Content content;
        double factor;
        int quality;
    };
    const Row rows[] = {
        {"soft120", Content::soft, 1.2, 92},    {"soft125", Content::soft, 1.25, 95},
        {"soft150", Content::soft, 1.5, 90},    {"soft200", Content::soft, 2.0, 92},
        {"fog120", Content::fog, 1.2, 95},      {"sky125", Content::sky, 1.25, 92},
        {"sharp120", Content::scene, 1.2, 92},  {"sharp125", Content::scene, 1.25, 95},
        {"sharp150", Content::scene, 1.5, 90},  {"sharp200", Content::scene, 2.0, 92},
    };
    test::TempHome home;
    std::vector<Finder::File> files;
    int seed = 200;
    for (const auto& r : rows) {
        const auto original = home.path(std::string(r.name) + "-original.jpg");
        test::PhotoFixture::write(original, 1800, 1200, seed++, test::PhotoFixture::camera(),
                                  Variant{.quality = 92, .grain = 2.0}, r.content);
        addExportsAndEnlargement(home, r.name, r.factor, r.quality, files);
    }
    expectOriginalsFirst(files, std::size(rows));
}

// Photographs that Debian's wallpaper packages ship, softened as a lens slightly out of focus
// leaves them, each beside its two-thirds and half-size exports and one copy enlarged from its
// JPEG file, every file written on one day: the original holds hardly more detail than the
// enlargement, which still carries its block grid, faint slower than its own blocks but clear
// across every harmonic, and the original comes first. A sharp one comes first as before.
// Without those packages there is nothing to try.
TEST(SimilarPhotoKeeperTest, ASoftPhotographComesBeforeTheCopyEnlargedFromItsFileOnTheSameDay) {
    struct Row {
        const char* photograph;
        double blur;
        double factor;
        int quality;
    };
    const Row rows[] = {
        {"picosdeeuropa_by_Aitzol_Berasategi", 1.3, 2.0, 90},
        {"Bridge_by_Sander_Klootwijk", 1.3, 1.2, 92},
        {"Fossa_by_Jasper_Roks", 1.3, 1.2, 92},
        {"Wine_by_Jakkub_Mede", 1.3, 1.25, 95},
        {"Kleiber_by_Lukas_Baubkus", 0.0, 1.2, 92},
    };
    if (const auto missing = missingWallpaper(rows)) GTEST_SKIP() << *missing << " is not installed";
    test::TempHome home;
    std::vector<Finder::File> files;
    for (const auto& r : rows) {
        shootWallpaperOnOneDay(home, r.photograph, r.blur);
        addExportsAndEnlargement(home, r.photograph, r.factor, r.quality, files);
    }
    expectOriginalsFirst(files, std::size(rows));
}

// Photographs that Debian's wallpaper packages ship, saved as camera originals, each beside its
// two-thirds and half-size exports, one of them with a copy enlarged from its JPEG file by 1.25,
// every file written on one day. A soft original holds hardly more detail than its two-thirds
// export enlarged back, and an enlargement by 1.25 lays its source's grid in step with its own
// blocks, but the copy enlarged is interpolated between its source's pixels and the original
// never was: the original comes first. Without those packages there is nothing to try.
TEST(SimilarPhotoKeeperTest, AnOriginalOnTheSameDayAsItsCopiesComesFirstUnlessInterpolated) {
    struct Row {
        const char* photograph;
        double blur;
        double enlarged;  // 0 for none
    };
    const Row rows[] = {
        {"Dragonfly_by_Bolly", 1.3, 0},
        {"sunset_by_Aitzol_Berasategi", 1.3, 0},
        {"analogpattern_by_Peter_Nerlich", 0.0, 1.25},
    };
    if (const auto missing = missingWallpaper(rows)) GTEST_SKIP() << *missing << " is not installed";
    test::TempHome home;
    std::vector<Finder::File> files;
    for (const auto& r : rows) {
        shootWallpaperOnOneDay(home, r.photograph, r.blur);
        addExportsAndEnlargement(home, r.photograph, r.enlarged, 92, files);
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), std::size(rows));
    for (const auto& g : groups) EXPECT_TRUE(g.photos[0].name().ends_with("-original.jpg")) << g.photos[0].name();
}

// The names of the photos of each group, in order.
std::vector<std::vector<std::string>> namesOf(const std::vector<SimilarPhotoGroup>& groups) {
    std::vector<std::vector<std::string>> names;
    for (const auto& g : groups) {
        names.emplace_back();
        for (const auto& p : g.photos) names.back().push_back(p.name());
    }
    std::ranges::sort(names);
    return names;
}

// An original whose tags were edited in place after its export and its enlargements were made
// is written after them all: its date no longer tells when it was made, and each set is ordered
// as if its files told nothing.
TEST(SimilarPhotoKeeperTest, AnOriginalWrittenAgainAfterItsCopiesIsOrderedAsIfUndated) {
    test::TempHome home;
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = "2024:06:01 10:00:00";
    using std::chrono::hours;
    // Saved at quality 85, the enlargements keep too faint a grid: their detail shows them.
    const Copy copies[] = {{"-twothirds.jpg", 2.0 / 3, 80, hours(1)},
                           {"-enlarged135.jpg", 1.35, 85, hours(24)},
                           {"-enlarged200.jpg", 2.0, 85, hours(24)}};
    std::vector<Finder::File> dated, undated;
    int seed = 170;
    for (const auto& [name, content] : softScenes) {
        const auto original = home.path(std::string(name) + "-original.jpg");
        test::PhotoFixture::write(original, 1500, 1000, seed++, exif, Variant{.quality = 92, .grain = 2.0}, content);
        dated.push_back(listedOnOneDay(original, hours(48)));
        undated.push_back(listedOnOneDay(original));
        for (const auto& c : copies) {
            const auto copy = home.path(std::string(name) + c.suffix);
            test::PhotoFixture::resave(original, copy, c.size, c.quality);
            dated.push_back(listedOnOneDay(copy, c.made));
            undated.push_back(listedOnOneDay(copy));
        }
    }
    EXPECT_EQ(namesOf(Finder::findAmong(dated, Finder::threshold, nullptr, nullptr)),
              namesOf(Finder::findAmong(undated, Finder::threshold, nullptr, nullptr)));
}

// Photographs that Debian's wallpaper packages ship, saved as camera originals, sharp and soft,
// each beside exports made of it an hour later and copies enlarged from its JPEG file a day
// later, or with its tags edited in place two days later; every copy carries its camera and
// capture time. A copy written later than the camera's own file needs only a faint block grid
// to show it enlarged, but an original written again after its exports is no enlargement of
// them, whatever grid its own texture shows at their factor (this one's, at 1.236, as much as
// an enlargement's). Without those packages there is nothing to try.
TEST(SimilarPhotoKeeperTest, AnOriginalIsKeptBesideItsExportsAndTheCopiesEnlargedFromItsFile) {
    using std::chrono::hours;
    const std::vector<Copy> madeOfIt = {{"-twothirds.jpg", 2.0 / 3, 80, hours(1)},
                                        {"-half.jpg", 0.5, 80, hours(1)},
                                        {"-enlarged120.jpg", 1.2, 92, hours(24)},
                                        {"-enlarged150.jpg", 1.5, 95, hours(24)},
                                        {"-enlarged200.jpg", 2.0, 90, hours(24)}};
    // Saved at quality 85, an enlargement by 1.25 of a soft photo keeps a faint grid.
    const std::vector<Copy> enlargedALittle = {{"-twothirds.jpg", 2.0 / 3, 80, hours(1)},
                                               {"-half.jpg", 0.5, 80, hours(1)},
                                               {"-enlarged125.jpg", 1.25, 85, hours(24)}};
    // The wine photograph is saved 1415 pixels wide: this export is 1145.
    const std::vector<Copy> exported = {{"-export.jpg", 1145.0 / 1415, 80, hours(1)},
                                        {"-twothirds.jpg", 2.0 / 3, 80, hours(1)}};
    struct Row {
        const char* photograph;
        double blur;
        const std::vector<Copy>& copies;
        hours originalWritten;
        const char* kept;
    };
    const Row rows[] = {
        {"Wine_by_Jakkub_Mede", 0.0, exported, hours(48), "-original.jpg"},
        {"Wine_by_Jakkub_Mede", 0.0, madeOfIt, hours(0), "-original.jpg"},
        {"Dragonfly_by_Bolly", 1.3, madeOfIt, hours(0), "-original.jpg"},
        {"aitzgorri_by_Aitzol_Berasategi", 1.4, enlargedALittle, hours(0), "-original.jpg"},
        {"picosdeeuropa_by_Aitzol_Berasategi", 1.3, madeOfIt, hours(0), "-original.jpg"},
        {"Kleiber_by_Lukas_Baubkus", 0.0, madeOfIt, hours(0), "-original.jpg"},
    };
    if (const auto missing = missingWallpaper(rows)) GTEST_SKIP() << *missing << " is not installed";
    for (const auto& r : rows) {
        test::TempHome home;
        shootWallpaperOnOneDay(home, r.photograph, r.blur);
        const auto original = home.path(std::string(r.photograph) + "-original.jpg");
        std::vector<Finder::File> files = {listedOnOneDay(original, r.originalWritten)};
        for (const auto& c : r.copies) {
            const auto copy = home.path(r.photograph + std::string(c.suffix));
            test::PhotoFixture::resave(original, copy, c.size, c.quality);
            files.push_back(listedOnOneDay(copy, c.made));
        }
        const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
        ASSERT_EQ(groups.size(), 1u) << r.photograph;
        EXPECT_EQ(groups[0].photos.size(), files.size()) << r.photograph;
        EXPECT_EQ(groups[0].photos[0].name(), r.photograph + std::string(r.kept))
            << r.photograph << " written " << r.originalWritten.count() << " h after it was taken";
    }
}

// Soft 12-MP camera originals, resampled as phones resample their pictures, by the factor of
// their 80 % crop or by that of their two-thirds export, each beside that crop and that export,
// all of one shot: the export written 4 minutes after the original, the crop 6 minutes after,
// as a person makes them in one sitting. The original bears the rhythm of an enlargement by
// the factor of one of them, but the crop shows a part of its frame only, and the export did
// not exist when the original was written: it is an enlargement of neither, and comes first.
TEST(SimilarPhotoKeeperTest, ASoft12MegapixelOriginalComesBeforeItsCropAndItsExport) {
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = "2024:06:01 10:00:00";
    const std::tuple<Content, double> rows[] = {
        {Content::vivid, 1.25}, {Content::sky, 1.25}, {Content::vivid, 1.5}};
    for (const auto& [content, resampled] : rows) {
        test::TempHome home;
        const auto original = home.path("original.jpg"), cropped = home.path("cropped.jpg"),
                   exported = home.path("twothirds.jpg");
        const int width = int(std::lround(4000 / resampled)), height = int(std::lround(3000 / resampled));
        test::PhotoFixture::write(original, width, height, 240, exif,
                                  Variant{.quality = 92, .blur = 1.5, .size = resampled}, content);
        test::PhotoFixture::write(cropped, width, height, 240, exif,
                                  Variant{.crop = 0.2, .blur = 1.5, .size = resampled}, content);
        test::PhotoFixture::resave(original, exported, 2.0 / 3, 80);
        using std::chrono::minutes;
        const std::vector<Finder::File> files = {listedOnOneDay(original), listedOnOneDay(exported, minutes(4)),
                                                 listedOnOneDay(cropped, minutes(6))};
        const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
        const auto row = "content " + std::to_string(int(content)) + " resampled by " + std::to_string(resampled);
        ASSERT_EQ(groups.size(), 1u) << row;
        ASSERT_EQ(groups[0].photos.size(), 3u) << row;
        EXPECT_EQ(groups[0].photos[0].name(), "original.jpg") << row;
    }
}

// Two photos alone, so that no other copy's size can speak for either: the one holding the
// detail comes first, whichever is larger and however the other was saved. A caption is
// crisper than the photo under it, far crisper than one in soft focus, and no detail of it.
TEST(SimilarPhotoKeeperTest, ThePhotoWithTheMostDetailComesFirst) {
    test::TempHome home;
    using test::PhotoFixture::Content;
    struct Case {
        const char* copy;
        Variant variant;
        Content content = Content::scene;
    };
    const Case cases[] = {
        {"enlarged101.jpg", Variant{.quality = 95, .size = 1.01}},
        {"enlarged105.jpg", Variant{.quality = 95, .size = 1.05}},
        {"enlarged120.jpg", Variant{.quality = 95, .size = 1.2}},
        {"enlarged167.jpg", Variant{.quality = 95, .size = 1.67}},
        {"enlarged2.jpg", Variant{.quality = 95, .size = 2.0}},
        {"halved.jpg", Variant{.quality = 95, .size = 0.5}},
        {"captioned.jpg", Variant{.watermark = true}},
        {"captioned-soft.jpg", Variant{.watermark = true}, Content::soft},
    };
    std::vector<Finder::File> files;
    int seed = 70;
    for (const auto& c : cases) {
        const auto shot = home.path(std::string("shot-of-") + c.copy), copy = home.path(c.copy);
        test::PhotoFixture::write(shot, 1200, 900, seed, test::PhotoFixture::camera(), {}, c.content);
        test::PhotoFixture::write(copy, 1200, 900, seed++, test::PhotoFixture::camera(), c.variant, c.content);
        files.push_back(listedOnOneDay(shot));
        files.push_back(listedOnOneDay(copy));
    }
    const auto groups = Finder::findAmong(files, Finder::threshold, nullptr, nullptr);
    ASSERT_EQ(groups.size(), std::size(cases));
    for (const auto& g : groups) {
        ASSERT_EQ(g.photos.size(), 2u);
        EXPECT_EQ(g.photos[0].name(), "shot-of-" + g.photos[1].name());
    }
}

// A photo judged from its look and tile sharpness alone, so that no file is read.
struct LookedAt {
    const char* name;
    Finder::TileSharpness tiles;
    std::vector<float> look;
    int width = 1200;
    int height = 900;
    std::int64_t bytes = 0;
};

// The name of the photo that comes first of `group`, weighed as one set.
std::string firstOf(const std::vector<LookedAt>& group) {
    std::vector<SimilarPhoto> photos;
    std::vector<SimilarPhotoKeeper::Judged> judged;
    for (const auto& p : group) {
        SimilarPhoto photo;
        photo.path = std::string("/none/") + p.name;
        photo.pixelWidth = p.width;
        photo.pixelHeight = p.height;
        photo.bytes = p.bytes;
        photos.push_back(photo);
        const Finder::Rating rating{0.0f, false, p.tiles, 0.0f};
        judged.push_back({{Finder::scoreOver(rating, {}), false, p.tiles, 0.0f}, std::nullopt, p.look, std::nullopt, std::nullopt});
    }
    SimilarPhotoKeeper::weigh(photos, judged);
    return Finder::bestFirst(photos)[0].name();
}

// A caption is crisp where the shot is smooth, and lifts the copy's median tile from the soft
// foreground into the sharp subject. The rest of the group, re-saved copies that differ from
// the shot only by resampling noise and two copies edited all over, agrees with the shot
// everywhere but under the caption, and that must outweigh the lift. Judged from looks and
// tile sharpness alone, all of one size, so that no file is read.
TEST(SimilarPhotoKeeperTest, ACaptionedCopyLosesToTheShotTheRestOfItsGroupAgreesWith) {
    constexpr std::size_t values = 32 * 32 * 3;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> grey(60, 190), noise(-3, 3);
    std::vector<float> shot(values);
    for (auto& v : shot) v = grey(random);
    const auto edited = [&](auto change) {
        std::vector<float> look(values);
        for (std::size_t k = 0; k < values; ++k) look[k] = std::clamp(change(k, shot[k]) + noise(random), 0.0f, 255.0f);
        return look;
    };
    const auto same = [](std::size_t, float v) { return v; };
    // Light letters over the bottom right corner: 3 rows of 12 cells.
    const auto underCaption = [](std::size_t k) {
        const std::size_t cell = k / 3, x = cell % 32, y = cell / 32;
        return y >= 28 && y < 31 && x >= 18 && x < 30;
    };
    // A sharp subject in the upper tiles, a soft foreground below, the caption in the three
    // lower right tiles.
    const auto tilesOf = [](float factor, bool captioned) {
        Finder::TileSharpness tiles{};
        for (std::size_t t = 0; t < tiles.size(); ++t)
            tiles[t] = captioned && t >= 33 ? 5000.0f : factor * (t < 17 ? 400.0f : 10.0f);
        return tiles;
    };
    const std::vector<LookedAt> copies = {
        {"shot.jpg", tilesOf(1.0f, false), edited(same)},
        {"captioned.jpg", tilesOf(1.0f, true),
         edited([&](std::size_t k, float v) { return underCaption(k) ? 0.85f * v + 40 : v; })},
        {"quality50.jpg", tilesOf(0.8f, false), edited(same)},
        {"resized.jpg", tilesOf(0.9f, false), edited(same)},
        {"resaved.jpg", tilesOf(0.95f, false), edited(same)},
        {"contrast.jpg", tilesOf(1.44f, false), edited([](std::size_t, float v) { return 1.2f * v - 25.6f; })},
        {"sepia.jpg", tilesOf(0.9f, false),
         edited([](std::size_t k, float v) { return v * (k % 3 == 0 ? 1.1f : k % 3 == 1 ? 0.95f : 0.7f); })},
    };
    EXPECT_EQ(firstOf(copies), "shot.jpg");
}

// A shot textured down its left side and smooth elsewhere, beside a blurred copy, one
// brightened all over and one cropped, whose texture lies shifted and softer. Of the four
// looks, the brightened copy and the crop pull the group's median off the shot's tones where it
// is textured, so that the shot seems to depart there, crisper than most of its group: as if it
// were captioned. Read in shape, three of the four agree there, and the shot, sharper than its
// blurred copy everywhere, comes first.
TEST(SimilarPhotoKeeperTest, TheShotIsNoCaptionedCopyWhereOtherCopiesWereBrightenedAndCropped) {
    constexpr int side = 32;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> texture(-40, 40), noise(-1, 1);
    const auto textured = [](int x) { return x < 6; };
    std::vector<float> scene(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            scene[std::size_t(y * side + x)] = 90.0f + 2.0f * x + float(y) + (textured(x) ? texture(random) : 0.0f);
    // The crop sees the scene from 6 % in, at 94 % of its size.
    const auto cropped = [&](int x, int y) {
        return scene[std::size_t(int(1 + 0.94 * y) * side + int(1 + 0.94 * x))];
    };
    const auto lookOf = [&](auto grey) {
        std::vector<float> look;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < 3; ++c) look.push_back(std::clamp(grey(x, y) + noise(random), 0.0f, 255.0f));
        return look;
    };
    const auto at = [&](int x, int y) { return scene[std::size_t(y * side + x)]; };
    // Tiles of the left column are sharp, the others hold a little detail.
    const auto tilesOf = [](float left, float rest) {
        Finder::TileSharpness tiles{};
        for (std::size_t t = 0; t < tiles.size(); ++t) tiles[t] = t % Finder::sharpnessGrid == 0 ? left : rest;
        return tiles;
    };
    const std::vector<LookedAt> copies = {
        {"shot.jpg", tilesOf(400, 10), lookOf(at)},
        {"blurred.jpg", tilesOf(40, 2), lookOf(at)},
        {"brightened.jpg", tilesOf(400, 10), lookOf([&](int x, int y) { return at(x, y) + 25; })},
        {"cropped.jpg", tilesOf(30, 10), lookOf(cropped), 1128, 846},
    };
    EXPECT_EQ(firstOf(copies), "shot.jpg");
}

// A shot and its greyscale copy, as sharp as each other: alone, they lie equally far from their
// group's look, and the larger file, which holds the colours, comes first, whatever the
// picture.
TEST(SimilarPhotoKeeperTest, AShotAndItsGreyscaleCopyAsSharpAreToldApartByTheirFiles) {
    const auto tiles = [] {
        Finder::TileSharpness sharp{};
        sharp.fill(500.0f);
        return sharp;
    }();
    for (unsigned seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> grey(40, 220);
        std::vector<float> colour, greyscale;
        for (int cell = 0; cell < 32 * 32; ++cell) {
            const float r = grey(random), g = grey(random), b = grey(random);
            const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
            colour.insert(colour.end(), {r, g, b});
            greyscale.insert(greyscale.end(), {luma, luma, luma});
        }
        const std::vector<LookedAt> pair = {{"shot.jpg", tiles, colour, 1200, 900, 1'000'000},
                                            {"greyscale.jpg", tiles, greyscale, 1200, 900, 900'000}};
        EXPECT_EQ(firstOf(pair), "shot.jpg") << "seed " << seed;
    }
}

// A photo's look is the mean of each of 32 x 32 cells of its thumbnail, band by band, on the
// shapes thumbnails come in (landscape, portrait, square, and narrower than the cells, where
// neighbouring cells share pixels): the plain loop over each cell is the reference, to the last
// bit, as looks decide which photo is kept.
TEST(SimilarPhotoKeeperTest, ALookHoldsTheMeanOfEachCell) {
    constexpr int side = 32;
    const std::pair<int, int> shapes[] = {{512, 288}, {512, 341}, {288, 512}, {512, 512}, {300, 199}, {31, 17}, {1, 1}};
    std::mt19937 random(7);
    for (const auto& [width, height] : shapes) {
        Thumbnail t{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3), {}};
        for (std::size_t i = 0; i < t.rgb.size(); ++i)
            t.rgb[i] = std::uint8_t(i % 3 == 0 ? random() : (i / 3) % 251);
        std::vector<float> expected(side * side * 3);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int x0 = x * width / side, x1 = std::max(x0 + 1, (x + 1) * width / side);
                const int y0 = y * height / side, y1 = std::max(y0 + 1, (y + 1) * height / side);
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int v = y0; v < y1; ++v)
                        for (int u = x0; u < x1; ++u) sum += t.rgb[(std::size_t(v) * std::size_t(width) + std::size_t(u)) * 3 + std::size_t(c)];
                    expected[std::size_t((y * side + x) * 3 + c)] = float(sum / (double(x1 - x0) * (y1 - y0)));
                }
            }
        EXPECT_EQ(SimilarPhotoKeeper::judge("/nowhere/photo.jpg", t).look, expected) << width << "x" << height;
    }
}

} // namespace
} // namespace tidra
