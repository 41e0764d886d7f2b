/*
 * Checks the steps that turn a listed file into a photo candidate and a photo into thumbnails.
 * Name and EXIF tests cover which names and camera tags qualify and how camera dates are parsed.
 * Files written by PhotoFixture are then passed to SimilarPhotoFinder::print and
 * PhotoThumbnail::make, to check sizes, dates, turning upright and refusal of unreadable files.
 * The thumbnail tests tie each reduction's decoding scale to the side it must leave, compare the
 * JPEG thumbnail with libvips's own, and require the thumbnails of makePair to equal those made
 * one at a time, byte for byte.
 */
#include "core/files/PhotoFixture.h"
#include "files/ImageLibraries.h"
#include "files/JpegRows.h"
#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoFinder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdlib>
#include <ctime>
#include <tuple>

namespace tidra {
namespace {

namespace Finder = SimilarPhotoFinder;
using test::PhotoFixture::Exif;

// A listed file as the search hands it over; only the path and the modification time matter.
Finder::File listed(const std::string& path, Finder::Date modified = {}) {
    // The byte count is fixed and unchecked; only the path and the optional modification time vary
    // between tests.
    Finder::File file;
    file.path = path;
    file.bytes = 200'000;
    file.modified = modified;
    return file;
}

// Extensions match in any case. Only the final extension counts. A bare extension as the whole
// name, or a trailing dot, is rejected.
TEST(PhotoCandidatesTest, ExtensionTest) {
    const std::pair<const char*, bool> cases[] = {
        {"IMG_0001.JPG", true}, {"Photo.HEIC", true}, {"a.jpeg", true},  {"scan.tiff", true},
        {"raw.Cr2", true},      {"x.rw2", true},      {"pic.webp", true}, {"anim.gif", false},
        {"archive.jpg.zip", false}, {"README", false}, {"jpg", false},    {"trailing.", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Finder::isPhotoName(name), expected) << name;
}

TEST(PhotoCandidatesTest, CameraTest) {
    // Builds default properties with one change applied, so each case differs from the empty one
    // in a single field.
    const auto with = [](auto change) {
        PhotoProperties p;
        change(p);
        return p;
    };
    // Any one of make, model, exposure time or f-number marks a camera photo. A user comment
    // containing screenshot, in any case and anywhere in the text, overrides that. A comment alone
    // marks nothing.
    const std::pair<PhotoProperties, bool> cases[] = {
        {PhotoProperties{}, false},
        {with([](auto& p) { p.hasMake = true; }), true},
        {with([](auto& p) { p.hasModel = true; }), true},
        {with([](auto& p) { p.hasExposureTime = true; }), true},
        {with([](auto& p) { p.hasFNumber = true; }), true},
        {with([](auto& p) { p.hasMake = true; p.userComment = "My SCREENSHOT of a map"; }), false},
        {with([](auto& p) { p.hasMake = true; p.userComment = "Screenshot"; }), false},
        {with([](auto& p) { p.hasMake = true; p.userComment = "holiday"; }), true},
        {with([](auto& p) { p.userComment = "holiday"; }), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Finder::isCameraPhoto(cases[i].first), cases[i].second) << "case " << i;
}

TEST(PhotoCandidatesTest, CameraDateIsLocalWallClockTime) {
    // The text carries no zone, so it is read as local time; the checks below read it back through
    // localtime_r.
    const auto date = Finder::cameraDate("2023:07:14 18:02:11");
    ASSERT_TRUE(date);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*date);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 123 and 6 are 2023 and July.
    EXPECT_EQ(local.tm_year, 123);
    EXPECT_EQ(local.tm_mon, 6);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 18);
    EXPECT_EQ(local.tm_min, 2);
    EXPECT_EQ(local.tm_sec, 11);
    // A 20-character text ending in a NUL, and one with trailing spaces, give the same date.
    EXPECT_EQ(Finder::cameraDate(std::string("2023:07:14 18:02:11\0", 20)), date);
    EXPECT_EQ(Finder::cameraDate("2023:07:14 18:02:11  "), date);
}

TEST(PhotoCandidatesTest, CameraDateRejectsOtherTexts) {
    // Rejected: dashes, an all-zero date, 29 February in 2023, month 13, hour 24, a missing time,
    // an empty text, a trailing zone letter, unpadded or over-long fields, and letters in the
    // year.
    for (const char* text : {"2023-07-14 18:02:11", "0000:00:00 00:00:00", "2023:02:29 10:00:00",
                             "2023:13:01 10:00:00", "2023:07:14 24:00:00", "2023:07:14", "",
                             "2023:07:14 18:02:11Z", "2023:7:14 18:02:111", "abcd:07:14 18:02:11"})
        EXPECT_FALSE(Finder::cameraDate(text)) << text;
    // The same day in the leap year 2024 is accepted, so the 2023 rejection comes from the
    // calendar.
    EXPECT_TRUE(Finder::cameraDate("2024:02:29 10:00:00"));
}

struct CandidateCase {
    const char* name;
    int width, height;
    Exif exif;
    bool candidate;
};

// Sets exactly one optional text field through a pointer to member, so that each case tests one
// tag alone.
Exif only(std::optional<std::string> Exif::*field, const char* value) {
    Exif exif;
    exif.*field = value;
    return exif;
}

TEST(PhotoCandidatesTest, CandidateReading) {
    // Camera tags plus a screenshot comment must still be refused.
    Exif screenshot = test::PhotoFixture::camera();
    screenshot.userComment = "SCREENSHOT";
    // A PNG is accepted only with camera tags. Because 399 pixels on the shorter side is refused
    // and 400 is accepted, the bound on the shorter side lies between them, whatever the other
    // side.
    const CandidateCase cases[] = {
        {"camera.jpg", 640, 480, test::PhotoFixture::camera(), true},
        {"capture.png", 640, 480, Exif{}, false},
        {"tagged.png", 640, 480, test::PhotoFixture::camera(), true},
        {"screenshot.jpg", 640, 480, screenshot, false},
        {"fnumber.jpg", 640, 480, only(&Exif::fNumber, "28/10"), true},
        {"exposure.jpg", 640, 480, only(&Exif::exposureTime, "1/125"), true},
        {"model.webp", 640, 480, only(&Exif::model, "X"), true},
        {"narrow.jpg", 6000, 399, test::PhotoFixture::camera(), false},
        {"square.jpg", 400, 400, test::PhotoFixture::camera(), true},
        {"tall.tif", 399, 800, test::PhotoFixture::camera(), false},
    };
    test::TempHome home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = home.path(c.name);
        test::PhotoFixture::write(path, c.width, c.height, 1, c.exif);
        const auto print = Finder::print(listed(path));
        // A candidate must carry the written dimensions and the listed file's path.
        ASSERT_EQ(print.has_value(), c.candidate);
        if (!print) continue;
        EXPECT_EQ(print->width, c.width);
        EXPECT_EQ(print->height, c.height);
        EXPECT_EQ(print->file.path, path);
    }
}

// A JPEG's properties are read from the header its decoding opens; they must be those the
// file's own reading gives.
TEST(PhotoCandidatesTest, AJpegHeaderGivesTheFilesProperties) {
    Exif described = test::PhotoFixture::camera();
    described.userComment = "at the lake";
    described.dateTimeOriginal = "2024:05:01 10:20:30";
    described.exposureTime = "1/125";
    described.fNumber = "28/10";
    // Orientation 8 is valid; 9 lies outside the EXIF range, so the header reading must handle it
    // as the file reading does.
    described.orientation = 8;
    Exif outOfRange = test::PhotoFixture::camera();
    outOfRange.orientation = 9;
    const std::pair<const char*, Exif> cases[] = {
        {"described.jpg", described}, {"plain.jpg", Exif{}}, {"odd.jpg", outOfRange}};
    test::TempHome home;
    for (const auto& [name, exif] : cases) {
        SCOPED_TRACE(name);
        const auto path = home.path(name);
        test::PhotoFixture::write(path, 640, 480, 2, exif);
        std::optional<PhotoProperties> fromHeader;
        // Only the header callback matters here; the size callback accepts any size and the rows
        // are ignored.
        JpegRows::read(
            path,
            [&](const JpegRows::Header& header) {
                fromHeader = PhotoProperties::ofJpeg(header.width, header.height, header.exif);
                return std::optional<int>();
            },
            [](const JpegRows::Size&) { return true; }, [](const std::uint8_t*) {});
        ASSERT_TRUE(fromHeader);
        // Properties from the decoder's header must equal those read from the file on its own.
        EXPECT_EQ(fromHeader, PhotoProperties::read(path));
    }
}

TEST(PhotoCandidatesTest, UnreadableFilesAreNoCandidates) {
    test::TempHome home;
    // JPEG header bytes followed by text that is no image.
    home.text("broken.jpg", std::string("\xff\xd8\xff\xe0") + " not really a jpeg");
    home.text("empty.jpg", "");
    // missing.jpg is never written; all three files must give neither a print nor a thumbnail.
    for (const char* name : {"broken.jpg", "empty.jpg", "missing.jpg"}) {
        EXPECT_FALSE(Finder::print(listed(home.path(name)))) << name;
        EXPECT_FALSE(PhotoThumbnail::make(home.path(name))) << name;
    }
}

TEST(PhotoCandidatesTest, DateFromExifElseModificationTime) {
    test::TempHome home;
    const auto modified = std::chrono::system_clock::from_time_t(1'600'000'000);
    // A well-formed camera date wins. A date in another format, or no date at all, falls back to
    // the listed modification time.
    const std::pair<std::optional<std::string>, std::optional<Finder::Date>> cases[] = {
        {"2023:07:14 18:02:11", Finder::cameraDate("2023:07:14 18:02:11")},
        {"2023-07-14 18:02:11", modified},
        {std::nullopt, modified},
    };
    for (const auto& [text, expected] : cases) {
        Exif exif = test::PhotoFixture::camera();
        exif.dateTimeOriginal = text;
        const auto path = home.path("dated.jpg");
        test::PhotoFixture::write(path, 500, 400, 2, exif);
        const auto print = Finder::print(listed(path, modified));
        ASSERT_TRUE(print);
        EXPECT_EQ(print->date, expected) << text.value_or("no date");
    }
}

TEST(PhotoCandidatesTest, StoredSizeKeptWhileThumbnailIsTurnedUpright) {
    test::TempHome home;
    Exif exif = test::PhotoFixture::camera();
    // Orientation 6 means the stored image is turned. The print keeps the stored 1200 by 800,
    // while the thumbnail must come out upright and taller than wide.
    exif.orientation = 6;
    const auto path = home.path("turned.jpg");
    test::PhotoFixture::write(path, 1200, 800, 3, exif);
    const auto print = Finder::print(listed(path));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->width, 1200);
    EXPECT_EQ(print->height, 800);
    for (const auto reduction : {PhotoThumbnail::Reduction::careful, PhotoThumbnail::Reduction::quick}) {
        const auto thumbnail = PhotoThumbnail::make(path, PhotoThumbnail::maximumSide, reduction);
        ASSERT_TRUE(thumbnail);
        // Upright, the longer side is the height, so it is the side that reaches maximumSide.
        EXPECT_EQ(thumbnail->height, PhotoThumbnail::maximumSide);
        EXPECT_LT(thumbnail->width, thumbnail->height);
    }
}

TEST(PhotoCandidatesTest, ThumbnailsAreSmallRgbAndNeverEnlarged) {
    using enum PhotoThumbnail::Reduction;
    // For example, 1999 by 1333 at 256 gives 256 by 171, since 1333 × 256 / 1999 is about 170.7.
    // Images smaller than the side keep their size.
    test::TempHome home;
    // Sides that no JPEG decoding scale (1/2, 1/4, 1/8) hits exactly, and one under them all.
    const std::tuple<const char*, int, int, int, PhotoThumbnail::Reduction, int, int> cases[] = {
        {"big.jpg", 2000, 1000, 512, careful, 512, 256},
        {"big.jpg", 2000, 1000, 512, quick, 512, 256},
        {"odd.jpg", 1999, 1333, 256, quick, 256, 171},
        {"tiny.jpg", 300, 200, 512, quick, 300, 200},
        {"small.png", 300, 200, 512, quick, 300, 200},
        {"mid.webp", 600, 600, 512, careful, 512, 512},
    };
    for (const auto& [name, w, h, side, reduction, tw, th] : cases) {
        const auto path = home.path(name);
        test::PhotoFixture::write(path, w, h, 4);
        const auto thumbnail = PhotoThumbnail::make(path, side, reduction);
        ASSERT_TRUE(thumbnail) << name;
        EXPECT_EQ(thumbnail->width, tw) << name;
        EXPECT_EQ(thumbnail->height, th) << name;
        // Three bytes per pixel with no padding.
        EXPECT_EQ(thumbnail->rgb.size(), std::size_t(tw) * std::size_t(th) * 3) << name;
    }
}


// Careful leaves its filter twice the side, as libvips does; frugal only the side, so that a
// 2 MP photo (1920 pixels, 3.75 times the side) is decoded at 1/2 and a 12 MP one at 1/4;
// quick decodes at the smallest scale that still covers the side.
TEST(PhotoCandidatesTest, TheDecodingScaleLeavesTheReductionItsSide) {
    using enum PhotoThumbnail::Reduction;
    // Careful decodes at the largest shrink that leaves at least twice the side, frugal at the
    // largest that leaves at least the side, and quick where the rounded-up side still reaches it,
    // with 8 as the largest shrink. For example, 2047 gives careful 1 (under 1024 × 2), frugal 2
    // (at least 1024 but under 2048) and quick 4 (2047 / 4 rounds up to 512).
    const std::tuple<int, int, int, int> cases[] = {
        // longer side, then the shrink careful, frugal and quick choose for 512 pixels
        {400, 1, 1, 1},    {1023, 1, 1, 2},   {1024, 1, 2, 2},   {1920, 1, 2, 2},  {2047, 1, 2, 4},
        {2048, 2, 4, 4},   {3000, 2, 4, 4},   {4000, 2, 4, 4},   {4095, 2, 4, 8},  {4096, 4, 8, 8},
        {6000, 4, 8, 8},   {8191, 4, 8, 8},   {8192, 8, 8, 8},   {20000, 8, 8, 8},
    };
    for (const auto& [longer, whole, frugally, quickly] : cases) {
        SCOPED_TRACE(longer);
        EXPECT_EQ(PhotoThumbnail::shrinkFor(longer, 512, careful), whole);
        EXPECT_EQ(PhotoThumbnail::shrinkFor(longer, 512, frugal), frugally);
        EXPECT_EQ(PhotoThumbnail::shrinkFor(longer, 512, quick), quickly);
    }
}

// A close call is judged again from careful thumbnails only where they differ from the frugal
// ones it was judged from: where both reductions are said to give one thumbnail, they give it
// byte for byte (a JPEG under twice the side, decoded whole by both); a JPEG of twice the side,
// decoded at 1/2 frugally, is told apart.
TEST(PhotoCandidatesTest, ReductionsSaidAlikeGiveOneThumbnail) {
    using enum PhotoThumbnail::Reduction;
    test::TempHome home;
    // The longer sides 1000, 1023 and 1023 stay under 1024 and decode whole under both reductions.
    // At 1024 and 1800, frugal halves the image and careful does not.
    const std::tuple<const char*, int, int, bool> cases[] = {
        {"export.jpg", 1000, 700, true}, {"last-whole.jpg", 1023, 682, true}, {"tall.jpg", 600, 1023, true},
        {"first-halved.jpg", 1024, 683, false}, {"camera.jpg", 1800, 1200, false},
    };
    for (const auto& [name, w, h, alike] : cases) {
        SCOPED_TRACE(name);
        const auto path = home.path(name);
        test::PhotoFixture::write(path, w, h, 6);
        // reducesAlike must predict from the longer side alone what the byte comparison below
        // finds.
        EXPECT_EQ(PhotoThumbnail::reducesAlike(std::max(w, h), PhotoThumbnail::maximumSide, frugal, careful), alike);
        const auto f = PhotoThumbnail::make(path, PhotoThumbnail::maximumSide, frugal);
        const auto c = PhotoThumbnail::make(path, PhotoThumbnail::maximumSide, careful);
        ASSERT_TRUE(f && c);
        EXPECT_EQ(f->rgb == c->rgb, alike);
    }
}

// The judging thumbnail of a JPEG is resampled outside the library; it must show what the
// library's own thumbnail shows, or detail would compare differently across photo sizes.
TEST(PhotoCandidatesTest, ACarefulJpegThumbnailShowsWhatTheLibrarysThumbnailShows) {
    // The library is started before any direct vips call.
    ImageLibraries::start();
    test::TempHome home;
    // Decoded at 1/1, 1/2 and 1/4 for 512 pixels; grey; turned and mirrored every way.
    const std::tuple<const char*, int, int, bool, int> cases[] = {
        {"whole.jpg", 1500, 1000, false, 1}, {"half.jpg", 2400, 1601, false, 1},
        {"quarter.jpg", 4200, 2800, false, 1}, {"grey.jpg", 2100, 1400, true, 1},
        {"mirrored.jpg", 1500, 1000, false, 2}, {"upside-down.jpg", 1500, 1000, false, 3},
        {"flipped.jpg", 1500, 1000, false, 4}, {"transposed.jpg", 1500, 1000, false, 5},
        {"turned.jpg", 2400, 1600, false, 6}, {"transversed.jpg", 1500, 1000, false, 7},
        {"turned-back.jpg", 1500, 1000, true, 8},
    };
    for (const auto& [name, w, h, grey, orientation] : cases) {
        SCOPED_TRACE(name);
        Exif exif = test::PhotoFixture::camera();
        exif.orientation = orientation;
        const auto path = home.path(name);
        test::PhotoFixture::write(path, w, h, 9, exif, test::PhotoFixture::Variant{.greyscale = grey});
        const auto ours = PhotoThumbnail::make(path);
        VipsImage* theirs = nullptr;
        // VIPS_SIZE_DOWN keeps libvips from enlarging, as our thumbnail never does.
        ASSERT_EQ(vips_thumbnail(path.c_str(), &theirs, PhotoThumbnail::maximumSide, "size", VIPS_SIZE_DOWN, nullptr), 0);
        VipsImage* rgb = nullptr;
        // Converted to sRGB so that greyscale thumbnails also have three bands, matching our RGB
        // bytes.
        ASSERT_EQ(vips_colourspace(theirs, &rgb, VIPS_INTERPRETATION_sRGB, nullptr), 0);
        std::size_t size = 0;
        auto* bytes = static_cast<std::uint8_t*>(vips_image_write_to_memory(rgb, &size));
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->width, rgb->Xsize);
        ASSERT_EQ(ours->height, rgb->Ysize);
        // Equal byte counts are required before averaging, or the loop would read past one buffer.
        ASSERT_EQ(ours->rgb.size(), size);
        double sum = 0;
        for (std::size_t i = 0; i < size; ++i) sum += std::abs(int(ours->rgb[i]) - int(bytes[i]));
        // A mean difference under half a level per byte; single bytes may differ more.
        EXPECT_LT(sum / double(size), 0.5);
        g_free(bytes);
        g_object_unref(rgb);
        g_object_unref(theirs);
    }
}

// The width and height are checked before the bytes, so a failure shows which one differs.
void expectSameThumbnail(const Thumbnail& ours, const std::optional<Thumbnail>& alone) {
    ASSERT_TRUE(alone);
    EXPECT_EQ(ours.width, alone->width);
    EXPECT_EQ(ours.height, alone->height);
    EXPECT_TRUE(ours.rgb == alone->rgb);
}

// A photo likely to be grouped is decoded once for its print and its rating: both thumbnails are
// those made apart, byte for byte, at every scale pair, grey and turned, reduced carefully or
// frugally; a file no JPEG has no larger one from the print's decoding, and a refused photo
// gives neither.
TEST(PhotoCandidatesTest, APairIsTheTwoThumbnailsMadeApart) {
    using enum PhotoThumbnail::Reduction;
    test::TempHome home;
    // Carefully decoded at 1/4 and 1/8, 1/2 and 1/8, 1/1 and 1/4, 1/1 and 1/2, and both at 1/8;
    // frugally both at 1/8, at 1/4 and 1/8, 1/2 and 1/4, 1/1 and 1/2.
    const std::tuple<const char*, int, int, bool, int> cases[] = {
        {"quarter.jpg", 4200, 2800, false, 1}, {"half.jpg", 2400, 1601, false, 6}, {"whole.jpg", 1500, 1000, true, 1},
        {"small.jpg", 1000, 700, false, 3},    {"huge.jpg", 8200, 600, false, 1},  {"other.png", 1500, 1000, false, 1},
    };
    for (const auto& [name, w, h, grey, orientation] : cases) {
        Exif exif = test::PhotoFixture::camera();
        exif.orientation = orientation;
        const auto path = home.path(name);
        test::PhotoFixture::write(path, w, h, 11, exif, test::PhotoFixture::Variant{.greyscale = grey});
        for (const auto larger : {careful, frugal}) {
            SCOPED_TRACE(std::string(name) + (larger == careful ? " careful" : " frugal"));
            // The quick thumbnail is made at 256 and the larger one at maximumSide, reduced as
            // larger says.
            const auto pair = PhotoThumbnail::makePair(path, 256, PhotoThumbnail::maximumSide, larger);
            ASSERT_TRUE(pair);
            expectSameThumbnail(pair->quick, PhotoThumbnail::make(path, 256, quick));
            const bool jpeg = std::string(name).ends_with(".jpg");
            // Only JPEGs get a larger thumbnail from the shared decoding; other.png gets the quick
            // one only.
            ASSERT_EQ(pair->larger.has_value(), jpeg);
            if (!jpeg) continue;
            expectSameThumbnail(*pair->larger, PhotoThumbnail::make(path, PhotoThumbnail::maximumSide, larger));
            // A filter that refuses every photo's properties must make the pair fail as a whole.
            EXPECT_FALSE(PhotoThumbnail::makePair(path, 256, PhotoThumbnail::maximumSide, larger,
                                                  [](const PhotoProperties&) { return false; }));
        }
    }
}

} // namespace
} // namespace tidra
