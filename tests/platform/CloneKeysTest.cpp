/*
 * Tests CloneKeys on real volumes mounted inside a private mount namespace: btrfs and xfs images,
 * which can share extents, and a tmpfs, which cannot. probe fills a fresh volume with a plain
 * file, an original and its clone, an empty file and a symlink, then asks volumeCanShare by
 * directory descriptor and by path and sharedExtent by directory descriptor and name. Each test is
 * skipped when this machine cannot make the namespace or mount the volume.
 */
#include "platform/CloneKeys.h"

#include "support/MountNamespace.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace tidra::sys {
namespace {

// Only whether a key exists goes into the answer, so the expected string does not depend on the
// key values.
std::string describe(std::optional<std::uint64_t> key) { return key ? "shared" : "-"; }

// On a fresh volume of `type` mounted on "mnt": what the probe tells of a plain file, its
// clone, an empty file and a link to the clone, and whether the clone's key is the original's.
std::string probe(test::TempHome& home, const std::string& type) {
    // A non-empty message from mountImage is passed back with a marker that makes the caller skip
    // the test.
    const auto folder = home.path("mnt");
    if (auto failed = test::mountImage(type, home.path(type + ".img"), folder); !failed.empty())
        return "<no image> " + failed;
    home.file("mnt/plain", 100000);
    home.file("mnt/original", 100000);
    home.clone("mnt/clone", "mnt/original");
    home.file("mnt/empty", 0);
    home.symlink("mnt/link", "clone");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Both forms of the question must agree that the volume can share.
    const bool canShare = CloneKeys::volumeCanShare(dir) && CloneKeys::volumeCanShare(home.path("mnt/plain").c_str());
    std::string answer = canShare ? "can share" : "cannot share";
    for (const char* name : {"plain", "original", "clone", "empty", "link", "missing"})
        answer += std::string(" ") + name + "=" + describe(CloneKeys::sharedExtent(dir, name));
    const auto original = CloneKeys::sharedExtent(dir, "original");
    // The clone shares the original's extents, so the two keys are expected to be equal.
    answer += original == CloneKeys::sharedExtent(dir, "clone") ? " same key" : " different keys";
    ::close(dir);
    return answer;
}

TEST(CloneKeysTest, SharedExtentsOnBtrfsAndXfs) {
    for (const std::string type : {"btrfs", "xfs"}) {
        SCOPED_TRACE(type);
        test::TempHome home;
        home.dir("mnt");
        // The work runs in a private mount namespace, and no answer means no namespace could be
        // made.
        const auto answer = test::runInMountNamespace([&] { return probe(home, type); });
        if (!answer) GTEST_SKIP() << "no mount namespace here: cannot mount a " << type << " image";
        if (answer->starts_with("<no image>")) GTEST_SKIP() << "cannot mount a " << type << " image: " << *answer;
        EXPECT_EQ(*answer, "can share plain=- original=shared clone=shared empty=- link=- missing=- same key");
    }
}

TEST(CloneKeysTest, OtherFileSystemsCannotShare) {
    test::TempHome home;
    const auto folder = home.dir("mnt");
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(folder)) return std::string("<no tmpfs>");
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Either form answering yes would fail the test, so both must refuse on a tmpfs.
        const bool canShare = CloneKeys::volumeCanShare(dir) || CloneKeys::volumeCanShare(folder.c_str());
        ::close(dir);
        return std::string(canShare ? "can share" : "cannot share");
    });
    if (!answer || *answer == "<no tmpfs>") GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(*answer, "cannot share");
    // An invalid descriptor and a missing path both answer no.
    EXPECT_FALSE(CloneKeys::volumeCanShare(-1));
    EXPECT_FALSE(CloneKeys::volumeCanShare((folder + "/missing").c_str()));
}

} // namespace
} // namespace tidra::sys
