/*
 * Checks how ProjectRoot::resolve judges a scan root against a home folder. A real folder or a
 * missing path comes back as given. A link into the home comes back followed to its real path,
 * whether it is absolute, relative, chained or written with a trailing slash. A link to another
 * TempHome is outsideHome, and a dangling link or a link to a file reaches nowhere. The second
 * test holds the same judgement when the home itself is named through a link.
 */
#include "projects/ProjectRoot.h"

#include "support/GitFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Reach = ProjectRoot::Reach;

// A home whose code lives in Documents/code, with links to it, to a folder on another disk, and to nothing.
struct LinkedHome {
    test::TempHome home, elsewhere;
    LinkedHome() {
        home.dir("Documents/code");
        home.file("notes.txt", 1);
        elsewhere.dir("code");
        home.symlink("code", home.path("Documents/code"));
        home.symlink("relative", "Documents/code");
        home.symlink("chain", home.path("code"));
        home.symlink("data", elsewhere.path("code"));
        home.symlink("gone", home.path("missing"));
        home.symlink("file", home.path("notes.txt"));
    }
};

TEST(ProjectRootTest, ResolvesLinksIntoTheHomeOnly) {
    LinkedHome f;
    // Followed and outside results are real paths, so they are compared against the resolved home,
    // while asGiven results keep the path exactly as passed.
    const auto real = test::realPath(f.home.root());
    const auto outside = test::realPath(f.elsewhere.root()) + "/code";
    struct Case {
        std::string root;
        ProjectRoot::Resolved expected;
    };
    const std::vector<Case> cases = {
        {f.home.path("Documents/code"), {Reach::asGiven, f.home.path("Documents/code")}},
        {f.home.path("missing"), {Reach::asGiven, f.home.path("missing")}},
        {f.home.path("code"), {Reach::followed, real + "/Documents/code"}},
        {f.home.path("code") + "/", {Reach::followed, real + "/Documents/code"}},
        {f.home.path("relative"), {Reach::followed, real + "/Documents/code"}},
        {f.home.path("chain"), {Reach::followed, real + "/Documents/code"}},
        {f.home.path("data"), {Reach::outsideHome, outside}},
        {f.home.path("gone"), {Reach::nowhere, {}}},
        {f.home.path("file"), {Reach::nowhere, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectRoot::resolve(c.root, f.home.root()), c.expected) << c.root;
}

TEST(ProjectRootTest, AHomeReachedThroughALinkStillHoldsItsLinks) {
    LinkedHome f;
    test::TempHome links;
    // The home is passed by its link path, so resolve must follow it before telling which targets
    // lie inside it.
    const auto home = links.symlink("home", f.home.root());
    EXPECT_EQ(ProjectRoot::resolve(home + "/code", home).reach, Reach::followed);
    EXPECT_EQ(ProjectRoot::resolve(home + "/data", home).reach, Reach::outsideHome);
}

} // namespace
} // namespace tidra
