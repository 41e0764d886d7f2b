#include "core/files/PhotoFixture.h"
#include "files/ShotStamp.h"
#include "files/SimilarPhotoFinder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <fstream>

namespace tidra {
namespace {

using test::PhotoFixture::Exif;

Exif taken(const char* when) {
    auto exif = test::PhotoFixture::camera();
    exif.dateTimeOriginal = when;
    return exif;
}

// A photo tells its shot only with its camera and capture time; copies saved from it tell the
// same shot, and another capture time is another shot.
TEST(ShotStampTest, AShotIsTheCameraAndTheCaptureTime) {
    test::TempHome home;
    Exif noMake = taken("2024:06:01 10:00:00"), noModel = noMake;
    noMake.make.reset();
    noModel.model.reset();
    const struct {
        const char* name;
        Exif exif;
        bool stamped;
    } cases[] = {
        {"shot.jpg", taken("2024:06:01 10:00:00"), true},
        {"next.jpg", taken("2024:06:01 10:00:01"), true},
        {"undated.jpg", test::PhotoFixture::camera(), false},
        {"nomake.jpg", noMake, false},
        {"nomodel.jpg", noModel, false},
        {"bare.jpg", Exif{}, false},
    };
    for (const auto& c : cases) {
        test::PhotoFixture::write(home.path(c.name), 480, 360, 3, c.exif);
        EXPECT_EQ(ShotStamp::of(home.path(c.name)).has_value(), c.stamped) << c.name;
        // Read from the JPEG's header alone, the same stamp.
        EXPECT_EQ(ShotStamp::ofJpegHeader(home.path(c.name)), ShotStamp::of(home.path(c.name))) << c.name;
    }
    test::PhotoFixture::write(home.path("shot.png"), 480, 360, 3, taken("2024:06:01 10:00:00"));
    EXPECT_FALSE(ShotStamp::ofJpegHeader(home.path("shot.png"))) << "no JPEG";
    test::PhotoFixture::resave(home.path("shot.jpg"), home.path("copy.jpg"), 0.5);
    EXPECT_EQ(ShotStamp::of(home.path("copy.jpg")), ShotStamp::of(home.path("shot.jpg")));
    EXPECT_NE(ShotStamp::of(home.path("next.jpg")), ShotStamp::of(home.path("shot.jpg")));
    EXPECT_EQ(ShotStamp::takenAt(*ShotStamp::of(home.path("shot.jpg"))),
              SimilarPhotoFinder::cameraDate("2024:06:01 10:00:00"));
    EXPECT_FALSE(ShotStamp::takenAt("Keeper\nBench 2\n2024:06:01.")) << "a capture time cut short";
}

// Files of one shot tell which was made first only when written more than a minute apart:
// copying a folder writes its files moments apart, in no order of their own. Files of other
// shots, or without a stamp, tell nothing of each other.
TEST(ShotStampTest, FilesOfOneShotWrittenMoreThanAMinuteApartWereMadeOneAfterTheOther) {
    using namespace std::chrono_literals;
    using ShotStamp::Made;
    const auto at = *SimilarPhotoFinder::cameraDate("2024:06:01 10:00:00");
    const std::string shot = "Fixture\nCamera 1\n2024:06:01 10:00:00.", burst = shot + "5";
    const struct {
        std::optional<std::string> stamp;
        std::chrono::seconds after;
        std::optional<std::string> laterStamp;
        Made made;
    } cases[] = {
        {shot, 0s, shot, Made::unknown},
        {shot, 59s, shot, Made::unknown},
        {shot, 60s, shot, Made::unknown},
        {shot, 61s, shot, Made::earlier},
        {shot, 4min, shot, Made::earlier},
        {shot, 24h, shot, Made::earlier},
        {shot, 4min, burst, Made::unknown},
        {shot, 4min, std::nullopt, Made::unknown},
        {std::nullopt, 4min, shot, Made::unknown},
        {std::nullopt, 4min, std::nullopt, Made::unknown},
    };
    const auto reversed = [](Made m) { return m == Made::earlier ? Made::later : m; };
    for (const auto& c : cases) {
        const ShotStamp::Written first{c.stamp, at}, second{c.laterStamp, at + c.after};
        EXPECT_EQ(ShotStamp::whenMade(first, second), c.made) << c.after.count() << " s";
        EXPECT_EQ(ShotStamp::whenMade(second, first), reversed(c.made)) << c.after.count() << " s";
    }
}

TEST(ShotStampTest, NothingIsReadOfAFileThatIsNoPicture) {
    test::TempHome home;
    std::ofstream(home.path("text.jpg")) << "not a picture";
    for (const char* name : {"text.jpg", "missing.jpg"}) {
        EXPECT_FALSE(ShotStamp::of(home.path(name))) << name;
        EXPECT_FALSE(ShotStamp::ofJpegHeader(home.path(name))) << name;
    }
}

} // namespace
} // namespace tidra
