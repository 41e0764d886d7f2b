#include "platform/SafeRemove.h"

#include "platform/NoFollow.h"
#include "platform/OpenFiles.h"
#include "platform/SetAside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidra::sys::SafeRemove {
namespace {

constexpr const char* kOtherVolume = "contains another volume";
constexpr const char* kChanged = "has changed since the scan";

// Names of an open folder; reads through a duplicate so the caller keeps its descriptor.
Listing namesOf(int folder) {
    Listing listing;
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        listing.error = Outcome::errorText(errno);
        if (copy >= 0) ::close(copy);
        return listing;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") listing.names.push_back(name);
    }
    if (errno != 0) listing.error = Outcome::errorText(errno);
    ::closedir(dir);
    return listing;
}

// True when the open folder is the root of a mount or lies on another device than `device`.
bool isOtherVolume(int folder, dev_t device) {
    struct statx sx {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) != 0) return true;
    if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    return ::makedev(sx.stx_dev_major, sx.stx_dev_minor) != device;
}

// Adds the owner's write and search permission to an open folder of ours that lacks them, as
// Go's module cache leaves every folder. Through the descriptor, so it is the very folder the
// walk entered; someone else's folder is never changed.
bool openUp(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0 || st.st_uid != ::geteuid()) return false;
    constexpr mode_t needed = S_IWUSR | S_IXUSR;
    if ((st.st_mode & needed) == needed) return false;
    return ::fchmod(folder, (st.st_mode & 07777) | needed) == 0;
}

// What unlinkAsSeen answers when it found another entry in place of the one seen, and put it
// back; no errno has this value.
constexpr int kPutBack = -1;

// Deeper than any real tree; a deeper one is refused rather than walked without end.
constexpr std::size_t kMaxDepth = 4096;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? Identity{st.st_dev, st.st_ino} : Identity{};
}

std::int64_t changedAt(const struct stat& st) {
    return std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// Files of several links whose other names our own removals took: taking a name changes the
// status of the names left, which would otherwise count as changed since any reading before.
// By (device, inode): the change time before the first name we took, and after the last.
class OwnUnlinks {
public:
    void note(const struct stat& seen, std::int64_t after) {
        const std::lock_guard lock(mutex_);
        auto [found, added] = changes_.try_emplace({seen.st_dev, seen.st_ino}, changedAt(seen), after);
        // Taken after one of ours: changed before that only if it was before.
        if (!added) found->second = {found->second.second == changedAt(seen) ? found->second.first : changedAt(seen), after};
    }
    // The change time of `st` before our own removals changed it; its own when they did not.
    std::int64_t before(const struct stat& st) const {
        const std::lock_guard lock(mutex_);
        const auto found = changes_.find({st.st_dev, st.st_ino});
        return found != changes_.end() && found->second.second == changedAt(st) ? found->second.first : changedAt(st);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, std::pair<std::int64_t, std::int64_t>> changes_;
};

OwnUnlinks& ownUnlinks() {
    static OwnUnlinks unlinks;
    return unlinks;
}

// Whether `reading` measured the entry of status `st`: a folder it saw, or a file or link whose
// status has not changed since it began, but by our own removal of another of its names.
bool measuredIn(const Reading& reading, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return reading.measuredFolder(st.st_dev, st.st_ino);
    // Our own removals only ever make a change time later: one before the reading needs no note.
    return changedAt(st) < reading.readAt || ownUnlinks().before(st) < reading.readAt;
}

// One folder on the way down: its listing, read once, and how far it has been worked through.
struct Level {
    std::string name; // in the folder above
    Identity identity;
    std::vector<std::string> names;
    std::size_t next = 0;
    // The first failure met below, which keeps this folder (and those above) in place.
    Outcome first;
    // Entries below that came after the measuring and were left; this folder stays while any
    // of them is still there.
    std::int64_t kept = 0;
    // Its listing was read again, once, after it was found not empty.
    bool relisted = false;
    // Came after the measuring: nothing in it goes, its files are only counted as kept.
    bool counting = false;

    void note(Outcome outcome) {
        if (outcome.status == Outcome::Status::failed && first.status != Outcome::Status::failed)
            first = std::move(outcome);
    }
};

// Removes trees folder by folder without recursion, holding one descriptor at a time besides
// the caller's: the way down opens each folder by name without following links, the way back
// up opens ".." and checks it is the very folder that was left, so a tree moved meanwhile
// stops the removal instead of leading it elsewhere.
class TreeRemoval {
public:
    // `expected`, when given, is what the entry removed must be; a folder is checked on the
    // descriptor the walk goes down into. `reading`, when given, is what may go below it.
    // `open` tells which files unlinked here stay on the disk for a process that holds them.
    TreeRemoval(int parent, dev_t device, std::optional<Identity> expected, const OpenFiles& open,
                const Reading* reading = nullptr)
        : parent_(parent), device_(device), expected_(expected), open_(open), reading_(reading) {}

    // What went before a failure still went: the outcome counts it in any case.
    Outcome remove(const std::string& name) {
        Outcome outcome = walk(name);
        outcome.bytes = bytes_;
        outcome.held = held_;
        outcome.kept = kept_;
        return outcome;
    }

private:
    Outcome walk(const std::string& name) {
        levels_.push_back(Level{{}, identityOf(parent_), {name}, 0, {}});
        while (!levels_.empty()) {
            if (levels_.back().next < levels_.back().names.size()) step();
            else if (!climb()) return Outcome::failed("was moved while being removed");
        }
        return vanished_ ? Outcome::missing() : std::move(result_);
    }

    int current() const { return levels_.size() == 1 ? parent_ : folder_.fd; }

    // Removes the next entry of the current folder, or goes down into it.
    void step() {
        Level& level = levels_.back();
        const std::string& name = level.names[level.next++];
        // Taken just before the unlink: whether the entry is a folder to go into, and whether
        // this unlink takes its last link, and so its blocks, off the disk.
        struct stat st {};
        const bool known = ::fstatat(current(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (reading_ && !known) return errno == ENOENT ? noteVanished() : level.note(Outcome::failedWith(errno));
        if (level.counting) return count(name, st);
        // Set aside by a removal still running, which takes it or puts it back itself; one a
        // stopped removal left is an entry like any other.
        if (reading_ && SetAside::isHeld(name, changedAt(st))) return;
        // A folder of another volume is refused on the way down, for that reason.
        const bool otherVolume = S_ISDIR(st.st_mode) && st.st_dev != device_;
        if (reading_ && !otherVolume && !measuredIn(*reading_, st))
            return S_ISDIR(st.st_mode) ? descend(name, true) : keep();
        // A folder looked at for what was measured or expected is gone into, never unlinked by
        // name: a file exchanged with it since the look would go in its place.
        if ((reading_ || expected_) && known && S_ISDIR(st.st_mode)) return enter(name);
        // A file some process holds open keeps its blocks until that one closes it. Asked before
        // the unlink, while no other file can have its inode number.
        const bool lastLink = known && st.st_nlink == 1 && !S_ISDIR(st.st_mode) && st.st_blocks > 0;
        const bool held = lastLink && open_.holds(st.st_dev, st.st_ino);
        const int error = reading_ ? unlinkAsSeen(name, st) : unlink(name);
        if (error == kPutBack) return keep();
        if (error == 0) {
            if (lastLink) (held ? held_ : bytes_) += std::int64_t(st.st_blocks) * 512;
            return;
        }
        if (error == ENOENT) return noteVanished();
        if (error != EISDIR) return level.note(Outcome::failedWith(error));
        enter(name);
    }

    // Goes down into the folder `name` to remove what it holds, unless that is too deep.
    void enter(const std::string& name) {
        if (levels_.size() > kMaxDepth) return levels_.back().note(Outcome::failed("is nested too deeply"));
        descend(name, false);
    }

    // Counts what a folder that came after the measuring holds, by its files: the folder
    // itself counts when it holds none.
    void count(const std::string& name, const struct stat& st) {
        if (!S_ISDIR(st.st_mode) || st.st_dev != device_ || levels_.size() > kMaxDepth) return keep();
        descend(name, true);
    }

    // 0 or the errno of `change` (answering the same) to the current folder. A read-only
    // folder inside the tree is opened up and the change tried once more; the parent of the
    // tree is never changed.
    template <typename Change>
    int inTree(const Change& change) {
        const int error = change();
        if (error != EACCES || levels_.size() == 1 || !openUp(folder_.fd)) return error;
        return change();
    }

    // 0 or the errno of unlinking an entry of the current folder, `flags` as unlinkat takes them.
    int unlink(const std::string& name, int flags = 0) {
        return inTree([&] { return ::unlinkat(current(), name.c_str(), flags) == 0 ? 0 : errno; });
    }

    // 0, kPutBack or the errno of unlinking the entry `name` only while it is the one `seen`
    // describes. Between a look and an unlink by name, another file may be renamed over the
    // name; so the entry is first moved to a name of our own, looked at there, and unlinked
    // only when it is still the one seen. Anything else found there goes back and stays; ENOENT
    // when the entry was taken from there meanwhile.
    int unlinkAsSeen(const std::string& name, const struct stat& seen) {
        if (aside_.empty()) aside_ = SetAside::nextName();
        const std::string& aside = aside_;
        const int error = moveAside(name, aside);
        // A file system that cannot rename without replacing: the look is all there is.
        if (error == EINVAL || error == ENOSYS) return unlink(name);
        if (error != 0) return error;
        struct stat now {};
        const bool looked = ::fstatat(current(), aside.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        // Taken from there by another process: nothing of it went here, and nothing is left to keep.
        if (!looked && errno == ENOENT) return ENOENT;
        if (looked && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
            return now.st_nlink > 1 ? unlinkOneName(aside, seen) : ::unlinkat(current(), aside.c_str(), 0) == 0 ? 0 : errno;
        if (::renameat2(current(), aside.c_str(), current(), name.c_str(), RENAME_NOREPLACE) != 0)
            keepBeside(name, aside);
        return kPutBack;
    }

    // The entry set aside as `aside` could not go back to `name`, taken again meanwhile: it is
    // kept under a name beside it, or as it is when none is free, and the removal says where.
    void keepBeside(const std::string& name, const std::string& aside) {
        std::string kept = aside;
        for (int attempt = 1; attempt <= 9 && kept == aside; ++attempt) {
            const std::string other = name + ".kept" + (attempt > 1 ? "-" + std::to_string(attempt) : "");
            if (::renameat2(current(), aside.c_str(), current(), other.c_str(), RENAME_NOREPLACE) == 0) kept = other;
        }
        levels_.back().note(Outcome::failed(below(name) + " was kept as " + below(kept)));
        // Still taken: the next entry is set aside under a new name.
        if (kept == aside) aside_.clear();
    }

    // The entry `name` of the current folder, as a path below the entry being removed.
    std::string below(const std::string& name) const {
        std::string path;
        for (std::size_t i = 2; i < levels_.size(); ++i) path += levels_[i].name + "/";
        return path + name;
    }

    // Unlinks `aside`, one of several names of the file `seen`, noting how that changed the
    // names left, which a later removal then still takes as measured.
    int unlinkOneName(const std::string& aside, const struct stat& seen) {
        const int held = ::openat(current(), aside.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const int error = ::unlinkat(current(), aside.c_str(), 0) == 0 ? 0 : errno;
        struct stat after {};
        if (error == 0 && held >= 0 && ::fstat(held, &after) == 0) ownUnlinks().note(seen, changedAt(after));
        if (held >= 0) ::close(held);
        return error;
    }

    // 0 or the errno of renaming `name` to the free name `aside` in the current folder, opened
    // up first when it is a read-only folder inside the tree, as `unlink` does. Should `aside`
    // be taken (what no one else names so), a new one is tried.
    int moveAside(const std::string& name, const std::string& aside) {
        const auto move = [&] {
            return ::renameat2(current(), name.c_str(), current(), aside.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        };
        return inTree([&] {
            const int error = move();
            if (error != EEXIST) return error;
            aside_ = SetAside::nextName();
            return move();
        });
    }

    // Goes down into the folder `name`; with `counting`, only to count what it holds.
    void descend(const std::string& name, bool counting) {
        const int child = ::openat(current(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Swapped for a link or a file since the look or the unlink: left alone, and kept where
        // the folder was measured. What cannot be counted counts as one.
        if (child < 0 && errno == ENOENT) return noteVanished();
        if (child < 0 && reading_ && (errno == ENOTDIR || errno == ELOOP)) return keep();
        if (child < 0) return counting ? keep() : levels_.back().note(Outcome::failedWith(errno));
        if (isOtherVolume(child, device_)) {
            ::close(child);
            return counting ? keep() : levels_.back().note(Outcome::failed(kOtherVolume));
        }
        const Identity identity = identityOf(child);
        if (levels_.size() == 1 && expected_ && identity != *expected_) {
            ::close(child);
            return levels_.back().note(Outcome::failed(kChanged));
        }
        // Put in the place of a measured folder since its status was read.
        counting = counting || (reading_ && !reading_->measuredFolder(identity.device, identity.inode));
        Listing listing = namesOf(child);
        folder_.reset(child);
        levels_.push_back(Level{name, identity, std::move(listing.names), 0, {}, 0, false, counting});
        if (!listing.ok() && counting) levels_.back().names.clear();
        else if (!listing.ok()) levels_.back().note(Outcome::failed(listing.error));
    }

    // Leaves a folder that has been worked through, removing it when all of it went.
    bool climb() {
        Level done = std::move(levels_.back());
        levels_.pop_back();
        if (levels_.empty()) {
            result_ = std::move(done.first);
            return true;
        }
        if (levels_.size() > 1) {
            const int up = ::openat(folder_.fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            folder_.reset(up);
            if (up < 0 || identityOf(up) != levels_.back().identity) return false;
        }
        if (done.counting) {
            if (done.kept == 0) keep();
            else levels_.back().kept += done.kept;
        } else if (done.first.status == Outcome::Status::failed) {
            levels_.back().kept += done.kept;
            levels_.back().note(std::move(done.first));
        } else {
            removeFolder(done);
        }
        return true;
    }

    // Removes the worked-through folder `done` of the current folder. Tried even when something
    // in it was left: another removal of the same tree may have taken that since, and only an
    // empty folder goes.
    void removeFolder(Level& done) {
        const int error = unlink(done.name, AT_REMOVEDIR);
        if (error == 0) {
            kept_ -= done.kept;
            return;
        }
        const bool notEmpty = reading_ && (error == ENOTEMPTY || error == EEXIST);
        if (error != ENOENT && !notEmpty) return levels_.back().note(Outcome::failedWith(error));
        if (!notEmpty || done.kept > 0) {
            levels_.back().kept += done.kept;
            return;
        }
        // Written into since it was listed, or holding what another removal of the tree set
        // aside: what it holds now is walked once more, and what came stays, with the folder.
        if (!done.relisted && revisit(done)) return;
        keep();
    }

    // Goes back into the folder `done` just left, while it is still that very folder, to walk
    // the names it holds now; false when it cannot.
    bool revisit(const Level& done) {
        UniqueFd child(::openat(current(), done.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child.ok() || identityOf(child.fd) != done.identity) return false;
        Listing listing = namesOf(child.fd);
        if (!listing.ok()) return false;
        folder_.reset(std::exchange(child.fd, -1));
        levels_.push_back(Level{done.name, done.identity, std::move(listing.names), 0, {}, 0, true, false});
        return true;
    }

    // Leaves the entry in hand, and the folders holding it, where they are.
    void keep() {
        ++kept_;
        ++levels_.back().kept;
    }

    void noteVanished() {
        if (levels_.size() == 1) vanished_ = true;
    }

    int parent_;
    dev_t device_;
    std::optional<Identity> expected_;
    const OpenFiles& open_;
    const Reading* reading_;
    UniqueFd folder_{-1};
    std::vector<Level> levels_;
    Outcome result_;
    bool vanished_ = false;
    std::int64_t bytes_ = 0;
    std::int64_t held_ = 0;
    std::int64_t kept_ = 0;
    // The name entries are set aside under, one after the other: each leaves it free again.
    std::string aside_;
};

std::string openFailure(int error) {
    if (error == ELOOP) return "is a symbolic link";
    // openat2 answers so for a way out of the folder it started from.
    if (error == EXDEV) return "leads out of its folder";
    return Outcome::errorText(error);
}

// Removes `name` in the open folder `parent`, never crossing into another file system; with
// `expected`, only while it is that entry, and with `reading`, only what it measured.
Outcome removeIn(int parent, const std::string& name, const OpenFiles& open,
                 std::optional<Identity> expected = std::nullopt, const Reading* reading = nullptr) {
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::missing() : Outcome::failedWith(errno);
    if (expected && Identity{st.st_dev, st.st_ino} != *expected) return Outcome::failed(kChanged);
    return TreeRemoval(parent, st.st_dev, expected, open, reading).remove(name);
}

bool isName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Whether the relative path names only folders below where it starts: no "." or "..".
bool goesOnlyDown(std::string_view relative) {
    while (!relative.empty()) {
        const auto end = std::min(relative.find('/'), relative.size());
        const auto name = relative.substr(0, end);
        if (name == "." || name == "..") return false;
        relative.remove_prefix(std::min(end + 1, relative.size()));
    }
    return true;
}

bool isAtOrInside(const std::string& path, const std::string& folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

Outcome remove(const std::string& path) {
    std::string parentPath, name;
    if (!NoFollow::split(path, parentPath, name)) return Outcome::failed("not a removable path");
    UniqueFd parent(NoFollow::openFolder(parentPath, O_PATH));
    if (parent.fd == -ENOENT) return Outcome::missing();
    if (parent.fd < 0)
        return Outcome::failed(parent.fd == -ELOOP ? "a folder above it is a symbolic link"
                                                   : Outcome::errorText(-parent.fd));
    return removeIn(parent.fd, name, OpenFiles());
}

Folder::Folder(const std::string& path) : fd_(NoFollow::openFolder(path, O_RDONLY)) {
    if (!fd_.ok()) fail(-fd_.fd);
}

Folder::Folder(const std::string& home, const std::string& path) : fd_(-EINVAL) {
    if (home.empty() || home.find('\0') != std::string::npos || !isAtOrInside(path, home)) {
        error_ = "outside the home folder";
        return;
    }
    const std::string relative = path.size() == home.size() ? "" : path.substr(home.size() + 1);
    // A home reached without a link, and a rest that only goes down, are one look-up refusing
    // links all the way: the folder the two below reach, in one call instead of three. Anything
    // else, a failure too, goes the long way, which names the reason.
    if (goesOnlyDown(relative)) {
        fd_.reset(NoFollow::openFolder(path, O_RDONLY));
        if (fd_.ok()) return;
    }
    const UniqueFd top(::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.ok()) {
        fail(errno);
        return;
    }
    fd_.reset(NoFollow::openBeneath(top.fd, relative, O_RDONLY));
    if (!fd_.ok()) fail(-fd_.fd);
}

Folder::Folder(const Folder& base, const std::string& relative) : fd_(-EINVAL) {
    if (!base.ok()) {
        error_ = base.error_;
        missing_ = base.missing_;
        return;
    }
    fd_.reset(NoFollow::openBeneath(base.fd_.fd, relative, O_RDONLY));
    if (!fd_.ok()) fail(-fd_.fd);
}

void Folder::fail(int error) {
    error_ = openFailure(error);
    missing_ = error == ENOENT || error == ENOTDIR;
}

std::optional<FileStatus> Folder::status() const {
    return statusOf(".");
}

std::optional<FileStatus> Folder::statusOf(const std::string& name) const {
    int error = 0;
    return ok() ? FileStatus::at(fd_.fd, name.c_str(), error) : std::nullopt;
}

Listing Folder::list() const {
    return ok() ? namesOf(fd_.fd) : Listing{{}, error_};
}

Outcome Folder::remove(const std::string& name) const {
    if (!isName(name)) return Outcome::failed("not a removable path");
    if (!ok()) return Outcome::failed(error_);
    return removeIn(fd_.fd, name, open_);
}

Outcome Folder::remove(const std::string& name, std::uint64_t device, std::uint64_t inode) const {
    if (!isName(name)) return Outcome::failed("not a removable path");
    if (!ok()) return Outcome::failed(error_);
    return removeIn(fd_.fd, name, open_, Identity{dev_t(device), ino_t(inode)});
}

Outcome Folder::remove(const std::string& name, std::uint64_t device, std::uint64_t inode,
                       const Reading& reading) const {
    if (!isName(name)) return Outcome::failed("not a removable path");
    if (!ok()) return Outcome::failed(error_);
    return removeIn(fd_.fd, name, open_, Identity{dev_t(device), ino_t(inode)}, &reading);
}

Outcome Folder::removeBelow(const std::string& relative) const {
    const auto slash = relative.rfind('/');
    if (slash == std::string::npos) return remove(relative);
    const Folder parent(*this, relative.substr(0, slash));
    if (parent.missing()) return Outcome::missing();
    if (!parent.ok())
        return Outcome::failed(parent.error() == "is a symbolic link" ? "a folder above it is a symbolic link"
                                                                       : parent.error());
    return parent.remove(relative.substr(slash + 1));
}

} // namespace tidra::sys::SafeRemove
