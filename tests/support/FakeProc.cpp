/*
 * Writes a /proc-like tree of text files and symlinks through the TempHome it was given, in a
 * folder relative to that home whose absolute path is kept as root_. Writes use the relative path
 * through the home, while removals use root_ directly.
 */
#include "support/FakeProc.h"

#include <filesystem>

namespace tidra::test {

FakeProc::FakeProc(TempHome& home, const std::string& relative)
    : home_(home), relative_(relative), root_(home.dir(relative)) {}

// The files of a pid already listed are written over in place: a descriptor opened before
// sees the new state, as with the kernel's files.
void FakeProc::add(const FakeProcess& p) {
    // Links, the fd folder and the cgroup file are removed first, so a replacement with fewer
    // links or no cgroup leaves none of the old ones behind.
    for (const char* old : {"exe", "cwd", "cgroup", "fd"})
        std::filesystem::remove_all(root_ + "/" + std::to_string(p.pid) + "/" + old);
    const std::string dir = relative_ + "/" + std::to_string(p.pid);
    // Fields in stat's order: flags ninth, user and system ticks fourteenth and fifteenth, start
    // ticks twenty-second, resident pages twenty-fourth. Without residentPages the sum anonKB +
    // shmemKB + swapKB is written as the page count, so 100 + 20 + 0 gives 120.
    home_.text(dir + "/stat", std::to_string(p.pid) + " (" + p.comm + ") S " + std::to_string(p.parent) +
                                  " 1 1 0 -1 " + std::to_string(p.flags) + " 0 0 0 0 " + std::to_string(p.userTicks) +
                                  " " + std::to_string(p.systemTicks) + " 0 0 20 0 1 0 " +
                                  std::to_string(p.startTicks) + " 1000 " +
                                  std::to_string(p.residentPages.value_or(std::uint64_t(p.anonKB + p.shmemKB + p.swapKB))) +
                                  " 18446744073709551615 0 0 0\n");
    const std::string uid = std::to_string(p.uid);
    // All four Uid columns carry the one uid; VmRSS and RssFile are fixed, so only RssAnon,
    // RssShmem and VmSwap follow the process.
    home_.text(dir + "/status", "Name:\t" + p.comm + "\nState:\tS (sleeping)\nPPid:\t" + std::to_string(p.parent) +
                                    "\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid +
                                    "\nVmRSS:\t99999 kB\nRssAnon:\t" + std::to_string(p.anonKB) +
                                    " kB\nRssFile:\t5000 kB\nRssShmem:\t" + std::to_string(p.shmemKB) +
                                    " kB\nVmSwap:\t" + std::to_string(p.swapKB) + " kB\nThreads:\t1\n");
    home_.text(dir + "/cmdline", p.cmdline);
    if (p.exe) home_.symlink(dir + "/exe", *p.exe);
    if (p.cwd) home_.symlink(dir + "/cwd", *p.cwd);
    if (!p.cgroup.empty()) home_.text(dir + "/cgroup", "0::" + p.cgroup + "\n");
    home_.dir(dir + "/fd");
    for (const auto& [number, target] : p.fds) home_.symlink(dir + "/fd/" + std::to_string(number), target);
}

void FakeProc::remove(pid_t pid) { std::filesystem::remove_all(root_ + "/" + std::to_string(pid)); }

void FakeProc::setBootTime(std::int64_t secondsSince1970) {
    home_.text(relative_ + "/stat", "cpu  1 2 3 4\nintr 5\nctxt 6\nbtime " + std::to_string(secondsSince1970) +
                                        "\nprocesses 7\n");
}

void FakeProc::setTcp(const std::string& text) { home_.text(relative_ + "/net/tcp", text); }

void FakeProc::setTcp6(const std::string& text) { home_.text(relative_ + "/net/tcp6", text); }

void FakeProc::setUnix(const std::string& text) { home_.text(relative_ + "/net/unix", text); }

} // namespace tidra::test
