/*
 * Exercises ProcReader, which reads the kernel's per-process files below a root folder. Stat and
 * status text are parsed directly, most reads go through a fake tree that FakeProc writes into a
 * temporary folder, and a few compare with this process's real entries through a reader built
 * without a root. For a pid with no folder, or a root that does not exist, the reads shown give
 * nothing or an empty list.
 */
#include "platform/ProcReader.h"

#include "platform/FileAccess.h"
#include "platform/UniqueFd.h"
#include "support/FakeProc.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace tidra::sys {
namespace {

using test::FakeProc;
using test::FakeProcess;
using test::TempHome;

// The default tail puts parent 7, flags 4194560, user and system ticks 30 and 12, start 555 and 10
// resident pages in the fields the tests read.
std::string statLine(const std::string& comm, const std::string& tail = "S 7 1 1 0 -1 4194560 0 0 0 0 30 12 0 0 20 0 1 0 555 1000 10 18446744073709551615") {
    return "42 (" + comm + ") " + tail + "\n";
}

TEST(ProcReaderTest, ParsesStatWhateverTheName) {
    const struct {
        const char* comm;
    } cases[] = {{"bash"}, {"Web Content"}, {"evil) (name"}, {"a) S 1 2 3"}, {")"}, {"(("}, {""},
                 // The longest name the kernel writes, a kernel worker's, with a ")" at its very end.
                 {"kworker/u16:2-events_unbound_and_a_rather_long_workqueue_name_x)"}};
    // Names with ")", spaces or what looks like more fields must come back whole, so the name
    // cannot end at its first ")".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comm);
        const auto stat = parseStat(statLine(c.comm));
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->comm, c.comm);
        EXPECT_EQ(stat->parent, 7);
        EXPECT_EQ(stat->flags, 4194560u);
        // cpuTicks sums user and system time: 30 + 12 = 42.
        EXPECT_EQ(stat->cpuTicks, 42u);
        EXPECT_EQ(stat->startTicks, 555u);
        EXPECT_EQ(stat->residentPages, 10u);
        EXPECT_FALSE(stat->isKernelThread());
    }
}

TEST(ProcReaderTest, RejectsBrokenStat) {
    const std::string cases[] = {
        "",
        "42 bash S 7 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0 555",
        "42 (bash) S 7 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0",  // no start time
        "42 (bash) S 7 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0 555 1000",  // no resident set
        "42 (bash) S x 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0 555",
        "42 (bash)S 7 1 1 0 -1 0 0 0 0 0 30 12 0 0 20 0 1 0 555",
        "42 (bash) S 7 1 1 0 -1 0 0 0 0 0 -30 12 0 0 20 0 1 0 555",
    };
    // Rejected: empty text, a name without parentheses, a line ending before the start time or the
    // resident set, a parent that is no number, no space after ")", and negative ticks.
    for (const auto& text : cases) EXPECT_FALSE(parseStat(text)) << text;
}

TEST(ProcReaderTest, TellsKernelThreads) {
    // An idle kernel worker's line, parent 2, with flags the kernel gives its own threads.
    const auto stat = parseStat(statLine("kworker/0:1", "I 2 0 0 0 -1 69238880 0 0 0 0 0 5 0 0 20 0 1 0 20 0 0"));
    ASSERT_TRUE(stat);
    EXPECT_TRUE(stat->isKernelThread());
}

TEST(ProcReaderTest, ParsesStatus) {
    const auto status = parseStatus("Name:\tsu\nUid:\t1000\t0\t0\t0\nVmRSS:\t 900 kB\nRssAnon:\t  100 kB\n"
                                    "RssFile:\t 700 kB\nRssShmem:\t 20 kB\nVmSwap:\t 3 kB\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->effectiveUid, 0u);
    // 123 kB is RssAnon, RssShmem and VmSwap, 100 + 20 + 3, with VmRSS and RssFile left out; the
    // effective uid is the Uid line's second field, 0 here, not the real 1000.
    EXPECT_EQ(status->memoryBytes, 123 * 1024);

    const auto kernelThread = parseStatus("Name:\tkthreadd\nUid:\t0\t0\t0\t0\nThreads:\t1\n");
    ASSERT_TRUE(kernelThread);
    // A kernel thread's status has no memory lines and counts as zero, not as broken.
    EXPECT_EQ(kernelThread->memoryBytes, 0);

    // A status without a Uid line, or with one that is no number, is rejected.
    EXPECT_FALSE(parseStatus("Name:\tx\nRssAnon:\t1 kB\n"));
    EXPECT_FALSE(parseStatus("Uid:\tx\n"));
}

// A status file is taken whole, also when it fills more than one read.
TEST(ProcReaderTest, ReadsAStatusLongerThanOneRead) {
    TempHome home;
    FakeProc proc(home);
    proc.add({.pid = 9});
    const ProcReader reader(proc.root());
    // With 4096 - 28 the file is exactly 4096 bytes, the appended lines being 28; 4096 and 20,000
    // push Uid and RssAnon further out.
    for (const std::size_t padding : {0, 4096 - 28, 4096, 20'000}) {
        std::string text(padding, 'x');
        for (std::size_t at = 63; at < text.size(); at += 64) text[at] = '\n';
        text.append("\nUid:\t7\t7\t7\t7\nRssAnon:\t2 kB\n");
        home.text("proc/9/status", text);
        const auto status = reader.status(9);
        ASSERT_TRUE(status) << padding;
        EXPECT_EQ(status->effectiveUid, 7u) << padding;
        EXPECT_EQ(status->memoryBytes, 2048) << padding;
    }
}

TEST(ProcReaderTest, ListsOnlyProcessFolders) {
    TempHome home;
    FakeProc proc(home);
    proc.add({.pid = 7});
    proc.add({.pid = 300});
    // Folders whose names are not all digits are no processes and are skipped.
    home.dir("proc/self");
    home.dir("proc/12ab");
    proc.setBootTime(1'700'000'000);
    const ProcReader reader(proc.root());
    auto pids = reader.pids();
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<pid_t>{7, 300}));
    EXPECT_EQ(reader.bootTime(), 1'700'000'000);
    EXPECT_FALSE(reader.stat(8));

    // A root that does not exist gives no pids and no boot time.
    const ProcReader missing(home.path("nowhere"));
    EXPECT_TRUE(missing.pids().empty());
    EXPECT_FALSE(missing.bootTime());
}

TEST(ProcReaderTest, SplitsArguments) {
    const struct {
        std::string raw;
        std::vector<std::string> arguments;
    } cases[] = {
        {std::string("node\0server.js\0", 15), {"node", "server.js"}},
        {std::string("sh\0\0-c\0", 7), {"sh", "", "-c"}},
        {std::string("\0", 1), {""}},
        {"postgres: writer process", {"postgres: writer process"}},  // rewrote its title, no NUL
        // node's process.title: the title, then NULs over what was left of the old arguments
        {std::string("npm run dev\0\0\0\0\0\0", 17), {"npm run dev"}},
        {std::string("sh\0-c\0\0\0", 8), {"sh", "-c", "", ""}},
        {"", {}},
    };
    TempHome home;
    FakeProc proc(home);
    const ProcReader reader(proc.root());
    // The cases expect every NUL to end an argument, so empty ones in the middle or at the end
    // stay, yet a first argument followed only by NULs, as "npm run dev" is, comes back alone;
    // text with no NUL is one argument and empty text none.
    for (const auto& c : cases) {
        proc.add({.pid = 9, .cmdline = c.raw});
        EXPECT_EQ(reader.arguments(9), c.arguments) << c.raw;
    }
    EXPECT_TRUE(reader.arguments(10).empty());
}

// Long command lines are read whole, at the edges of a read and past the largest kept buffer,
// and a short one read after a long one is not mixed with what the long one left.
TEST(ProcReaderTest, ReadsCommandLinesOfAnyLength) {
    // count arguments, each its index padded with x to width characters, so each takes width + 1
    // bytes with its NUL.
    const auto numbered = [](std::size_t count, std::size_t width) {
        std::vector<std::string> arguments;
        for (std::size_t i = 0; i < count; ++i) {
            auto number = std::to_string(i);
            arguments.push_back(number + std::string(width - number.size(), 'x'));
        }
        return arguments;
    };
    // 256 x 16 = 4096 and 4096 + 1 = 4097 bytes sit at the edge of a read, 256 x 64 is 16 KiB and
    // 9000 x 256 is 2,304,000 bytes; the short line after them would show bytes a longer one left.
    const std::vector<std::vector<std::string>> lines{
        numbered(256, 15),         // 4,096 bytes with the NULs
        numbered(1, 4096),         // 4,097
        numbered(256, 63),         // 16 KiB, as an Electron program's
        numbered(9000, 255),       // 2.2 MiB, beyond what is kept between reads
        {"node", "server.js"},
        numbered(300, 1000),
    };
    TempHome home;
    FakeProc proc(home);
    const ProcReader reader(proc.root());
    for (const auto& arguments : lines) {
        std::string raw;
        for (const auto& argument : arguments) raw.append(argument).push_back('\0');
        proc.add({.pid = 9, .cmdline = raw});
        EXPECT_EQ(reader.arguments(9), arguments) << raw.size() << " bytes";
    }
}

TEST(ProcReaderTest, ReadsLinksAndKnowsDeletedTargets) {
    TempHome home;
    // A real folder whose name ends in " (deleted)" tells the suffix alone from a target that is
    // gone.
    const std::string literal = home.dir("work/old (deleted)");
    FakeProc proc(home);
    proc.add({.pid = 1, .exe = "/usr/bin/node (deleted)", .cwd = "/home/me/gone (deleted)"});
    proc.add({.pid = 2, .exe = "/usr/bin/node", .cwd = literal});
    proc.add({.pid = 4});
    const ProcReader reader(proc.root());

    // A deleted executable's path comes back without the suffix, but a deleted working folder
    // gives nothing.
    EXPECT_EQ(reader.executable(1), "/usr/bin/node");
    EXPECT_FALSE(reader.workingDirectory(1));
    EXPECT_EQ(reader.executable(2), "/usr/bin/node");
    EXPECT_EQ(reader.workingDirectory(2), literal);
    EXPECT_FALSE(reader.executable(4));
    EXPECT_FALSE(reader.workingDirectory(4));
}

TEST(ProcReaderTest, FindsSocketsInDescriptorOrder) {
    TempHome home;
    FakeProc proc(home);
    proc.add({.pid = 5,
              .fds = {{10, "socket:[500]"},
                      {2, "socket:[700]"},
                      {3, "/dev/null"},
                      {4, "pipe:[900]"},
                      {11, "socket:[x]"},
                      {12, "socket:[800"}}});
    const ProcReader reader(proc.root());
    // Only socket:[number] links count, in descriptor order: fd 2's 700 before fd 10's 500;
    // "socket:[x]", the unclosed "socket:[800", files and pipes are skipped.
    EXPECT_EQ(reader.socketInodes(5), (std::vector<std::uint64_t>{700, 500}));
    EXPECT_TRUE(reader.socketInodes(6).empty());
}

TEST(ProcReaderTest, ReadsTheRealProcessTable) {
    const ProcReader reader;
    const auto stat = reader.stat(::getpid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parent, ::getppid());
    const auto status = reader.status(::getpid());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->effectiveUid, ::geteuid());
    EXPECT_GT(status->memoryBytes, 0);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(reader.executable(::getpid()), std::string(self));
    EXPECT_FALSE(reader.arguments(::getpid()).empty());
    EXPECT_TRUE(reader.bootTime());
}

// A file unlinked while open is still on the disk, and still among the process's open files.
TEST(ProcReaderTest, ListsOpenFilesUnlinkedOrNot) {
    TempHome fs;
    fs.file("kept", 10);
    fs.file("unlinked", 10);
    struct stat kept {}, unlinked {};
    ASSERT_EQ(::stat(fs.path("kept").c_str(), &kept), 0);
    ASSERT_EQ(::stat(fs.path("unlinked").c_str(), &unlinked), 0);
    const UniqueFd first(::open(fs.path("kept").c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueFd second(::open(fs.path("unlinked").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_EQ(::unlink(fs.path("unlinked").c_str()), 0);
    const auto open = ProcReader().openFiles(::getpid(), true);
    const auto held = [&](const struct stat& st) {
        const auto found = std::find_if(open.begin(), open.end(), [&](const OpenFile& file) {
            return file.device == st.st_dev && file.inode == st.st_ino;
        });
        // A copy of the entry with the file's device and inode, or nothing when the process does
        // not hold it.
        return found == open.end() ? std::optional<OpenFile>() : std::optional(*found);
    };
    const auto keptFile = held(kept), unlinkedFile = held(unlinked);
    ASSERT_TRUE(keptFile && unlinkedFile);
    // What tells a file that only a holder keeps on the disk: no name left.
    EXPECT_EQ(keptFile->links, 1u);
    EXPECT_EQ(unlinkedFile->links, 0u);
    // bytes is the space the file takes on disk: st_blocks counts 512-byte units.
    EXPECT_EQ(keptFile->bytes, std::int64_t(kept.st_blocks) * 512);
    EXPECT_EQ(keptFile->path, realPath(fs.path("kept")));
    // The unlinked file keeps its resolved path with " (deleted)" appended; realPath resolves
    // links in the temporary folder's path, since the kernel lists resolved paths.
    EXPECT_EQ(unlinkedFile->path, *realPath(fs.root()) + "/unlinked (deleted)");
}

} // namespace
} // namespace tidra::sys
