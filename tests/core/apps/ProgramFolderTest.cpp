#include "apps/ProgramFolder.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

TEST(ProgramFolderTest, AFolderIsNamedForAProgramByWholeWords) {
    const struct {
        const char* folder;
        const char* program;
        bool named;
    } cases[] = {
        {"idea-IC-233.1", "idea.sh", true},      {"VSCode-linux-x64", "code", true},
        {"android-studio", "studio.sh", true},   {"sublime_text", "sublime_text", true},
        {"mytool-src", "mytool", true},          {"Telegram", "Telegram", true},
        {"documents-backup", "doc", false},      {"toolbox", "tool", false},
        {"Tools", "tool", false},                {"go", "gotool", false},
        {".mytool", "mytool", false},            {"gopls-tools", "go", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramFolder::isNamedFor(c.folder, c.program), c.named) << c.folder;
}

// The sheet says why a folder stays, in words a person can check.
TEST(ProgramFolderTest, SaysWhyAFolderStays) {
    test::TempHome temp;
    const std::string home = temp.dir("home");
    const auto old = std::chrono::system_clock::now() - std::chrono::hours(24 * 30);
    for (const char* file : {"Programs/mytool-src/build/mytool", "Tools/mytool/bin/mytool", "mytool/bin/mytool",
                             "opt/suite/bin/helper", "opt/fmt/bin/fmt"}) {
        temp.text(std::string("home/") + file, "#!/bin/sh\n");
        temp.setModified(std::string("home/") + file, old);
    }
    temp.text("home/Programs/mytool-src/Makefile", "all:\n");
    temp.text("home/Tools/mytool/notes.txt", "mine");
    temp.text("home/opt/fmt/lib/fmt.so", "x");
    temp.setModified("home/opt/fmt/lib/fmt.so", old);
    const struct {
        const char* program;
        ProgramFolder expected;
    } cases[] = {
        {"Programs/mytool-src/build/mytool",
         {{}, home + "/Programs/mytool-src", "it holds Makefile, a mark of your own work"}},
        {"Tools/mytool/bin/mytool",
         {{}, home + "/Tools/mytool", "it holds notes.txt, newer than the program, which may be yours"}},
        {"mytool/bin/mytool",
         {{}, home + "/mytool", "it is a folder of your home's own, which may hold more than the program"}},
        {"opt/suite/bin/helper", {{}, home + "/opt/suite", "its name is not the program's"}},
        {"opt/fmt/bin/fmt", {home + "/opt/fmt", {}, {}}},
        {"Tools/shelf-tool", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramFolder::of(home + "/" + c.program, home), c.expected) << c.program;
}

} // namespace
} // namespace tidra
