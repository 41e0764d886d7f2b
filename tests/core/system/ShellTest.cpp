/*
 * Tests Shell::run, which starts a program given by path with a list of arguments, an environment
 * overlay and a time limit, and returns an optional output holding the exit status, both streams
 * and a timedOut flag. FakeTool records the arguments and environment it was started with and
 * replies as its Answer says, and TempHome gives each test a scratch folder for it. The cases
 * cover argument passing, environment inheritance and overlay, refused overlay names, UTF-8
 * repair, error text trimming, status and timeout outcomes, the kill after an ignored TERM, and
 * programs that cannot be found.
 */
#include "system/Shell.h"

#include "support/FakeTool.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tidra {
namespace {

using namespace std::chrono_literals;

// The arguments hold shell metacharacters, quotes, a newline, bytes that are not UTF-8, an empty
// string and option-like words, and the recorded list must equal the sent one, so none was split,
// expanded, reordered or dropped.
TEST(ShellTest, PassesArgumentsByteForByte) {
    test::TempHome home;
    test::FakeTool::Answer answer;
    answer.standardOutput = "done\n";
    test::FakeTool tool(home.path("tool"), answer);
    const std::vector<std::string> arguments = {
        ";", "$(id)", "`id`", "a b", "'", "\"", "line\nline", "\xFF\xFE", "", "*", "--", "-rf",
    };
    const auto output = Shell::run(tool.path(), arguments, {}, 20s);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->succeeded());
    EXPECT_EQ(output->standardOutput, "done\n");
    EXPECT_EQ(tool.arguments(), arguments);
}

// The first run, with an empty overlay, must see the test's own environment, including a variable
// set just before it; the second must replace HOME and add a value holding '=' and a space while
// every other variable stays as inherited.
TEST(ShellTest, OverlayReplacesOnlyTheVariablesItNames) {
    test::TempHome home;
    test::FakeTool tool(home.path("tool"), {});
    ::setenv("TIDRA_SHELL_PROBE", "inherited", 1);
    const std::string home0 = std::getenv("HOME") ? std::getenv("HOME") : "";

    ASSERT_TRUE(Shell::run(tool.path(), {}, {}, 20s));
    auto env = tool.environment();
    EXPECT_EQ(env["TIDRA_SHELL_PROBE"], "inherited");
    EXPECT_EQ(env["HOME"], home0);
    EXPECT_EQ(env["PATH"], std::getenv("PATH"));

    ASSERT_TRUE(Shell::run(tool.path(), {}, {{"HOME", "/elsewhere"}, {"TIDRA_ADDED", "a=b c"}}, 20s));
    env = tool.environment();
    EXPECT_EQ(env["HOME"], "/elsewhere");
    EXPECT_EQ(env["TIDRA_ADDED"], "a=b c");
    EXPECT_EQ(env["TIDRA_SHELL_PROBE"], "inherited");
    EXPECT_EQ(env["PATH"], std::getenv("PATH"));
    ::unsetenv("TIDRA_SHELL_PROBE");
}

// An empty name, or one holding '=', would define some other variable once written as NAME=value,
// so run yields nothing rather than start the program.
TEST(ShellTest, RefusesOverlayNamesThatWouldSetAnotherVariable) {
    for (const std::string name : {"", "A=B"}) EXPECT_FALSE(Shell::run("/bin/true", {}, {{name, "x"}}, 20s)) << name;
}

// Each invalid run becomes one U+FFFD (EF BF BD): the lone 0xFF, the truncated three-byte sequence
// at the end of standard output and the lone lead byte before the newline on standard error.
TEST(ShellTest, RepairsInvalidUtf8OnBothStreams) {
    const auto output = Shell::run("/bin/sh", {"-c", "printf '\\377ok\\342\\202'; printf 'e\\300\\n' >&2"}, {}, 20s);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->standardOutput, "\xEF\xBF\xBDok\xEF\xBF\xBD");
    EXPECT_EQ(output->standardError, "e\xEF\xBF\xBD\n");
}

// Only the whitespace at either end is removed, so a text of blanks alone yields "" and the blank
// line between two lines stays.
TEST(ShellTest, ErrorTextDropsBlanksAtEitherEndOnly) {
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"\n  no such file \n", "no such file"},
        {"first\n\nsecond\n", "first\n\nsecond"},
    };
    for (const auto& [written, shown] : rows) {
        Shell::Output output;
        output.standardError = written;
        EXPECT_EQ(output.errorText(), shown);
    }
}

// A shell killed by TERM reports 15 as its status, so a signal counts as a status that is not
// zero; the leftover sleeper gives timedOut even though the shell exited with 0, so succeeded
// needs both a zero status and no timeout.
TEST(ShellTest, SucceedsOnlyWithStatusZeroInTime) {
    // Only the sleepers get a short limit: a quick script on a loaded machine may need longer.
    // The shell that leaves a sleeper behind must still exit within its limit, and a loaded
    // machine can take longer than 300 ms to start it: it waits seconds, still far from 30.
    const struct {
        const char* script;
        std::chrono::milliseconds limit;
        std::int32_t status;
        bool timedOut;
        bool succeeded;
    } cases[] = {
        {"exit 0", 60s, 0, false, true},
        {"exit 1", 60s, 1, false, false},
        {"exit 255", 60s, 255, false, false},
        {"kill -TERM $$", 60s, 15, false, false},
        {"exec sleep 30", 300ms, 15, true, false},
        {"sleep 30 & exit 0", 5s, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto output = Shell::run("/bin/sh", {"-c", c.script}, {}, c.limit);
        ASSERT_TRUE(output);
        EXPECT_EQ(output->status, c.status);
        EXPECT_EQ(output->timedOut, c.timedOut);
        EXPECT_EQ(output->succeeded(), c.succeeded);
    }
}

// The tool ignores TERM and sleeps 30 s, so only a following KILL can end it; status 9 shows that
// the kill came, and the answer's text is expected to be missing.
TEST(ShellTest, StubbornToolEndsWithinTheLimitPlusGrace) {
    test::TempHome home;
    test::FakeTool::Answer answer;
    answer.standardOutput = "late\n";
    answer.sleepSeconds = 30;
    answer.ignoreTerm = true;
    test::FakeTool tool(home.path("tool"), answer);
    const auto start = std::chrono::steady_clock::now();
    const auto output = Shell::run(tool.path(), {}, {}, 500ms);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->timedOut);
    EXPECT_EQ(output->status, 9);
    EXPECT_EQ(output->standardOutput, "");
    // Status 9 shows the kill came; the bound only says the 30 s were not awaited.
    EXPECT_LT(elapsed, 20s);
}

// A path that does not exist yields nothing, and so does the bare name "true", which is not looked
// up in PATH although /bin/true runs.
TEST(ShellTest, MissingToolYieldsNothing) {
    test::TempHome home;
    EXPECT_FALSE(Shell::run(home.path("no-such-tool"), {}, {}, 20s));
    EXPECT_FALSE(Shell::run("true", {}, {}, 20s));
}

} // namespace
} // namespace tidra
