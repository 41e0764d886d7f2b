// The fixture builders are the ground every other test stands on; check what they promise.
#include "support/FakeTool.h"
#include "support/FileProbe.h"
#include "support/MadeFiles.h"
#include "support/RunAsNobody.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tidra::test {
namespace {

TEST(TempHomeTest, BuildsFilesLinksModesAndTimes) {
    std::string root;
    {
        TempHome home;
        root = home.root();
        home.file("a/b/data.bin", 10'000);
        home.hardlink("a/second", "a/b/data.bin");
        home.symlink("a/link", "b/data.bin");
        home.dir("locked", 0000);
        home.file("locked/inner", 1);  // parent made before the mode was set
        home.setModified("a/b/data.bin", std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000)));

        struct stat st{};
        ASSERT_EQ(::lstat(home.path("a/b/data.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 10'000);
        EXPECT_GE(st.st_blocks * 512, 10'000);  // written, not sparse
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(st.st_mtime, 1'000'000);
        ASSERT_EQ(::lstat(home.path("a/link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        home.chmod("locked", 0000);
    }
    struct stat st{};
    EXPECT_NE(::lstat(root.c_str(), &st), 0) << "fixture left behind";
}

TEST(FakeToolTest, RecordsArgumentsAndEnvironmentAndAnswers) {
    TempHome home;
    FakeTool tool(home.path("tool"), {"out\n", "err\n", 3});
    const std::string command = tool.path() + " 'a b' '' 'x;y' > " + home.path("o") + " 2> " + home.path("e");
    ::setenv("TIDRA_FAKE_PROBE", "42", 1);
    const int status = std::system(command.c_str());
    ::unsetenv("TIDRA_FAKE_PROBE");
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(tool.arguments(), (std::vector<std::string>{"a b", "", "x;y"}));
    EXPECT_EQ(tool.calls().size(), 1u);
    EXPECT_EQ(tool.environment()["TIDRA_FAKE_PROBE"], "42");
}

TEST(RunAsNobodyTest, ChildDropsPrivilegesAndAnswers) {
    const std::string answer = runAsNobody([] { return std::to_string(::geteuid()); });
    if (::geteuid() == 0) EXPECT_EQ(answer, "65534");
    else EXPECT_EQ(answer, std::to_string(::geteuid()));
    EXPECT_EQ(runAsNobody([]() -> std::string { std::abort(); }).rfind("<child failed", 0), 0u);
}

// A file is made once per key and copied after that, whole, to wherever it is asked for; a make
// that fails keeps nothing, a new maker's files replace the old one's and nothing else in the
// store's folder, and without a store each file is made again.
TEST(MadeFilesTest, MakesAFileOncePerKeyAndCopiesItAfterThat) {
    TempHome home;
    home.text("store/notes", "mine");
    ScopedVariable store("TIDRA_MADE_FILES", home.path("store"));
    int made = 0;
    const auto put = [&](const std::string& maker, const std::string& key, const std::string& name) {
        MadeFiles::put(maker, key, home.path(name), [&] { std::ofstream(home.path(name)) << key << " #" << ++made; });
        return readFile(home.path(name));
    };
    EXPECT_EQ(put("m", "a", "first"), "a #1");
    EXPECT_EQ(put("m", "a", "second"), "a #1");
    EXPECT_EQ(put("m", "b", "first"), "b #2");
    EXPECT_EQ(put("m", "a", "first"), "a #1") << "a file asked for again over another";
    EXPECT_THROW(MadeFiles::put("m", "c", home.path("failed"), [] { throw std::runtime_error("cannot"); }),
                 std::runtime_error);
    EXPECT_EQ(put("m", "c", "third"), "c #3");
    EXPECT_EQ(put("n", "a", "fourth"), "a #4") << "another maker's file";
    EXPECT_EQ(put("m", "a", "fifth"), "a #5") << "a file of a maker whose files went";
    const auto kept = names(home.path("store"));
    ASSERT_EQ(kept.size(), 2u) << "one maker's folder beside the folder's own file";
    EXPECT_EQ(readFile(home.path("store/notes")), "mine");
    EXPECT_EQ(names(home.path("store/" + (kept[0] == "notes" ? kept[1] : kept[0]))).size(), 1u)
        << "a half-written file left beside the kept one";

    home.text("not-a-folder", "");
    ScopedVariable none("TIDRA_MADE_FILES", home.path("not-a-folder/store"));
    EXPECT_EQ(put("m", "a", "sixth"), "a #6");
    EXPECT_EQ(put("m", "a", "sixth"), "a #7");
}

// A file made of another is keyed by what that holds, wherever it lies.
TEST(MadeFilesTest, AFileIsKeyedByItsContents) {
    TempHome home;
    home.text("one", "pixels");
    home.text("two", "pixels");
    home.text("three", "pixelz");
    EXPECT_EQ(MadeFiles::contentKey(home.path("one")), MadeFiles::contentKey(home.path("two")));
    EXPECT_NE(MadeFiles::contentKey(home.path("one")), MadeFiles::contentKey(home.path("three")));
}

} // namespace
} // namespace tidra::test
