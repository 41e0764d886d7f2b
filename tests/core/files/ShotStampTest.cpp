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
    Exif noMake = taken("2024:06:01 10:00:00");
    noMake.make.reset();
    const struct {
        const char* name;
        Exif exif;
        bool stamped;
    } cases[] = {
        {"shot.jpg", taken("2024:06:01 10:00:00"), true},
        {"next.jpg", taken("2024:06:01 10:00:01"), true},
        {"undated.jpg", test::PhotoFixture::camera(), false},
        {"nomake.jpg", noMake, false},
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
