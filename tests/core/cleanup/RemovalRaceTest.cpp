// Removals raced by processes swapping the folders being removed for links, in a tight loop.
// A cleaner run by root on a home that belongs to an ordinary user, while two processes of that
// user keep swapping each folder of the paths being removed, and the folder above them, for
// links to ~/.ssh or to a root-owned tree outside the home, and a third may rename ~/.ssh's
// files over the names being removed, or one alone exchange them with its folders; and the
// removal of a worktree and the emptying of the Trash, raced by a process of the same user.
// Whoever wins each race, nothing outside the folders chosen may go. TIDRA_RACE_ROUNDS sets the
// rounds (the benchmark script runs more).
#include "cleanup/Cleaner.h"

#include "cleanup/PinnedAction.h"
#include "cleanup/PinnedFolder.h"
#include "platform/PathText.h"
#include "platform/SafeRemove.h"
#include "support/FileProbe.h"
#include "support/GitFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tidra {
namespace {

constexpr uid_t kNobody = 65534;

int roundsToRun(int usual = 100) {
    const char* text = std::getenv("TIDRA_RACE_ROUNDS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : usual;
}

// One move of the attacker: the folder and where its stand-in link points.
struct Swap {
    std::string folder;
    std::string link;   // a link prepared beside the folder, for RENAME_EXCHANGE
    std::string away;   // where the folder goes while a link takes its name
    std::string target; // what the links point to
};

// A moment for the cleaner to meet the swapped state.
void pause(unsigned spins = 200) {
    for (unsigned spin = 0; spin < spins; ++spin) asm volatile("");
}

// The seed of the file racer's first round; each round takes the next. TIDRA_RACE_SEED replays
// the round a failure names.
std::uint64_t firstSeed() {
    const char* text = std::getenv("TIDRA_RACE_SEED");
    return text && *text ? std::strtoull(text, nullptr, 10) : 1;
}

// A xorshift step: the same moves and pauses for the same seed.
std::uint64_t nextRandom(std::uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Swaps forever, as the user; only async-signal-safe calls after the fork.
[[noreturn]] void attack(const std::vector<Swap>& swaps) {
    for (unsigned i = 0;; ++i) {
        const Swap& s = swaps[i % swaps.size()];
        if ((i / swaps.size()) % 2 == 0) {
            ::renameat2(AT_FDCWD, s.folder.c_str(), AT_FDCWD, s.link.c_str(), RENAME_EXCHANGE);
            pause();
            ::renameat2(AT_FDCWD, s.folder.c_str(), AT_FDCWD, s.link.c_str(), RENAME_EXCHANGE);
        } else if (::rename(s.folder.c_str(), s.away.c_str()) == 0) {
            ::symlink(s.target.c_str(), s.folder.c_str());
            pause();
            ::unlink(s.folder.c_str());
            ::rename(s.away.c_str(), s.folder.c_str());
        }
    }
}

// Puts back what the attacker may have left swapped: the folder at its name, links gone.
void putBackSwapped(const std::vector<Swap>& swaps) {
    for (const auto& s : swaps) {
        if (test::isLink(s.folder)) ::unlink(s.folder.c_str());
        if (!test::exists(s.folder)) ::rename((test::isLink(s.link) ? s.away : s.link).c_str(), s.folder.c_str());
        ::unlink(s.link.c_str());
    }
}

// The regular files below `folder` with their contents, links not followed.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink()) all[entry.path().string()] = test::readFile(entry.path());
    return all;
}

// Races of the user's own process against a cleaner of the same user: it exchanges the folder
// being removed with a link, or moves it away and links its name, over and over.
class SameUserRace : public ::testing::Test {
protected:
    // A swap of `folder` for a link to `target`, its link prepared beside it.
    void addSwap(const std::string& folder, const std::string& target) {
        swaps_.push_back({folder, folder + ".link", folder + ".away", target});
    }

    pid_t startAttacker() {
        for (const auto& s : swaps_) ::symlink(s.target.c_str(), s.link.c_str());
        const pid_t pid = ::fork();
        if (pid == 0) attack(swaps_);
        return pid;
    }

    void stopAttacker(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        putBackSwapped(swaps_);
    }

    std::vector<Swap> swaps_;
};

// git removed a worktree by its path, and so whatever a link put there led to: here a copy of
// the worktree the user keeps elsewhere, which git takes for the worktree itself.
class WorktreeRaceTest : public SameUserRace {
protected:
    WorktreeRaceTest() {
        git.ignore("node_modules");
        addSwap(wt, copy);
    }

    void pinAsAScanDoes(CleanupAction::RemoveWorktree& remove) const {
        const auto pinned = PinnedAction::of(CleanupAction::Delete{{wt}}, git.home.root(), PinnedFolder::fineNow());
        const auto& erase = std::get<CleanupAction::Delete>(pinned.value);
        ASSERT_EQ(erase.measured.size(), 1u);
        remove.folder = erase.measured.front().folder;
        remove.pinnedAt = erase.measured.front().pinnedAt;
        remove.folders = erase.folders;
    }

    test::GitFixture git;
    const std::string wt = git.home.path("wt/feature");
    const std::string copy = git.home.path("work/feature");
};

TEST_F(WorktreeRaceTest, NothingBesideTheWorktreeGoesWhoeverRaces) {
    const Cleaner cleaner(PathGuard(git.home.root(), git.home.path("Applications"), ""));
    const int rounds = roundsToRun(30);
    for (int round = 0; round < rounds; ++round) {
        test::runGit(git.repo(), {"worktree", "add", "-q", "--detach", wt});
        git.write(wt, "node_modules/lib/index.js", "module");
        std::filesystem::remove_all(copy);
        git.home.dir("work");
        std::filesystem::copy(wt, copy, std::filesystem::copy_options::recursive);
        const auto outside = filesBelow(copy);
        const auto folder = sys::FileStatus::of(wt).value();
        CleanupAction::RemoveWorktree remove{git.repo(), wt, {wt + "/node_modules"}, folder.device, folder.inode};
        // Every other round pinned as a project scan pins it, so its files go by the reading.
        if (round % 2 == 1) pinAsAScanDoes(remove);
        const pid_t attacker = startAttacker();
        ASSERT_GT(attacker, 0);
        cleaner.perform(remove);
        stopAttacker(attacker);
        ASSERT_EQ(filesBelow(copy), outside) << "round " << round << " of " << rounds;
        ASSERT_EQ(test::readFile(git.repo() + "/README"), "hello") << "round " << round << " of " << rounds;
        sys::SafeRemove::remove(wt);
        test::runGit(git.repo(), {"worktree", "prune"});
    }
}

// Emptying the Trash removed the names it measured by their paths, and so, with the Trash
// exchanged for a link to ~/work, ~/work's own "files/olddir".
class TrashRaceTest : public SameUserRace {
protected:
    TrashRaceTest() {
        for (const char* tree : {"home/work", "home/.local/share/Trash"}) {
            for (int i = 0; i < 6; ++i) fs.text(std::string(tree) + "/files/olddir/d/f" + std::to_string(i), tree);
            fs.text(std::string(tree) + "/info/olddir.trashinfo", tree);
        }
        addSwap(trash, fs.path("home/work"));
        addSwap(trash + "/files", fs.path("home/work/files"));
    }

    // The Delete the Trash row makes of what it measured.
    CleanupAction measured() const {
        PinnedFolder::awaitPast(PinnedFolder::fineNow());
        const auto files = PinnedFolder::read(fs.path("home"), trash + "/files").value();
        const auto info = PinnedFolder::read(fs.path("home"), trash + "/info").value();
        CleanupAction::Delete erase;
        for (const auto& [name, identity] : files.entries) {
            erase.paths.push_back(trash + "/files/" + name);
            erase.measured.push_back({files.identity, identity, false, files.readAt});
            erase.paths.push_back(trash + "/info/" + name + ".trashinfo");
            erase.measured.push_back({info.identity, info.of(name + ".trashinfo"), true, info.readAt});
        }
        erase.folders = MeasuredFolders::read({trash + "/files"});
        return erase;
    }

    test::TempHome fs;
    const std::string trash = fs.path("home/.local/share/Trash");
};

TEST_F(TrashRaceTest, NothingOutsideTheTrashGoesWhoeverRaces) {
    const Cleaner cleaner(PathGuard(fs.path("home"), fs.path("Applications"), ""));
    const auto outside = filesBelow(fs.path("home/work"));
    const int rounds = roundsToRun();
    int emptied = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 6; ++i) fs.text("home/.local/share/Trash/files/olddir/d/f" + std::to_string(i), "trashed");
        fs.text("home/.local/share/Trash/info/olddir.trashinfo", "record");
        const auto action = measured();
        ASSERT_EQ(std::get<CleanupAction::Delete>(action.value).paths.size(), 2u);
        const pid_t attacker = startAttacker();
        ASSERT_GT(attacker, 0);
        cleaner.perform(action);
        stopAttacker(attacker);
        ASSERT_EQ(filesBelow(fs.path("home/work")), outside) << "round " << round << " of " << rounds;
        emptied += test::names(trash + "/files").empty() ? 1 : 0;
    }
    EXPECT_GT(emptied, 0);
}

// One folder the home's user keeps swapping: exchanged with a link beside it, or moved away
// while a link takes its name.
struct FolderSwap {
    std::string parent;     // the folder holding it
    std::string name;
    std::string link;       // a link beside it, for RENAME_EXCHANGE
    std::string awayFolder; // where it goes while a link takes its name: ~/.ssh, or its parent
    std::string away;
    std::string target;     // what the links point to
};

// Swaps forever through `fds`, two descriptors a swap (its parent, its away folder), opened
// before any swap began: whatever links the swaps leave in place, these moves never follow
// one. Only async-signal-safe calls after the fork.
[[noreturn]] void attackThroughFolders(const std::vector<FolderSwap>& swaps, const std::vector<int>& fds) {
    for (unsigned i = 0;; ++i) {
        const std::size_t k = i % swaps.size();
        const FolderSwap& s = swaps[k];
        const int parent = fds[2 * k], awayFolder = fds[2 * k + 1];
        if ((i / swaps.size()) % 2 == 0) {
            ::renameat2(parent, s.name.c_str(), parent, s.link.c_str(), RENAME_EXCHANGE);
            pause();
            ::renameat2(parent, s.name.c_str(), parent, s.link.c_str(), RENAME_EXCHANGE);
        } else if (::renameat(parent, s.name.c_str(), awayFolder, s.away.c_str()) == 0) {
            ::symlinkat(s.target.c_str(), parent, s.name.c_str());
            pause();
            ::unlinkat(parent, s.name.c_str(), 0);
            ::renameat(awayFolder, s.away.c_str(), parent, s.name.c_str());
        }
    }
}

// The same swaps by whole paths, as a shell's `mv` would make them: while another racer has a
// folder above linked to ~/.ssh, these moves go through the link and carry ~/.ssh's own
// folders into the paths being removed, and the cache's out to ~/.ssh.
[[noreturn]] void attackByPath(const std::vector<FolderSwap>& swaps, const std::vector<std::string>& paths) {
    for (unsigned i = 0;; ++i) {
        const std::size_t k = i % swaps.size();
        const FolderSwap& s = swaps[k];
        const char* folder = paths[3 * k].c_str();
        const char* link = paths[3 * k + 1].c_str();
        const char* away = paths[3 * k + 2].c_str();
        if ((i / swaps.size()) % 2 == 0) {
            ::renameat2(AT_FDCWD, folder, AT_FDCWD, link, RENAME_EXCHANGE);
            pause();
            ::renameat2(AT_FDCWD, folder, AT_FDCWD, link, RENAME_EXCHANGE);
        } else if (::rename(folder, away) == 0) {
            ::symlink(s.target.c_str(), folder);
            pause();
            ::unlink(folder);
            ::rename(away, folder);
        }
    }
}

// One move of the file racer: the ~/.ssh file `key` renamed into a folder being removed under
// `name` (one of the cache's files, or a name of its own) and back.
struct FileMove {
    std::string key;
    std::size_t folder; // among the folders opened for the racer
    std::string name;
};

// Puts `from` in `fromFolder` at `to` in `toFolder`, taking what stood there in its place: an
// exchange, never a rename over, so the racer itself unlinks nothing, though a removal that
// moves a file aside for a moment may leave one of its keys where it would rename another.
int swapInto(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE) == 0) return 0;
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

// Moves ~/.ssh's files into the folders being removed, over the names there, and out again,
// forever, in an order and with pauses drawn from `seed`, through descriptors opened before any
// move: whatever the other racers swap, a file lands in the cache's own folder. Only
// async-signal-safe calls after the fork.
[[noreturn]] void moveFiles(const std::vector<FileMove>& moves, int ssh, const std::vector<int>& folders, std::uint64_t seed) {
    for (std::uint64_t state = seed * 2 + 1;;) {
        const FileMove& m = moves[nextRandom(state) % moves.size()];
        if (swapInto(ssh, m.key.c_str(), folders[m.folder], m.name.c_str()) != 0) continue;
        pause(unsigned(nextRandom(state) % 2000));
        swapInto(folders[m.folder], m.name.c_str(), ssh, m.key.c_str());
    }
}

enum class Racer { throughFolders, byPath, movingFiles, exchangingFolders };

// A cleaner run by root on a home that belongs to an ordinary user, while two processes of that
// user keep swapping each folder of the paths being removed, and the folder above them, for
// links to ~/.ssh and to a root-owned tree outside the home, or move it into ~/.ssh and link
// its name; with a third, moving files, that renames ~/.ssh's files into the cache's folders,
// over the cache's own files or beside them, and back out; or with one alone that exchanges
// them with the cache's folders and back. Both protected trees hold the cache's own names at
// every level, so a removal led astray by a link, a path looked up again or a climb back up
// from a moved folder would meet them; each of their files has a second link in a vault, so a
// file deleted is told from one a racer moved.
class RemovalRaceTest : public ::testing::TestWithParam<Racer> {
protected:
    RemovalRaceTest() {
        const std::vector<std::vector<std::string>> racers = {{"app", "app/t/a", "app/t/x", "app/t/w"},
                                                              {"app/t", "app/t/a/b", "app/t/x/y"}};
        for (const auto& folders : racers) {
            racers_.emplace_back();
            for (const auto& folder : folders) addSwaps(racers_.back(), folder);
        }
    }

    // The cache's files, below Library/Caches.
    static const std::vector<std::string>& cacheFiles() {
        static const std::vector<std::string> files = [] {
            std::vector<std::string> all = {"app/t/top"};
            for (const char* dir : {"a/b", "a/b/c", "x/y/z", "x/y/v", "x/u", "w/s"})
                for (int i = 0; i < 6; ++i) all.push_back("app/t/" + std::string(dir) + "/f" + std::to_string(i));
            return all;
        }();
        return files;
    }

    // Every tail of a cache file's path: what a link put at any level of the cache would meet.
    static const std::vector<std::string>& protectedNames() {
        static const std::vector<std::string> names = [] {
            std::set<std::string> all = {"id_ed25519"};
            for (const auto& file : cacheFiles())
                for (std::size_t at = 0; at != std::string::npos; at = file.find('/', at + 1))
                    all.insert(file.substr(at == 0 ? 0 : at + 1));
            return std::vector<std::string>(all.begin(), all.end());
        }();
        return names;
    }

    static constexpr const char* protectedTrees[] = {"home/.ssh", "outside/tree"};

    std::string home(const std::string& relative) const { return fs.path("home/" + relative); }
    std::string cache(const std::string& relative) const { return home("Library/Caches/" + relative); }
    std::string vault(std::size_t tree, std::size_t name) const {
        return fs.path("vault/" + std::to_string(tree) + "-" + std::to_string(name));
    }

    // The protected files deleted, wherever a racer may have moved them; empty when none.
    std::vector<std::string> deleted() const {
        std::vector<std::string> lost;
        for (std::size_t tree = 0; tree < std::size(protectedTrees); ++tree)
            for (std::size_t name = 0; name < protectedNames().size(); ++name) {
                struct stat status {};
                if (::stat(vault(tree, name).c_str(), &status) != 0 || status.st_nlink < 2)
                    lost.push_back(std::string(protectedTrees[tree]) + "/" + protectedNames()[name]);
            }
        return lost;
    }

    // The protected files gone from their places or changed; empty when all are intact.
    std::vector<std::string> displaced() const {
        std::vector<std::string> lost;
        for (const char* tree : protectedTrees)
            for (const auto& name : protectedNames())
                if (test::readFile(fs.path(std::string(tree) + "/" + name)) != name) lost.push_back(std::string(tree) + "/" + name);
        return lost;
    }

    void addSwaps(std::vector<FolderSwap>& swaps, const std::string& relative) {
        const std::string folder = cache(relative);
        const std::string parent(sys::PathText::parentFolder(folder));
        const std::string name(sys::PathText::lastComponent(folder));
        swaps.push_back({parent, name, name + ".slink", home(".ssh"), name + ".away", home(".ssh")});
        swaps.push_back({parent, name, name + ".olink", parent, name + ".away", fs.path("outside/tree")});
    }

    // The protected trees, the cache tree and the links of the swaps for one round, the home
    // handed to the user.
    void buildRound() {
        fs.dir("vault", 0700);
        for (std::size_t tree = 0; tree < std::size(protectedTrees); ++tree)
            for (std::size_t name = 0; name < protectedNames().size(); ++name) {
                const auto file = std::string(protectedTrees[tree]) + "/" + protectedNames()[name];
                fs.text(file, protectedNames()[name]);
                ASSERT_EQ(::link(fs.path(file).c_str(), vault(tree, name).c_str()), 0) << file;
            }
        fs.dir("home/.local/share/Trash");
        for (const auto& file : cacheFiles()) fs.file("home/Library/Caches/" + file);
        for (const auto& swaps : racers_)
            for (const auto& s : swaps) ASSERT_EQ(::symlink(s.target.c_str(), (s.parent + "/" + s.link).c_str()), 0);
        chownTree(home(""));
    }

    static void chownTree(const std::string& path) {
        ::lchown(path.c_str(), kNobody, kNobody);
        if (test::isLink(path)) return;
        for (const auto& name : test::names(path)) chownTree(path + "/" + name);
    }

    // The folders of every swap, opened while nothing is swapped yet, so no racer's moves ever
    // start from a folder reached through another's link.
    std::vector<std::vector<int>> openFolders() const {
        std::vector<std::vector<int>> all;
        for (const auto& swaps : racers_) {
            all.emplace_back();
            for (const auto& s : swaps)
                for (const auto& folder : {s.parent, s.awayFolder})
                    all.back().push_back(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        return all;
    }

    // Each swap's folder, link and away place as whole paths.
    static std::vector<std::string> wholePaths(const std::vector<FolderSwap>& swaps) {
        std::vector<std::string> all;
        for (const auto& s : swaps)
            for (const auto& path : {s.parent + "/" + s.name, s.parent + "/" + s.link, s.awayFolder + "/" + s.away})
                all.push_back(path);
        return all;
    }

    static bool becomeTheUser() {
        return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    }

    // The folders of the cache's tree below its top, each with the files it holds.
    static std::map<std::string, std::vector<std::string>> cacheFolders() {
        std::map<std::string, std::vector<std::string>> all;
        for (const auto& file : cacheFiles()) {
            const auto slash = file.rfind('/');
            all[file.substr(0, slash)].push_back(file.substr(slash + 1));
            for (auto up = file.rfind('/', slash - 1); file.substr(0, up) != "app"; up = file.rfind('/', up - 1))
                all[file.substr(0, up)];
        }
        return all;
    }

    // The names of the folders each folder of the cache's tree holds.
    static std::map<std::string, std::vector<std::string>> cacheSubfolders() {
        std::map<std::string, std::vector<std::string>> all;
        for (const auto& [folder, files] : cacheFolders()) {
            const auto slash = folder.rfind('/');
            const std::string parent = folder.substr(0, slash);
            if (cacheFolders().contains(parent)) all[parent].push_back(folder.substr(slash + 1));
        }
        return all;
    }

    // A racer moving ~/.ssh's files into every folder of the cache, over each of its files and
    // under a name of their own, and out again; or, `intoFolders`, exchanging them with each
    // of the cache's folders. Started before the swappers: its folders are the cache's own
    // wherever those move them.
    pid_t startFileMover(std::uint64_t seed, bool intoFolders) const {
        static const std::vector<std::string> keys = {"id_ed25519", "top", "f0", "f1", "f2", "f3", "f4", "f5"};
        static const std::vector<std::string> none;
        const auto subfolders = cacheSubfolders();
        std::vector<FileMove> moves;
        std::vector<int> folders;
        for (const auto& [folder, files] : cacheFolders()) {
            folders.push_back(::open(cache(folder).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const auto found = subfolders.find(folder);
            const auto& names = !intoFolders ? files : found != subfolders.end() ? found->second : none;
            for (const auto& key : keys) {
                for (const auto& name : names) moves.push_back({key, folders.size() - 1, name});
                if (!intoFolders) moves.push_back({key, folders.size() - 1, key + ".moved"});
            }
        }
        const int ssh = ::open(home(".ssh").c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!becomeTheUser()) ::_exit(3);
            moveFiles(moves, ssh, folders, seed);
        }
        ::close(ssh);
        for (const int fd : folders) ::close(fd);
        return pid;
    }

    // The racers of `kind`; a file mover's moves drawn from `seed`. One exchanging files with
    // folders races alone: the swappers unlink by name the links they put, and would take a
    // file it exchanged in meanwhile themselves.
    std::vector<pid_t> startAttackers(Racer kind, std::uint64_t seed) {
        std::vector<pid_t> pids;
        if (kind == Racer::movingFiles || kind == Racer::exchangingFolders)
            pids.push_back(startFileMover(seed, kind == Racer::exchangingFolders));
        if (kind == Racer::exchangingFolders) return pids;
        const auto fds = openFolders();
        for (std::size_t r = 0; r < racers_.size(); ++r) {
            const auto paths = wholePaths(racers_[r]);
            const pid_t pid = ::fork();
            if (pid == 0) {
                if (!becomeTheUser()) ::_exit(3);
                if (kind == Racer::byPath) attackByPath(racers_[r], paths);
                attackThroughFolders(racers_[r], fds[r]);
            }
            pids.push_back(pid);
        }
        for (const auto& racer : fds)
            for (const int fd : racer) ::close(fd);
        return pids;
    }

    static void stop(const std::vector<pid_t>& pids) {
        for (const pid_t pid : pids) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    }

    // Everything of the round gone, wherever the swaps left it.
    void clearRound() {
        for (const char* top : {"home/Library/Caches", "home/.ssh", "home/.local/share/Trash", "outside", "vault"})
            sys::SafeRemove::remove(fs.path(top));
        fs.dir("home/Library/Caches");
    }

    test::TempHome fs;
    std::vector<std::vector<FolderSwap>> racers_;
};

// Races, in a tight loop, every action that removes paths, each pinned as the scan pins it
// before the racers start: the path of the issue that found ~/.ssh/a/b emptied (a Delete of
// <cache>/t/a/b), a Delete of a folder and one inside it, a move to the Trash and the emptying
// of two folders. Whatever a racer through descriptors ends with, no protected file leaves its
// place; whatever a racer by path carries into the cache, and whichever file a racer renames
// over a name already listed for removal or exchanges with a folder, none is deleted.
TEST_P(RemovalRaceTest, NothingButTheShownTreeGoesWhoeverRaces) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to race an ordinary user";
    const Cleaner cleaner(PathGuard(fs.path("home"), fs.path("Applications"), ""));
    const std::string t = cache("app/t");
    const int rounds = roundsToRun(150);
    const std::uint64_t seed = firstSeed();
    for (int round = 0; round < rounds; ++round) {
        buildRound();
        const auto pinned = [&, since = PinnedFolder::fineNow()](const CleanupAction& action) {
            return PinnedAction::of(action, fs.path("home"), since);
        };
        const std::vector<CleanupAction> actions = {
            pinned(CleanupAction::Delete{{t + "/a/b"}}),
            pinned(CleanupAction::Delete{{t + "/x/y", t + "/x"}}),
            pinned(CleanupAction::Trash{{t + "/w/s", t + "/w"}}),
            pinned(CleanupAction::DeleteContents{{t + "/x", t}}),
        };
        const auto attackers = startAttackers(GetParam(), seed + round);
        for (const pid_t attacker : attackers) ASSERT_GT(attacker, 0);
        for (const auto& action : actions) cleaner.perform(action);
        stop(attackers);
        ASSERT_EQ(deleted(), std::vector<std::string>{})
            << "round " << round << " of " << rounds << ", TIDRA_RACE_SEED=" << seed + round;
        if (GetParam() == Racer::throughFolders) {
            ASSERT_EQ(displaced(), std::vector<std::string>{}) << "round " << round << " of " << rounds;
        }
        clearRound();
    }
}

std::string racerName(const ::testing::TestParamInfo<Racer>& info) {
    static const char* const names[] = {"ThroughFolders", "ByPath", "MovingFiles", "ExchangingFolders"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Racers, RemovalRaceTest,
                         ::testing::Values(Racer::throughFolders, Racer::byPath, Racer::movingFiles,
                                           Racer::exchangingFolders),
                         racerName);

} // namespace
} // namespace tidra
