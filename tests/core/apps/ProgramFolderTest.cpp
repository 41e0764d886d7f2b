#include "apps/ProgramFolder.h"

#include "platform/FileStatus.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace tidra {

// Found by gtest through the argument's namespace.
void PrintTo(const ProgramFolder& folder, std::ostream* out) {
    *out << "{whole " << folder.whole << ", stays " << folder.stays << ": " << folder.why << "}";
}

namespace {

using Clock = std::chrono::system_clock;

// What ProgramFolder::of says, with paths below the home: the folder that leaves whole, or the
// folder that stays and why.
struct Expected {
    const char* whole;
    const char* stays;
    const char* why;
};

ProgramFolder expected(const Expected& e, const std::string& home) {
    const auto at = [&](const char* relative) { return *relative ? home + "/" + relative : std::string(); };
    return {at(e.whole), at(e.stays), e.why};
}

// Every mark of the person's work keeps the folder, wherever it lies from the program's folder
// up to the shelf, and in a folder at the top of the home the one said to stay is the person's
// work as a whole, the checkout rather than its build folder; every rule of
// the name decides on its own whether a folder is the program's. Marks whose name ends in "/"
// are folders.
TEST(ProgramFolderTest, MarksOfThePersonsWorkAndTheNameDecide) {
    const struct {
        const char* program;
        std::vector<const char*> marks;
        Expected result;
    } cases[] = {
        // Every mark, in the folder, in the program's own folder below it or on the shelf above.
        {"opt/tool/bin/tool", {"opt/.hg/"}, {"", "opt/tool", "~/opt/.hg marks the folders below it as your own work"}},
        {"opt/tool/bin/tool", {"opt/.svn/"}, {"", "opt/tool", "~/opt/.svn marks the folders below it as your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/Cargo.toml"}, {"", "opt/tool", "it holds Cargo.toml, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/bin/package.json"}, {"", "opt/tool", "it holds bin/package.json, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/CMakeLists.txt"}, {"", "opt/tool", "it holds CMakeLists.txt, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/Makefile"}, {"", "opt/tool", "it holds Makefile, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/go.mod"}, {"", "opt/tool", "it holds go.mod, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/pyproject.toml"}, {"", "opt/tool", "it holds pyproject.toml, a mark of your own work"}},
        // A repository anywhere in the folder, off the program's way.
        {"opt/tool/bin/tool", {"opt/tool/share/plugins/x/.git/"}, {"", "opt/tool", "it holds share/plugins/x/.git, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/share/y/.hg/"}, {"", "opt/tool", "it holds share/y/.hg, a mark of your own work"}},
        {"opt/tool/bin/tool", {"opt/tool/share/z/.svn/"}, {"", "opt/tool", "it holds share/z/.svn, a mark of your own work"}},
        // Project files off the way are part of what was unpacked.
        {"opt/tool/bin/tool", {"opt/tool/share/examples/Makefile"}, {"opt/tool", "", ""}},
        // A shelf that is itself the person's work.
        {"opt/tool/bin/tool", {"opt/.git/"}, {"", "opt/tool", "~/opt/.git marks the folders below it as your own work"}},
        // A tool built in its checkout: the checkout stays, not its build folder nor the home's own folder.
        {"src/mytool/build/mytool", {"src/mytool/.git/", "src/mytool/CMakeLists.txt", "src/mytool/build/Makefile"},
         {"", "src/mytool", "it holds .git, a mark of your own work"}},
        {"Programs/mytool-src/build/mytool", {"Programs/mytool-src/Makefile"},
         {"", "Programs/mytool-src", "it holds Makefile, a mark of your own work"}},

        // Names: whole words, case ignored, split where a capital starts a word.
        {"opt/toolbox/bin/tool", {}, {"", "opt/toolbox", "its name is not the program's"}},
        {"opt/Tools-old/bin/tool", {}, {"", "opt/Tools-old", "its name is not the program's"}},
        {"opt/Telegram/telegram", {}, {"opt/Telegram", "", ""}},
        {"opt/VSCode-linux-x64/bin/code", {}, {"opt/VSCode-linux-x64", "", ""}},
        {"opt/myTool/bin/tool", {}, {"opt/myTool", "", ""}},
        {"opt/documents-backup/bin/doc", {}, {"", "opt/documents-backup", "its name is not the program's"}},
        // The program's name up to its first ".", in its words' order, of three characters at least.
        {"opt/idea-IC-233.1/bin/idea.sh", {}, {"opt/idea-IC-233.1", "", ""}},
        {"opt/sublime_text/sublime_text", {}, {"opt/sublime_text", "", ""}},
        {"opt/text-sublime/sublime_text", {}, {"", "opt/text-sublime", "its name is not the program's"}},
        {"opt/go-tools/bin/go", {}, {"", "opt/go-tools", "its name is not the program's"}},
        // A hidden folder is named for nothing.
        {"opt/.mytool/mytool", {}, {"", "opt/.mytool", "its name is not the program's"}},
        // Shelves: one file on a shelf, a folder on a two-part shelf, and a folder of the home's own.
        {"Tools/shelf-tool", {}, {"", "", ""}},
        {".local/opt/tool/bin/tool", {}, {".local/opt/tool", "", ""}},
        {"mytool/bin/mytool", {}, {"", "mytool", "it is a folder of your home's own, which may hold more than the program"}},
    };
    for (const auto& c : cases) {
        test::TempHome temp;
        const std::string home = temp.dir("home");
        temp.text(std::string("home/") + c.program, "#!/bin/sh\n");
        for (const std::string mark : c.marks)
            mark.ends_with('/') ? (void)temp.dir("home/" + mark) : (void)temp.text("home/" + mark, "x");
        EXPECT_EQ(ProgramFolder::of(home + "/" + c.program, home), expected(c.result, home))
            << c.program << " " << (c.marks.empty() ? "" : c.marks.front());
    }
    EXPECT_EQ(ProgramFolder::of("/elsewhere/tool/bin/tool", "/home/x"), ProgramFolder{});
}

// Files that are the person's, told by their times against the program's own file: a note
// written beside an old program, or one folder deeper, keeps the folder whatever share of the
// folder such files are; so does a folder of the person's old files a new program was dropped
// into, and a program whose date cannot be told. A release unpacked whole, with its build dates
// or a spread of older ones, leaves whole; one whose files are newer than its launcher cannot be
// told from a launcher beside the person's files, and stays.
TEST(ProgramFolderTest, ThePersonsFilesAreToldByTheirTimes) {
    const auto now = Clock::now();
    const auto daysAgo = [&](int days) { return now - std::chrono::hours(24 * days); };
    const struct {
        const char* title;
        const char* program;
        int programAge;
        // Below the home, with their age in days.
        std::vector<std::pair<const char*, int>> files;
        Expected result;
    } cases[] = {
        {"a note beside an old program", "Programs/quux/quux", 365,
         {{"Programs/quux/lib/libquux.so", 365}, {"Programs/quux/README", 366}, {"Programs/quux/notes.txt", 0}},
         {"", "Programs/quux", "it holds notes.txt newer than the program, which may be yours"}},
        {"a note one folder deeper", "Programs/quux/quux", 365,
         {{"Programs/quux/lib/libquux.so", 365}, {"Programs/quux/README", 366}, {"Programs/quux/lib/notes.txt", 0}},
         {"", "Programs/quux", "it holds lib/notes.txt newer than the program, which may be yours"}},
        {"the program's only companion is the person's note", "Tools/mytool/bin/mytool", 30,
         {{"Tools/mytool/notes.txt", 0}},
         {"", "Tools/mytool", "it holds notes.txt newer than the program, which may be yours"}},
        {"the person's scripts and clips outnumber what was unpacked", "Tools/clipper-2.0/clipper", 200,
         {{"Tools/clipper-2.0/libclip.so", 200},
          {"Tools/clipper-2.0/cut.sh", 3},
          {"Tools/clipper-2.0/join.sh", 2},
          {"Tools/clipper-2.0/clips/a.mp4", 1},
          {"Tools/clipper-2.0/clips/b.mp4", 1}},
         {"", "Tools/clipper-2.0", "it holds clips/a.mp4 and 3 more files newer than the program, which may be yours"}},
        {"two files of the person's", "Tools/clipper-2.0/clipper", 200,
         {{"Tools/clipper-2.0/libclip.so", 200}, {"Tools/clipper-2.0/cut.sh", 20}, {"Tools/clipper-2.0/b.mp4", 20}},
         {"", "Tools/clipper-2.0", "it holds b.mp4 and 1 more file newer than the program, which may be yours"}},
        {"a program dropped into the person's old folder", "Tools/notes/notes", 0,
         {{"Tools/notes/2023.txt", 400}, {"Tools/notes/ideas/a.md", 380}, {"Tools/notes/todo.txt", 1}},
         {"", "Tools/notes", "most of its files are much older than the program, which was put there later"}},
        {"a program dated in the future", "opt/tool/bin/tool", -30, {{"opt/tool/lib/a.so", 0}},
         {"", "opt/tool", "the program's date cannot be told, so what in it is yours cannot be either"}},
        {"a launcher older than the rest of its release", "opt/tool/bin/tool", 300,
         {{"opt/tool/lib/a.jar", 30}, {"opt/tool/lib/b.jar", 30}, {"opt/tool/lib/c.jar", 31}},
         {"", "opt/tool", "it holds lib/a.jar and 2 more files newer than the program, which may be yours"}},
        {"a release unpacked whole", "opt/tool/bin/tool", 40,
         {{"opt/tool/lib/a.so", 40}, {"opt/tool/share/doc", 41}, {"opt/tool/LICENSE", 39}},
         {"opt/tool", "", ""}},
        {"a release with some files kept from long before", "opt/tool/bin/tool", 40,
         {{"opt/tool/lib/a.so", 40}, {"opt/tool/lib/b.so", 41}, {"opt/tool/LICENSE", 2000}},
         {"opt/tool", "", ""}},
        {"a program built in place, its build outputs older than it", "Programs/builder/out/builder", 1,
         {{"Programs/builder/out/builder.o", 1}, {"Programs/builder/main.c", 2}},
         {"Programs/builder", "", ""}},
    };
    for (const auto& c : cases) {
        test::TempHome temp;
        const std::string home = temp.dir("home");
        temp.text(std::string("home/") + c.program, "#!/bin/sh\n");
        temp.setModified(std::string("home/") + c.program, daysAgo(c.programAge));
        for (const auto& [file, age] : c.files) {
            temp.text(std::string("home/") + file, "x");
            temp.setModified(std::string("home/") + file, daysAgo(age));
        }
        auto found = ProgramFolder::of(home + "/" + c.program, home);
        found.programBytes = 0;
        EXPECT_EQ(found, expected(c.result, home)) << c.title;
    }
}

// Where the folder stays only for the person's files, the sheet can say how much of the
// program stays with them: everything but the program's file and those files, a hard link once.
TEST(ProgramFolderTest, CountsWhatOfTheProgramStaysBesideThePersonsFiles) {
    test::TempHome temp;
    const std::string home = temp.dir("home");
    const auto monthAgo = Clock::now() - std::chrono::hours(24 * 30);
    for (const char* file : {"home/Tools/mytool-1.2/bin/mytool", "home/Tools/mytool-1.2/lib/libmytool.so"}) {
        temp.file(file, 1 << 20);
        temp.setModified(file, monthAgo);
    }
    ASSERT_EQ(::link((home + "/Tools/mytool-1.2/lib/libmytool.so").c_str(), (home + "/Tools/mytool-1.2/lib/libmytool.so.1").c_str()), 0);
    temp.file("home/Tools/mytool-1.2/notes.txt", 300 << 10);
    const auto stays = ProgramFolder::of(home + "/Tools/mytool-1.2/bin/mytool", home);
    EXPECT_EQ(stays.stays, home + "/Tools/mytool-1.2");
    EXPECT_EQ(stays.programBytes, sys::FileStatus::of(home + "/Tools/mytool-1.2/lib/libmytool.so")->allocatedBytes);
    EXPECT_GE(stays.programBytes, 1 << 20);
    // A folder kept for a mark of the person's work tells nothing of the program's share.
    temp.dir("home/Tools/mytool-1.2/.git");
    EXPECT_EQ(ProgramFolder::of(home + "/Tools/mytool-1.2/bin/mytool", home).programBytes, 0);
}

// A folder found whole is still not one program's when it holds this program or another app.
TEST(ProgramFolderTest, AFolderHoldingAnotherAppOrTidraIsShared) {
    const std::string folder = "/home/u/opt/suite";
    EXPECT_EQ(ProgramFolder::sharedWhy(folder, "/home/u/opt/suite/tidra", {}), "it holds Tidra itself");
    EXPECT_EQ(ProgramFolder::sharedWhy(folder, "", {"", "/home/u/opt/suite/bin/other"}), "it holds another app too");
    EXPECT_EQ(ProgramFolder::sharedWhy(folder, "", {"/home/u/opt/suite"}), "it holds another app too");
    EXPECT_EQ(ProgramFolder::sharedWhy(folder, "/usr/bin/tidra", {"", "/home/u/opt/suite-2/x", "/home/u/opt"}), std::nullopt);
}

} // namespace
} // namespace tidra
