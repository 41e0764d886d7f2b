/*
 * Watches folder trees with inotify on one reader thread. The constructor opens inotify and an
 * eventfd and starts the thread. The thread walks each root, adding one watch per folder and
 * filing entries changed since just before the walk. It then signals ready and polls both
 * descriptors. Events are mapped from watch descriptor back to folder path and gathered in a set.
 * That set goes to the receiver once `latency_` has passed since the batch's first event. The
 * destructor ends the loop through the eventfd and joins the thread.
 */
#include "platform/TreeWatcher.h"

#include "platform/PathText.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tidra::sys {
namespace {

// IN_EXCL_UNLINK drops events on children once they are unlinked from the watched folder.
constexpr std::uint32_t eventMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_EXCL_UNLINK;

using PathText::isAtOrInside;

bool isFolderEntry(const std::string& parent, const dirent& entry) {
    // Some file systems leave d_type as DT_UNKNOWN; lstat then decides without following links, so
    // a link to a folder is never pushed for descent.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat status {};
    const std::string path = parent + "/" + entry.d_name;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool changedSince(const struct stat& status, const timespec& since) {
    const timespec& changed = status.st_ctim;
    // Seconds decide first, then nanoseconds; an equal stamp counts as changed. With since {10 s,
    // 500 ns}, {10, 500} is changed and {9, 999999999} is not.
    return changed.tv_sec != since.tv_sec ? changed.tv_sec > since.tv_sec : changed.tv_nsec >= since.tv_nsec;
}

// File times come from a coarse clock that may lag the real one by a tick or so; a second
// early also takes in a change made just before the walk began, which is harmless.
timespec walkStart() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= 1;
    return now;
}

} // namespace

TreeWatcher::TreeWatcher(const std::vector<std::string>& roots, std::set<std::string> skippedNames,
                         std::chrono::milliseconds latency, Receiver receive)
    : skippedNames_(std::move(skippedNames)), latency_(latency), receive_(std::move(receive)) {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ >= 0 && wake_ >= 0) {
        try {
            // The lambda copies `roots` and takes its start time before the thread exists, so the
            // caller's vector may go away.
            reader_ = std::thread([this, roots, since = walkStart()] { run(roots, since); });
        } catch (const std::system_error&) {
            // No thread, no watcher: running() tells the owner.
        }
    }
    // Without a reader, ready_ is set anyway so waitUntilReady() cannot block forever.
    if (!reader_.joinable()) {
        ready_ = true;
        ready_.notify_all();
    }
}

TreeWatcher::~TreeWatcher() {
    if (reader_.joinable()) {
        // stopping_ stops a running walk between folders; the eventfd write makes poll return with
        // fds[0] readable.
        stopping_ = true;
        const std::uint64_t one = 1;
        // An eventfd write of 1 cannot fail short of a counter overflow we never approach.
        [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
        reader_.join();
    }
    if (inotify_ >= 0) close(inotify_);
    if (wake_ >= 0) close(wake_);
}

void TreeWatcher::run(const std::vector<std::string>& roots, const timespec& since) {
    Pending pending;
    for (const auto& root : roots) watchTree(root, {&pending, &since});
    ready_ = true;
    ready_.notify_all();
    readLoop(std::move(pending));
}

void TreeWatcher::watchTree(const std::string& root, Filing filing) {
    std::vector<std::string> stack{root};
    while (!stack.empty() && !full_ && !stopping_) {
        const std::string folder = std::move(stack.back());
        stack.pop_back();
        // The watch is added before the folder is read, so entries made during the read still
        // raise events. A folder that cannot be watched is not descended.
        if (!watchFolder(folder)) continue;
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || skippedNames_.count(name)) continue;
            file(folder, dirfd(dir), entry->d_name, filing);
            if (isFolderEntry(folder, *entry)) stack.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
}

void TreeWatcher::file(const std::string& folder, int folderFd, const char* name, Filing filing) {
    // Only entries whose ctime is at or after `since` are filed when it is given; otherwise every
    // entry met is filed.
    if (!filing.pending) return;
    struct stat status {};
    if (filing.since &&
        (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !changedSince(status, *filing.since)))
        return;
    filing.pending->paths.insert(folder + "/" + name);
}

bool TreeWatcher::watchFolder(const std::string& path) {
    // Adding a watch for an inode already watched returns the same descriptor, so the map entry is
    // overwritten with the newer path.
    const int watch = inotify_add_watch(inotify_, path.c_str(), eventMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0) {
        // Out of watches: keep what is watched and stop trying, every further call would fail.
        if (errno == ENOSPC) full_ = true;
        return false;
    }
    folders_[watch] = path;
    return true;
}

void TreeWatcher::forgetTree(const std::string& root) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (!isAtOrInside(it->second, root)) {
            ++it;
            continue;
        }
        inotify_rm_watch(inotify_, it->first);
        it = folders_.erase(it);
    }
}

void TreeWatcher::readLoop(Pending pending) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + latency_;
    for (;;) {
        // Nothing pending means waiting with no timeout; otherwise the wait is the time left to
        // the deadline, never below zero.
        int timeout = -1;
        if (!pending.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        // On EINTR the revents stay zero and the loop simply goes around again.
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (fds[1].revents & (POLLERR | POLLNVAL)) return;
        if (fds[1].revents & POLLIN) {
            // Only the first event of an empty batch sets the deadline; later events do not push
            // it back.
            const bool opening = pending.empty();
            readEvents(pending);
            if (opening && !pending.empty()) deadline = Clock::now() + latency_;
        }
        if (!pending.empty() && Clock::now() >= deadline) {
            receive_(Batch{{pending.paths.begin(), pending.paths.end()}, pending.overflowed});
            pending = {};
        }
    }
}

void TreeWatcher::readEvents(Pending& pending) {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(inotify_, buffer, sizeof buffer);
        // The descriptor is nonblocking, so a drained queue returns -1 and ends the read.
        if (length <= 0) return;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            // memcpy avoids reading a misaligned header. The name follows the header, NUL-padded
            // within `len`, which strnlen respects.
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            takeEvent(event.wd, event.mask, event.len ? std::string(name, strnlen(name, event.len)) : std::string(),
                      pending);
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void TreeWatcher::takeEvent(int watch, std::uint32_t mask, const std::string& name, Pending& pending) {
    // An overflow event carries no valid watch, so it is checked before the lookup.
    if (mask & IN_Q_OVERFLOW) {
        pending.overflowed = true;
        return;
    }
    const auto found = folders_.find(watch);
    if (found == folders_.end()) return;
    // IN_IGNORED comes when a watch is gone (folder deleted or watch removed), so its mapping is
    // dropped.
    if (mask & IN_IGNORED) {
        folders_.erase(found);
        return;
    }
    const std::string path = name.empty() ? found->second : found->second + "/" + name;
    if ((mask & IN_ISDIR) && !skippedNames_.count(name)) {
        // A folder renamed away keeps its watch under the old path; drop it so events inside
        // are not filed under a name that no longer exists.
        if (mask & IN_MOVED_FROM) forgetTree(path);
        // A new folder is walked filing every entry, since it may have filled before its watch
        // existed.
        if (mask & (IN_CREATE | IN_MOVED_TO)) watchTree(path, {&pending});
    }
    pending.paths.insert(path);
}

} // namespace tidra::sys
