/*
 * Checks that grouping with a ProcessDescriptions cache gives exactly the groups made without it,
 * so a cached row is reused only when nothing visible would differ. The first test seeds the cache
 * with one server process and then groups a changed reading of the same pid: another program, an
 * exec, another folder, lost folder or arguments, one extra argument byte, or another home. The
 * second test feeds one cache a sequence of readings and checks its size. From the counts, only
 * processes of the latest reading that have a start time are kept.
 */
#include "performance/ProcessDescriptions.h"
#include "performance/ProcessGroups.h"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace tidra {
namespace {

using std::chrono::system_clock;

// A fixed start time gives the tests a stable identity to compare; a later reading with the same
// pid but a start time 5 or 9 seconds later is another process.
const system_clock::time_point kServerStarted = system_clock::time_point(std::chrono::seconds(1'700'000'000));
const std::string kOwnerHome = "/home/me";

// The name is the text after the last '/': for "/usr/bin/node", rfind gives 8 and substr(9) gives
// "node". With no arguments the path is empty, rfind returns npos, npos + 1 wraps to 0 and the
// name is "".
ProcessSnapshot sampledProcess(pid_t pid, std::optional<system_clock::time_point> started, std::vector<std::string> arguments,
                        std::optional<std::string> folder) {
    ProcessSnapshot p;
    p.pid = pid;
    p.started = started;
    p.path = arguments.empty() ? "" : arguments.front();
    p.name = p.path.substr(p.path.rfind('/') + 1);
    p.arguments = std::move(arguments);
    p.folder = std::move(folder);
    return p;
}

// Seeded into the cache by every case; with home "/home/me" its row reads "node server.js" in
// "~/code/shop", because the script lies in the folder and the home prefix becomes "~".
const ProcessSnapshot kShopServer = sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/server.js"}, "/home/me/code/shop");

// Keeps path and name but drops arguments, as when they can't be read; the expected row falls back
// to the bare name "node".
ProcessSnapshot withoutArguments(ProcessSnapshot p) {
    p.arguments.clear();
    return p;
}

// The row of the only process of one reading grouped with the rows kept.
ProcessGroup::Process rowIn(const ProcessSnapshot& p, const std::string& home, ProcessDescriptions& kept) {
    // Passing `kept` makes the call both use and refresh the cache. at(0) throws rather than
    // reading past the end if grouping yields nothing.
    const auto groups = ProcessGroups::groups({p}, home, &kept);
    return groups.at(0).processes.at(0);
}

TEST(ProcessDescriptionsTest, ARowAndItsProgramNameAreKeptOnlyForTheSameProcessRunningTheSameCommand) {
    const struct {
        const char* what;
        ProcessSnapshot later;
        std::string home;
        ProcessGroup::Process row;
    } cases[] = {
        {"unchanged", kShopServer, kOwnerHome, {60, "node server.js", "~/code/shop"}},
        {"the pid reused by another program",
         sampledProcess(60, kServerStarted + std::chrono::seconds(5), {"/usr/bin/python3", "/home/me/tool.py"}, "/home/me"), kOwnerHome,
         {60, "python3 tool.py", "~"}},
        {"the same process after an exec",
         sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/worker.js"}, "/home/me/code/shop"), kOwnerHome,
         {60, "node worker.js", "~/code/shop"}},
        {"the same process in another folder",
         sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/server.js"}, "/home/me/code"), kOwnerHome,
         {60, "node shop/server.js", "~/code"}},
        {"its folder no longer readable",
         sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/server.js"}, std::nullopt), kOwnerHome,
         {60, "node server.js", std::nullopt}},
        {"its arguments no longer readable", withoutArguments(kShopServer), kOwnerHome, {60, "node", "~/code/shop"}},
        {"an empty argument more",
         sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/server.js", ""}, "/home/me/code/shop"),
         kOwnerHome, {60, "node server.js ", "~/code/shop"}},
        {"an argument a byte longer",
         sampledProcess(60, kServerStarted, {"/usr/bin/node", "/home/me/code/shop/server.jsx"}, "/home/me/code/shop"),
         kOwnerHome, {60, "node server.jsx", "~/code/shop"}},
        {"grouped for another home", kShopServer, "/home/other", {60, "node server.js", "/home/me/code/shop"}},
        {"without a start time, the pid reused",
         sampledProcess(60, std::nullopt, {"/usr/bin/python3", "/home/me/tool.py"}, "/home/me"), kOwnerHome,
         {60, "python3 tool.py", "~"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessDescriptions kept;
        ASSERT_EQ(rowIn(kShopServer, kOwnerHome, kept), (ProcessGroup::Process{60, "node server.js", "~/code/shop"}));
        // The whole group, its name too, is the one made without rows kept.
        const auto later = ProcessGroups::groups({c.later}, c.home, &kept);
        // Compares whole group vectors, names included, so a stale cached row can't survive under
        // a correct pid.
        EXPECT_EQ(later, ProcessGroups::groups({c.later}, c.home));
        EXPECT_EQ(later.at(0).processes.at(0), c.row);
        // describe() builds the row without any cache, so it is the reference a cached row must
        // match.
        EXPECT_EQ(rowIn(c.later, c.home, kept), ProcessGroups::describe(c.later, c.home));
    }
}

TEST(ProcessDescriptionsTest, HoldsTheProcessesOfTheLatestReadingOnly) {
    const ProcessSnapshot editor = sampledProcess(70, kServerStarted, {"/usr/bin/vim", "notes.txt"}, "/home/me");
    const ProcessSnapshot once = sampledProcess(80, std::nullopt, {"/usr/bin/sleep", "1"}, "/home/me");
    const struct {
        const char* what;
        std::vector<ProcessSnapshot> reading;
        std::size_t kept;
    } readings[] = {
        {"two processes with start times, one without", {kShopServer, editor, once}, 2},
        {"the server ended", {editor, once}, 1},
        {"a process of the same pid as the server, started later",
         {editor, sampledProcess(60, kServerStarted + std::chrono::seconds(9), {"/usr/bin/git", "status"}, "/home/me/code/shop")}, 2},
        {"every process ended", {}, 0},
    };
    // One cache is shared across all readings so each step sees what the previous one left. "once"
    // has no start time and is never counted: 3 processes keep 2, then 1 after the server ends, 2
    // once pid 60 returns with a later start, and 0 for an empty reading.
    ProcessDescriptions kept;
    for (const auto& r : readings) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ProcessGroups::groups(r.reading, kOwnerHome, &kept), ProcessGroups::groups(r.reading, kOwnerHome));
        EXPECT_EQ(kept.size(), r.kept);
    }
}

}  // namespace
}  // namespace tidra
