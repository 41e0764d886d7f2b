#include "platform/Trash.h"

#include "platform/HomeFolder.h"
#include "support/FileProbe.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <thread>

namespace tidra::sys {
namespace {

using Status = Outcome::Status;
using test::exists;
using test::names;
using test::readFile;

// Uses lstat so a link reports its own mode, and keeps the setuid, setgid and sticky bits as well
// as the permissions. A missing path gives 0, so a 0700 check on it fails.
mode_t permissionsOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Only stdout is captured; if popen fails the result is empty, and the exit status is ignored.
std::string runShell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at end of file or on error, which ends the loop.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class TrashTest : public ::testing::Test {
protected:
    std::string home() const { return fs.path("home"); }
    // This is the default home Trash, used unless XDG_DATA_HOME points elsewhere for the user's
    // own home.
    std::string trash(const std::string& relative) const { return fs.path("home/.local/share/Trash/" + relative); }

    test::TempHome fs;
};

// The entry and its folder as they are now, seen from the moment `since`.
Trash::Expected seen(const std::string& path, std::int64_t since) {
    // The folder goes through stat, so a linked folder gives its target's identity, while the
    // entry goes through lstat. The parent comes from cutting the path at its last '/'.
    struct stat folder {}, entry {};
    EXPECT_EQ(::stat(std::string(path.substr(0, path.rfind('/'))).c_str(), &folder), 0);
    EXPECT_EQ(::lstat(path.c_str(), &entry), 0);
    return {folder.st_dev, folder.st_ino, entry.st_dev, entry.st_ino, since};
}

// A move that expects an entry takes it only as it was seen: not another renamed into its place
// or its folder's, nor the entry written since; what stays is left as it stands. A look ahead
// of the move (changeSince) gives the very reason the move then gives.
TEST_F(TrashTest, AnExpectedEntryMovesOnlyAsItWasSeen) {
    // A null reason marks the one case expected to move; the others must fail with that exact
    // reason.
    const struct {
        const char* what;
        std::function<void(const std::string& file)> change;
        const char* reason;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, nullptr},
        {"renamed over", [&](const std::string& file) { std::rename(fs.text("home/new", "new").c_str(), file.c_str()); },
         "replaced since the scan; it stays"},
        {"written", [&](const std::string& file) { fs.text(file.substr(fs.root().size() + 1), "new"); },
         "written since the scan; it stays"},
        {"its folder replaced",
         [&](const std::string& file) {
             // The folder is renamed aside and a fresh one is made at the old path holding a new
             // film.mkv, so the file's own identity and the folder's both differ from what was
             // seen.
             const std::string folder = file.substr(0, file.rfind('/'));
             std::rename(folder.c_str(), (folder + ".old").c_str());
             fs.text(file.substr(fs.root().size() + 1), "new");
         },
         "its folder was replaced since the scan; it stays"},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each round writes into its own Videos1 to Videos4 folder, so an earlier round's change
        // cannot reach a later one.
        const std::string file = fs.text("home/Videos" + std::to_string(++round) + "/film.mkv", "old");
        // Seen a moment after it was written, as a search that began later would see it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The 20 ms sleeps on each side put the coarse clock reading clearly after the write and
        // clearly before the change, so "since" separates the two times.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const auto expected = seen(file, std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.change(file);
        // changeSince gives an empty string when nothing changed, and the same text move then
        // reports when something did.
        EXPECT_EQ(Trash::changeSince(file, expected), c.reason ? c.reason : "") << c.what;
        std::string trashed;
        const auto outcome = Trash::move(file, home(), trashed, expected);
        if (!c.reason) {
            EXPECT_EQ(outcome.status, Status::done) << c.what;
            EXPECT_EQ(readFile(trashed), "old") << c.what;
            continue;
        }
        // A refused move leaves the place empty and the new content where it stood.
        EXPECT_EQ(outcome.status, Status::failed) << c.what;
        EXPECT_EQ(outcome.reason, c.reason) << c.what;
        EXPECT_TRUE(trashed.empty()) << c.what;
        EXPECT_EQ(readFile(file), "new") << c.what;
    }
    // Only the unchanged round reaches the Trash, so one entry and one record remain.
    EXPECT_EQ(names(trash("files")), std::vector<std::string>{"film.mkv"});
    EXPECT_EQ(names(trash("info")), std::vector<std::string>{"film.mkv.trashinfo"});
}

// The name holds a space and a percent sign, which the record's Path must encode as %20 and %25.
TEST_F(TrashTest, MovesIntoTheHomeTrashWithARecord) {
    const std::string file = fs.text("home/Library/Caches/x/report 1%.txt", "content");
    ASSERT_EQ(Trash::move(file, home()).status, Status::done);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(readFile(trash("files/report 1%.txt")), "content");
    const std::string record = readFile(trash("info/report 1%.txt.trashinfo"));
    // DeletionDate has seconds and no time zone, and the record ends with a newline.
    const std::regex shape("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(record, match, shape)) << record;
    EXPECT_EQ(match[1], fs.path("home/Library/Caches/x/report%201%25.txt"));
    // Every folder that move makes on the way to files/ is made with mode 0700.
    for (const char* folder : {".local", ".local/share", ".local/share/Trash", ".local/share/Trash/files"})
        EXPECT_EQ(permissionsOf(fs.path(std::string("home/") + folder)), 0700u) << folder;
}

// report.2 sits in files/ without a record. The second move skips to report.3 rather than reuse
// it, and info/ ends with only the two real records.
TEST_F(TrashTest, AClashPicksANewNameAndLeavesNoStrayRecord) {
    ASSERT_EQ(Trash::move(fs.text("home/a/report", "a"), home()).status, Status::done);
    fs.text("home/.local/share/Trash/files/report.2", "orphan without a record");
    ASSERT_EQ(Trash::move(fs.text("home/b/report", "b"), home()).status, Status::done);
    EXPECT_EQ(readFile(trash("files/report")), "a");
    EXPECT_EQ(readFile(trash("files/report.2")), "orphan without a record");
    EXPECT_EQ(readFile(trash("files/report.3")), "b");
    EXPECT_EQ(names(trash("info")), (std::vector<std::string>{"report.3.trashinfo", "report.trashinfo"}));
}

// home/up is a link, so a path through it is refused. The link under Caches is moved as a link,
// and its target outside is left as it was. A path that does not exist gives missing.
TEST_F(TrashTest, LinksAreTrashedThemselvesAndLinksAboveAreRefused) {
    fs.file("outside/keep");
    fs.symlink("home/Library/Caches/link", fs.path("outside"));
    fs.symlink("home/up", fs.path("outside"));
    EXPECT_EQ(Trash::move(fs.path("home/up/keep"), home()).reason, "a folder above it is a symbolic link");
    ASSERT_EQ(Trash::move(fs.path("home/Library/Caches/link"), home()).status, Status::done);
    EXPECT_TRUE(test::isLink(trash("files/link")));
    EXPECT_TRUE(exists(fs.path("outside/keep")));
    EXPECT_EQ(Trash::move(fs.path("home/gone"), home()).status, Status::missing);
}

// Both paths carry a NUL inside the std::string, which move must refuse before any system call
// sees it.
TEST_F(TrashTest, APathHoldingANulByteIsRefused) {
    fs.file("home/Library/Caches/x");
    // The kernel would stop at the NUL and move Caches, or x, instead.
    for (const std::string& path : {fs.path("home/Library/Caches/x/..") + '\0', fs.path("home/Library/Caches/x") + '\0' + "y"})
        EXPECT_EQ(Trash::move(path, home()).reason, "not a path that can be trashed");
    EXPECT_TRUE(exists(fs.path("home/Library/Caches/x")));
}

// .local itself is a link into dotfiles; this does not count as a link above the entry, and the
// Trash lands inside the link's target.
TEST_F(TrashTest, ALinkedDataFolderStillLeadsToTheUsersTrash) {
    fs.dir("home/dotfiles/local");
    fs.symlink("home/.local", fs.path("home/dotfiles/local"));
    ASSERT_EQ(Trash::move(fs.text("home/Library/Caches/x", "x"), home()).status, Status::done);
    EXPECT_EQ(readFile(fs.path("home/dotfiles/local/share/Trash/files/x")), "x");
}

// Desktops keep the home Trash in $XDG_DATA_HOME: for the user's own home the
// Trash goes there, made as needed; a relative value is ignored, and another home (a fixture,
// --home) keeps its own.
TEST_F(TrashTest, TheHomeTrashFollowsXdgDataHome) {
    // HOME is set to the fixture home, so it counts as the user's own home for homeTrash.
    const test::ScopedVariable user("HOME", home());
    struct Case {
        std::string dataHome;
        std::string trashHome; // the home asked for
        std::string trash;
    };
    // A trailing slash still gives data/Trash, a value outside home is taken as given, a relative
    // value falls back to .local/share, and another home ignores the variable.
    const Case cases[] = {
        {fs.path("home/data/"), home(), fs.path("home/data/Trash")},
        {fs.path("elsewhere/share"), home(), fs.path("elsewhere/share/Trash")},
        {"relative/share", home(), fs.path("home/.local/share/Trash")},
        {fs.path("home/data"), fs.path("other"), fs.path("other/.local/share/Trash")},
    };
    for (const auto& c : cases) {
        const test::ScopedVariable data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(homeTrash(c.trashHome), c.trash) << c.dataHome;
    }
    const test::ScopedVariable data("XDG_DATA_HOME", fs.path("home/data"));
    std::string trashed;
    ASSERT_EQ(Trash::move(fs.text("home/Library/Caches/x", "x"), home(), trashed).status, Status::done);
    EXPECT_EQ(trashed, fs.path("home/data/Trash/files/x"));
    EXPECT_EQ(readFile(trashed), "x");
    EXPECT_EQ(names(fs.path("home/data/Trash/info")), std::vector<std::string>{"x.trashinfo"});
    // With XDG_DATA_HOME in force the default .local/share/Trash is never made.
    EXPECT_FALSE(exists(fs.path("home/.local/share/Trash")));
    for (const char* folder : {"data", "data/Trash", "data/Trash/files"})
        EXPECT_EQ(permissionsOf(fs.path(std::string("home/") + folder)), 0700u) << folder;
}

TEST_F(TrashTest, AFailedMoveTakesItsRecordBack) {
    fs.file("home/Library/Caches/locked/file");
    // Home is given to uid and gid 65534, so the Trash folders and record can be made there, while
    // the file's own folder stays with the test's user and the rename out of it is denied.
    ASSERT_EQ(::chown(home().c_str(), 65534, 65534), 0);
    const std::string answer = test::runAsNobody([&] {
        return Trash::move(fs.path("home/Library/Caches/locked/file"), home()).reason;
    });
    EXPECT_EQ(answer, "Permission denied");
    EXPECT_TRUE(exists(fs.path("home/Library/Caches/locked/file")));
    EXPECT_TRUE(exists(trash("info")));
    // info/ itself remains, but the record written before the failed rename is gone.
    EXPECT_TRUE(names(trash("info")).empty());
}

// The mover learns where its own entry landed, a clash's new name included; a second mover of
// the same path finds nothing and learns no place, however the two race.
TEST_F(TrashTest, OnlyTheMoverLearnsWhereItsEntryLanded) {
    // A file already at files/x makes the mover's entry land at x.2. The "stale" value must be
    // overwritten, and a later missing move must clear it.
    fs.text("home/.local/share/Trash/files/x", "earlier");
    const std::string file = fs.text("home/a/x", "mine");
    std::string trashed = "stale";
    ASSERT_EQ(Trash::move(file, home(), trashed).status, Status::done);
    EXPECT_EQ(trashed, trash("files/x.2"));
    EXPECT_EQ(readFile(trashed), "mine");
    EXPECT_EQ(Trash::move(file, home(), trashed).status, Status::missing);
    EXPECT_EQ(trashed, "");

    // Two threads race to move the same folder fifty times; in each round exactly one learns a
    // place, and the folder's file f is found there.
    for (int round = 0; round < 50; ++round) {
        const std::string tree = fs.path("home/b/t" + std::to_string(round));
        fs.file("home/b/t" + std::to_string(round) + "/f", 10);
        std::string first, second;
        std::thread other([&] { Trash::move(tree, home(), second); });
        Trash::move(tree, home(), first);
        other.join();
        ASSERT_NE(first.empty(), second.empty()) << "round " << round << ": " << first << " | " << second;
        EXPECT_TRUE(exists((first.empty() ? second : first) + "/f"));
    }
}

TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrashAndNeverACopy) {
    for (const char* folder : {"home/vol", "home/ro", "home/open"}) fs.dir(folder);
    const std::string uid = std::to_string(::getuid());
    // Runs in a mount namespace so tmpfs mounts stay private. vol gets a fresh .Trash-uid, ro is
    // read-only so none can be made, and open already has one with mode 0777.
    const auto answer = test::runInMountNamespace([&] {
        for (const char* folder : {"home/vol", "home/ro", "home/open"})
            if (!test::mountTmpfs(fs.path(folder))) return std::string("no mount");
        fs.text("home/vol/sub/x", "on the volume");
        fs.file("home/ro/y");
        fs.file("home/open/z");
        fs.dir("home/open/.Trash-" + uid, 0777);
        if (!test::remountReadOnly(fs.path("home/ro"))) return std::string("no remount");
        std::string trashed;
        std::string out = Trash::move(fs.path("home/vol/sub/x"), home(), trashed).reason + "|";
        out += readFile(fs.path("home/vol/.Trash-" + uid + "/files/x")) + "|";
        out += (trashed == fs.path("home/vol/.Trash-" + uid + "/files/x") ? "landed|" : trashed + "|");
        out += std::to_string(permissionsOf(fs.path("home/vol/.Trash-" + uid))) + "|";
        out += Trash::move(fs.path("home/ro/y"), home()).reason + "|";
        out += Trash::move(fs.path("home/open/z"), home()).reason + "|";
        return out + std::to_string(exists(fs.path("home/ro/y"))) + std::to_string(exists(fs.path("home/open/z")));
    });
    if (!answer) GTEST_SKIP() << "needs root to mount a tmpfs inside unshare -m";
    // An empty first reason means success, and 448 is 0700 in decimal. The last two characters say
    // both refused files still exist.
    EXPECT_EQ(*answer, "|on the volume|landed|448|"
                      "is on another volume whose trash folder cannot be made (Read-only file system)|"
                      "is on another volume whose trash folder is not safe to use|11");
    // A file on another volume is never copied into the home Trash.
    EXPECT_TRUE(names(trash("files")).empty());
}

// The name mixes quotes, $(id) and a non-ASCII letter, and the 8-byte content holds a NUL and
// 0xff. Both must survive the trash-cli round trip untouched.
TEST_F(TrashTest, TrashCliListsAndRestoresWhatWeTrashed) {
    const std::string name = "odd name 'q' \"d\" $(id) é";
    const std::string content = std::string("bytes\0\xff\n", 8);
    const std::string file = fs.text("home/Library/Caches/k/" + name, content);
    ASSERT_EQ(Trash::move(file, home()).status, Status::done);
    // XDG_DATA_HOME is removed so trash-cli looks in HOME's .local/share/Trash, where move put the
    // entry.
    const std::string env = "HOME='" + home() + "' env -u XDG_DATA_HOME ";
    const std::string listed = runShell(env + "trash-list");
    EXPECT_NE(listed.find(" " + file + "\n"), std::string::npos) << listed;
    // trash-restore is given the folder, which holds no quote, and "0" on stdin picks the first
    // entry listed.
    runShell("echo 0 | " + env + "trash-restore '" + fs.path("home/Library/Caches/k") + "' >/dev/null 2>&1");
    EXPECT_EQ(readFile(file), content);
    EXPECT_TRUE(names(trash("files")).empty());
}

// Letters, digits, '-', '.', '_', '~' and '/' pass through unchanged; every other byte becomes %XX
// in upper-case hex, so the two UTF-8 bytes of é give %C3%A9.
TEST(TrashEncodeTest, PercentEncodesAllButPlainBytes) {
    const std::pair<std::string, std::string> rows[] = {
        {"/Az09-._~/x", "/Az09-._~/x"},
        {"/a b/c%d", "/a%20b/c%25d"},
        {"/\xff\n", "/%FF%0A"},
        {"/é", "/%C3%A9"},
        {"/$(id)'\"", "/%24%28id%29%27%22"},
    };
    for (const auto& [path, encoded] : rows) EXPECT_EQ(Trash::encodePath(path), encoded);
}

TEST(TrashEncodeTest, RecordHoldsTheEncodedPathAndALocalDate) {
    const std::regex shape("\\[Trash Info\\]\nPath=/a%20b/c\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    // record() takes a raw path and writes it percent-encoded, with the local time as
    // DeletionDate.
    const std::string record = Trash::record("/a b/c");
    EXPECT_TRUE(std::regex_match(record, shape)) << record;
}

} // namespace
} // namespace tidra::sys
