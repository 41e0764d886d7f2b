/*
 * Tests ProjectFinder against real folder trees that are built in a temporary home. Each test
 * builds a tree with the Tree fixture, runs find or defaultRoots, and compares the result as short
 * relative strings. Together the tests cover which folders become projects or artifacts and
 * whether the walk enters them, how last-change times are gathered, how duplicate, nested, linked
 * or missing roots are handled, cancellation, unreadable folders, and which default roots are
 * offered. Some tests run the search as another user or inside a private mount namespace.
 */
#include "projects/ProjectFinder.h"

#include "support/GitFixture.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tidra {
namespace {

using test::TempHome;
using std::chrono::system_clock;

// A fixture tree searched from its real path, with results shown relative to it.
struct Tree {
    TempHome home;
    // Comparison uses the canonical path, because the expected results are real paths; if the home
    // root sat behind a symlink, the prefix test in relative would fail.
    const std::string base = test::realPath(home.root());

    std::string relative(const std::string& path) const {
        if (path == base) return ".";
        // Appending "/" before the prefix test keeps a sibling such as base + "2" from being taken
        // as inside. A base of "/t/h" turns "/t/h/root/a" into "root/a". A path outside the base
        // keeps a visible tag, so the comparison fails plainly.
        return path.rfind(base + "/", 0) == 0 ? path.substr(base.size() + 1) : "<outside> " + path;
    }

    std::vector<std::string> projects(const ProjectFinder::Result& result) const {
        std::vector<std::string> out;
        for (const auto& project : result.projects)
            out.push_back(relative(project.path) + (project.isRepository ? " (git)" : ""));
        return out;
    }

    // "path: label @ project" per artifact, in result order.
    std::vector<std::string> artifacts(const ProjectFinder::Result& result) const {
        std::vector<std::string> out;
        for (const auto& artifact : result.artifacts)
            out.push_back(relative(artifact.path) + ": " + artifact.kind.label + " @ " + relative(artifact.project));
        return out;
    }

    // A small file last modified `when`.
    void fileOf(const std::string& relativePath, system_clock::time_point when) {
        home.file(relativePath, 3);
        // The time is set after the file is written, because writing would otherwise leave the
        // time at the present.
        home.setModified(relativePath, when);
    }

    ProjectFinder::Result find(const std::vector<std::string>& relatives) const {
        std::vector<std::string> roots;
        // Roots go through home.path rather than base, so find sees the paths as given and must
        // resolve them itself.
        for (const auto& relativePath : relatives) roots.push_back(home.path(relativePath));
        return ProjectFinder::find(roots);
    }
};

using Names = std::vector<std::string>;

// A point that many seconds after the clock's epoch, which keeps expected times small and
// readable.
system_clock::time_point at(int seconds) { return system_clock::time_point(std::chrono::seconds(seconds)); }

TEST(ProjectFinderTest, ProjectsAndTheArtifactsTheyOwn) {
    Tree tree;
    tree.home.file("root/site/package.json");
    tree.home.file("root/site/node_modules/lib/index.js");
    tree.home.dir("root/site/node_modules/lib/.git");  // would be a project if entered
    tree.home.dir("root/a/b/c/.git/modules/x/.git");   // neither is ".git" entered
    tree.home.file("root/a/b/c/Cargo.toml");
    tree.home.dir("root/a/b/c/target/debug");
    tree.home.file("root/a/b/package.json");
    tree.home.dir("root/a/b/.next");
    tree.home.dir("root/.hidden");
    tree.home.text("root/linked/.git", "gitdir: elsewhere\n");
    tree.home.dir("root/linked/deep/plain");

    const auto result = tree.find({"root"});
    auto projects = tree.projects(result);
    std::sort(projects.begin(), projects.end());
    // Every child folder of the unmarked root is a project. Below that, only a .git folder starts
    // a nested one: root/a/b holds package.json and is not one. root/linked has .git as a file, so
    // it is listed without "(git)".
    EXPECT_EQ(projects, (Names{"root/.hidden", "root/a", "root/a/b/c (git)", "root/linked", "root/site"}));
    // Each artifact goes to its nearest enclosing project: .next under root/a/b belongs to root/a.
    // The expected order here is by path.
    EXPECT_EQ(tree.artifacts(result), (Names{
                                          "root/a/b/.next: Next.js build output @ root/a",
                                          "root/a/b/c/target: Rust build output @ root/a/b/c",
                                          "root/site/node_modules: Node packages @ root/site",
                                      }));
}

TEST(ProjectFinderTest, ProjectNameIsTheLastComponent) {
    // The name is the text after the last slash, or the whole path when it has none.
    EXPECT_EQ((FoundProject{"/a/b/nested", false, std::nullopt}.name()), "nested");
    EXPECT_EQ((FoundProject{"nested", false, std::nullopt}.name()), "nested");
}

TEST(ProjectFinderTest, DiscoveryFollowsTheWalkAndNestsProjectsInAMarkedRoot) {
    Tree tree;
    tree.home.file("app/package.json");
    tree.home.dir("app/web/.git");
    tree.home.dir("app/web/inner/.git");
    tree.home.dir("app/docs");
    tree.home.dir("app/node_modules");
    tree.home.dir("plain/child");

    const auto result = tree.find({"app", "plain"});
    const auto projects = tree.projects(result);
    // The five are app, app/web, app/web/inner, app/docs and plain/child. Only the first, the last
    // and web before inner are fixed, because sibling order is not asserted.
    ASSERT_EQ(projects.size(), 5u);
    EXPECT_EQ(projects[0], "app");
    // Pre-order: each project comes before those nested in it.
    const auto at = [&](const std::string& name) { return std::find(projects.begin(), projects.end(), name); };
    EXPECT_LT(at("app/web (git)"), at("app/web/inner (git)"));
    // app/docs carries no marker, yet it is listed because it sits directly in the marked root
    // app.
    EXPECT_NE(at("app/docs"), projects.end());
    EXPECT_EQ(projects[4], "plain/child");  // "plain" holds no marker, so it is no project itself
    EXPECT_EQ(tree.artifacts(result), Names{"app/node_modules: Node packages @ app"});
}

TEST(ProjectFinderTest, MarkersDecideTheKindAndWhetherAFolderIsEntered) {
    struct Case {
        std::string folder;
        Names markers;
        std::string label;  // empty: not an artifact
        bool entered;
    };
    // The same folder name takes a different kind depending on the markers beside it. Cargo.toml
    // outranks pom.xml for target. A folder with no kind can still be skipped, as node_modules
    // without package.json is. Name matching is case-sensitive, so Node_Modules is entered.
    const std::vector<Case> cases{
        {"build", {"build.gradle", "pubspec.yaml"}, "Flutter build output", false},
        {"build", {"settings.gradle.kts"}, "Gradle build output", false},
        {"build", {"gradlew"}, "", true},
        {".gradle", {"gradlew"}, "Gradle project cache", false},
        {"target", {"pom.xml", "Cargo.toml"}, "Rust build output", false},
        {"target", {"pom.xml"}, "Maven build output", false},
        {".cxx", {"settings.gradle"}, "", true},
        {".cxx", {"build.gradle.kts"}, "Android native build files", false},
        {".venv", {}, "", true},
        {"venv", {"uv.lock"}, "Python environment", false},
        {"node_modules", {}, "", false},
        {"Node_Modules", {"package.json"}, "", true},
        {".turbo", {"turbo.json/"}, "Turborepo cache", false},  // a marker of any kind counts
    };
    for (const auto& c : cases) {
        Tree tree;
        for (const auto& marker : c.markers)
            marker.back() == '/' ? (void)tree.home.dir("root/p/" + marker) : (void)tree.home.file("root/p/" + marker);
        // The probe repository is found only if the walk entered the folder, so it shows whether
        // the folder was entered.
        tree.home.dir("root/p/" + c.folder + "/probe/.git");
        const auto result = tree.find({"root"});
        const auto artifacts = tree.artifacts(result);
        const Names expected =
            c.label.empty() ? Names{} : Names{"root/p/" + c.folder + ": " + c.label + " @ root/p"};
        // Folder names repeat across cases, so the marker count helps tell which case failed.
        EXPECT_EQ(artifacts, expected) << c.folder << " " << c.markers.size();
        const auto projects = tree.projects(result);
        const bool entered = std::find(projects.begin(), projects.end(), "root/p/" + c.folder + "/probe (git)") !=
                             projects.end();
        EXPECT_EQ(entered, c.entered) << c.folder << " " << c.markers.size();
    }
}

TEST(ProjectFinderTest, LastChangeCountsOnlyTheProjectsOwnPlainFiles) {
    Tree tree;
    const auto file = [&](const std::string& path, int seconds) { tree.fileOf(path, at(seconds)); };
    file("root/p/package.json", 1000);
    file("root/p/src/main.js", 2000);
    file("root/p/.DS_Store", 9000);
    file("root/p/node_modules/x.js", 9000);
    file("root/p/.git/index", 9000);
    file("root/p/nested/.git/HEAD", 9000);
    file("root/p/nested/lib.c", 5000);
    tree.home.symlink("root/p/link", "src/main.js");
    file("root/empty/.DS_Store", 9000);
    file("root/loose.txt", 9000);  // the root is not a project: no one owns it

    const auto result = ProjectFinder::find({tree.home.path("root")});
    // The three projects are root/empty, root/p and root/p/nested.
    EXPECT_EQ(result.projects.size(), 3u);
    const auto lastChange = [&](const std::string& relative) -> std::optional<system_clock::time_point> {
        for (const auto& project : result.projects)
            if (tree.relative(project.path) == relative) return project.lastChange;
        ADD_FAILURE() << "no project " << relative;
        return std::nullopt;
    };
    // A project holding only .DS_Store gets no time at all, not 9000.
    EXPECT_EQ(lastChange("root/empty"), std::nullopt);
    // The 2000 comes from src/main.js. The symlink was made now, far later than any at() value, so
    // counting it would show up here.
    EXPECT_EQ(lastChange("root/p"), at(2000));
    // The nested project's plain file counts only for itself, and its .git/HEAD at 9000 is left
    // out.
    EXPECT_EQ(lastChange("root/p/nested"), at(5000));
}

// A file with several names counts in every project that holds one of them, whichever name the
// walk meets first, also when that name lies where nothing is counted.
TEST(ProjectFinderTest, LastChangeCountsEveryNameOfAHardLinkedFile) {
    Tree tree;
    const auto file = [&](const std::string& path, int seconds) { tree.fileOf(path, at(seconds)); };
    // link takes (existing name, new name) and passes them to hardlink in the reverse order.
    const auto link = [&](const std::string& from, const std::string& to) { tree.home.hardlink(to, from); };
    file("root/a/own.js", 1000);
    file("root/a/shared.js", 7000);
    link("root/a/shared.js", "root/b/lib/shared.js");
    // This name lies under .git, where nothing counts, yet root/a still gets 7000 from it. root/c
    // gets no 7000 from it.
    link("root/a/shared.js", "root/c/.git/objects/shared");
    file("root/b/own.js", 2000);
    file("root/a/node_modules/pkg/index.js", 5000);
    // vendor is not an artifact folder, so root/c counts this file at 5000. Its other name lies in
    // node_modules and does not count for root/a.
    link("root/a/node_modules/pkg/index.js", "root/c/vendor/index.js");
    file("root/c/own.js", 3000);
    file("root/d/loose.txt", 500);
    link("root/d/loose.txt", "root/d/again.txt");
    // More linked files than are remembered before one is met again, with three names each.
    for (int i = 0; i < 9000; ++i) {
        const std::string name = "/many/f" + std::to_string(i);
        // Only the last file gets 8000, so e, f and g each reach 8000 only if that file counts in
        // all three projects.
        file("root/e" + name, i == 8999 ? 8000 : 600);
        link("root/e" + name, "root/f" + name);
        link("root/e" + name, "root/g" + name);
    }

    const auto result = ProjectFinder::find({tree.home.path("root")});
    std::map<std::string, std::optional<system_clock::time_point>> lastChanges;
    for (const auto& project : result.projects) lastChanges[tree.relative(project.path)] = project.lastChange;
    using Changes = decltype(lastChanges);
    EXPECT_EQ(lastChanges, (Changes{{"root/a", at(7000)}, {"root/b", at(7000)}, {"root/c", at(5000)},
                                    {"root/d", at(500)}, {"root/e", at(8000)}, {"root/f", at(8000)},
                                    {"root/g", at(8000)}}));
}

TEST(ProjectFinderTest, NestedRootsListEverythingOnceWithTheLaterArtifactRecord) {
    Tree tree;
    tree.home.dir("root/group/app/.git");
    tree.home.file("root/group/app/package.json");
    tree.home.dir("root/group/app/node_modules");
    tree.home.file("root/group/svc/package.json");
    tree.home.dir("root/group/svc/node_modules");

    // "root/" names the same folder as "root", and root/group lies inside it; each project and
    // artifact must still appear exactly once.
    const auto result = tree.find({"root", "root/group", "root/"});
    EXPECT_EQ(tree.projects(result), (Names{"root/group", "root/group/app (git)", "root/group/svc"}));
    EXPECT_EQ(tree.artifacts(result), (Names{"root/group/app/node_modules: Node packages @ root/group/app",
                                             "root/group/svc/node_modules: Node packages @ root/group/svc"}));
}

TEST(ProjectFinderTest, RootsAreCanonicalAndALinkedRootYieldsNothing) {
    Tree tree;
    tree.home.file("real/p/package.json");
    tree.home.dir("real/p/node_modules");
    tree.home.symlink("link", "real");
    tree.home.symlink("via", ".");

    // A root that is itself a symlink is not walked, with or without a trailing slash.
    EXPECT_TRUE(tree.find({"link"}).projects.empty());
    EXPECT_TRUE(tree.find({"link/"}).projects.empty());
    // A missing root and a root that is a file both add nothing.
    EXPECT_TRUE(tree.find({"missing", "real/p/package.json"}).projects.empty());

    // Through a linked parent folder, paths come out as the real folder's, and once.
    const auto result = tree.find({"via/real", "real"});
    EXPECT_EQ(tree.projects(result), Names{"real/p"});
    EXPECT_EQ(tree.artifacts(result), Names{"real/p/node_modules: Node packages @ real/p"});

    int visits = 0;
    // The comma expression counts the call and returns false, so the walk is never cancelled.
    ProjectFinder::find({tree.home.path("real"), tree.home.path("via/real/")}, [&] { return ++visits, false; });
    EXPECT_EQ(visits, 2) << "a root given twice is walked once";
}

TEST(ProjectFinderTest, CancellationReturnsWhatWasFoundSoFar) {
    Tree tree;
    tree.home.file("one/p/Cargo.toml");
    tree.home.dir("one/p/target");
    tree.home.file("one/p/package.json");
    tree.home.dir("one/p/node_modules");
    tree.home.dir("one/q/src");
    tree.home.dir("two/r");

    int calls = 0;
    const auto result = ProjectFinder::find({tree.home.path("one"), tree.home.path("two")},
                                            [&] { return ++calls > 2; });
    EXPECT_EQ(calls, 3) << "the remaining roots are skipped";
    ASSERT_EQ(result.projects.size(), 1u);
    const bool pFirst = tree.relative(result.projects[0].path) == "one/p";
    // Whether p or q is met first is not fixed. p brings its two artifacts, while q has none.
    EXPECT_EQ(tree.artifacts(result).size(), pFirst ? 2u : 0u);
    EXPECT_TRUE(std::is_sorted(result.artifacts.begin(), result.artifacts.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
}

TEST(ProjectFinderTest, UnreadableFoldersAreSkippedSilently) {
    Tree tree;
    tree.home.dir("root/open/.git");
    tree.home.dir("root/shut/inner/.git");
    // Mode 0 stops only a process without override rights, so the search runs as another user. Run
    // as root, it would still see inner.
    tree.home.chmod("root/shut", 0);
    const auto base = tree.base;
    const auto answer = test::runAsNobody([&] {
        std::string out;
        for (const auto& project : ProjectFinder::find({base + "/root"}).projects) out += project.path + ";";
        return out;
    });
    // "shut" cannot be opened, so it is neither visited nor a project, and nothing below it is seen.
    EXPECT_EQ(answer, base + "/root/open;");
}

TEST(ProjectFinderTest, DefaultRootsOfferUsualFoldersThenMarkedFoldersOnce) {
    Tree tree;
    for (const auto* name : {"workspace", "Code", "src"}) tree.home.dir(name);
    tree.home.file("dev");                          // a file, not a folder
    tree.home.symlink("Projects", "workspace");     // a link to a folder is not offered
    tree.home.dir("src/.git");                      // usual and marked: offered once, in the first place
    tree.home.file("zeta/go.mod");
    tree.home.file("Alpha/Cargo.toml");
    tree.home.symlink("beta/package.json", "../zeta/go.mod");  // the marker test follows links
    tree.home.dir("Documents/.git");
    tree.home.dir(".config/.git");
    tree.home.dir("notes");
    tree.home.symlink("linked", "zeta");

    const auto roots = ProjectFinder::defaultRoots(tree.home.root());
    Names relative;
    for (const auto& root : roots) relative.push_back(tree.relative(root));
    // Usual folders come first, then folders that hold a marker, and in each group the expected
    // order is alphabetical with capitals first. Documents is passed over though marked. .config
    // is hidden, and linked, Projects and the file dev are not folders reached directly.
    EXPECT_EQ(relative, (Names{"Code", "src", "workspace", "Alpha", "beta", "zeta"}));

    // A missing home yields an empty list.
    EXPECT_TRUE(ProjectFinder::defaultRoots(tree.home.path("missing")).empty());
}

TEST(ProjectFinderTest, DefaultRootsPassOverThePersonsFoldersWhereverTheDesktopNamesThem) {
    Tree tree;
    // The file renames the documents and pictures folders; the expectation excludes those names as
    // well as Documents and Videos under their usual names.
    tree.home.text(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    for (const auto* folder : {"Dokumente/.git", "Bilder/.git", "Documents/.git", "Videos/.git", "Code/.git"})
        tree.home.dir(folder);
    Names relative;
    for (const auto& root : ProjectFinder::defaultRoots(tree.home.root())) relative.push_back(tree.relative(root));
    EXPECT_EQ(relative, (Names{"Code"}));
}

TEST(ProjectFinderTest, DefaultRootsKeepOneFolderReachedUnderTwoNames) {
    Tree tree;
    tree.home.dir("Code/app/.git");
    tree.home.dir("code");
    tree.home.symlink("home-link", ".");
    const auto linkedHome = tree.home.path("home-link");
    const auto base = tree.base;
    const auto answer = test::runInMountNamespace([&] {
        // Like one folder on a volume that ignores letter case: both names reach one inode.
        if (::mount((base + "/Code").c_str(), (base + "/code").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("<bind mount failed>");
        std::string out;
        for (const auto& root : ProjectFinder::defaultRoots(linkedHome)) out += root + ";";
        return out;
    });
    // An empty answer means no mount namespace could be made, so the test is skipped instead of
    // failing.
    if (!answer) GTEST_SKIP() << "no mount namespace here";
    // Home was given through a link, yet the real path comes back, and only one of the two names,
    // Code, remains.
    EXPECT_EQ(*answer, base + "/Code;");
}

} // namespace
} // namespace tidra
