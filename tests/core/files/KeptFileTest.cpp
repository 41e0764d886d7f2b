/*
 * Checks the two ways KeptFile decides that a kept file still justifies removing something:
 * holdsCopy compares a keeper with its copy on disk, and isUnchanged compares a photo recorded
 * earlier with the file now at its path. Each case runs in a fresh TempHome. The files are written
 * first, then one change is applied, then the verdict is compared with the expected one. The
 * case's description goes into any failure message. The helper found records a photo before the
 * change, so that isUnchanged sees only what happened afterwards.
 */
#include "files/KeptFile.h"

#include "platform/FileDetails.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

namespace tidra {
namespace {

// The photo as a search would have recorded it now.
SimilarPhoto found(const std::string& path) {
    // The file was written just before this call, so its details are taken without checking that
    // they could be read.
    const auto details = sys::FileDetails::of(path).value();
    SimilarPhoto photo;
    photo.path = path;
    // The identity comes from device and inode, so a different file renamed onto the same path
    // gets a different identity.
    photo.identity = CloneID::ownIdentity(details.device, details.inode);
    // The nanosecond time is cast to the system clock's own duration, so the recorded time matches
    // what a search on this platform would hold.
    photo.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::nanoseconds(details.modifiedNanoseconds)));
    return photo;
}

// The copy may go only while the kept file holds its exact data, whichever of the two changed.
TEST(KeptFileTest, AKeeperHoldsACopyOnlyAsAnotherFileWithTheSameLengthAndContent) {
    // Past the first read, so that a difference in the last byte takes a second one.
    const std::string content(300'000, 'k');
    // Same length as content but different in the last byte, at index 299'999, which lies past the
    // first read.
    std::string lastByte = content;
    lastByte.back() = 'z';
    // change runs after both files hold content; holds is the verdict expected afterwards.
    struct Case {
        const char* what;
        std::function<void(test::TempHome&)> change;
        bool holds;
    };
    const Case cases[] = {
        {"untouched", [](test::TempHome&) {}, true},
        {"keeper written again with the same content", [&](test::TempHome& h) { h.text("keep", content); }, true},
        {"keeper rewritten, same length", [&](test::TempHome& h) { h.text("keep", std::string(content.size(), 'z')); }, false},
        {"keeper changed in its last byte", [&](test::TempHome& h) { h.text("keep", lastByte); }, false},
        {"copy changed in its last byte", [&](test::TempHome& h) { h.text("copy", lastByte); }, false},
        {"both rewritten alike",
         [&](test::TempHome& h) {
             // Both files change together, so they still equal each other with 300'000 bytes each;
             // the verdict holds even though neither matches the original content.
             h.text("keep", lastByte);
             h.text("copy", lastByte);
         },
         true},
        {"keeper grown", [&](test::TempHome& h) { h.text("keep", content + "!"); }, false},
        {"keeper deleted", [](test::TempHome& h) { std::remove(h.path("keep").c_str()); }, false},
        {"copy deleted", [](test::TempHome& h) { std::remove(h.path("copy").c_str()); }, false},
        {"keeper a link to an equal file",
         [&](test::TempHome& h) {
             // The link's target has the same bytes, yet a keeper that is a symbolic link is
             // expected not to hold the copy.
             h.text("elsewhere", content);
             std::remove(h.path("keep").c_str());
             h.symlink("keep", h.path("elsewhere"));
         },
         false},
        {"keeper another name of the copy",
         [](test::TempHome& h) {
             // Keeper and copy become two names of one file, which is expected to fail even though
             // length and bytes match.
             std::remove(h.path("keep").c_str());
             h.hardlink("keep", "copy");
         },
         false},
        {"keeper a FIFO",
         [](test::TempHome& h) {
             // A FIFO at the keeper's path is expected not to hold the copy, although the name
             // still exists.
             std::remove(h.path("keep").c_str());
             ::mkfifo(h.path("keep").c_str(), 0600);
         },
         false},
    };
    // A new TempHome per case, so that no change carries over into the next case.
    for (const auto& c : cases) {
        test::TempHome home;
        home.text("keep", content);
        home.text("copy", content);
        c.change(home);
        // The expected length is the original 300'000; the grown keeper has 300'001 bytes and
        // fails on length alone.
        EXPECT_EQ(KeptFile::holdsCopy(home.path("keep"), home.path("copy"), std::int64_t(content.size())), c.holds)
            << c.what;
    }
}

// The photo is recorded before each change, so only a change made after the search may break it.
TEST(KeptFileTest, AKeptPhotoStandsOnlyAsTheSameFileWithTheSameModificationTime) {
    using namespace std::chrono_literals;
    // Two days back, so that the time set on the file differs from the moment it was written, and
    // a one-second touch lands on a different time.
    const auto then = std::chrono::system_clock::now() - 48h;
    struct Case {
        const char* what;
        std::function<void(test::TempHome&)> change;
        bool stands;
    };
    const Case cases[] = {
        {"untouched", [](test::TempHome&) {}, true},
        {"touched", [&](test::TempHome& h) { h.setModified("best.jpg", then + 1s); }, false},
        {"replaced by an equal file with the same time",
         [&](test::TempHome& h) {
             // The new file has the same bytes and time as best.jpg. Renaming it over best.jpg
             // leaves a different inode at the same path, so the recorded identity no longer
             // matches.
             h.text("new.jpg", "jpeg");
             h.setModified("new.jpg", then);
             std::rename(h.path("new.jpg").c_str(), h.path("best.jpg").c_str());
         },
         false},
        {"deleted", [](test::TempHome& h) { std::remove(h.path("best.jpg").c_str()); }, false},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.text("best.jpg", "jpeg");
        home.setModified("best.jpg", then);
        // Recorded before the change is applied.
        const SimilarPhoto photo = found(home.path("best.jpg"));
        c.change(home);
        EXPECT_EQ(KeptFile::isUnchanged(photo), c.stands) << c.what;
    }
}

} // namespace
} // namespace tidra
