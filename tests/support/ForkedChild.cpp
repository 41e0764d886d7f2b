/*
 * Forks children that run a function and hand its string back through a pipe, and reaps them.
 * StartedChild keeps the pid and the pipe's read end; answer() reads to end of file, waits for the
 * child and gives a marker text in place of the answer for a failed fork or a nonzero exit, and
 * the destructor calls it if nobody did.
 */
#include "support/ForkedChild.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidra::test {
namespace {

void writeAll(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A failed or empty write ends the loop, so a closed reader cannot keep the child
        // spinning.
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

std::string readAll(int fd) {
    std::string data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) data.append(buffer, std::size_t(n));
    return data;
}

} // namespace

std::string runInChild(const std::function<std::string()>& fn) { return StartedChild(fn).answer(); }

StartedChild::StartedChild(const std::function<std::string()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        writeAll(fds[1], fn());
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    // Only a successful fork keeps the read end; otherwise answers_ stays -1 and answer() reports
    // a failed fork.
    if (pid_ > 0) answers_ = fds[0];
    else ::close(fds[0]);
}

StartedChild::~StartedChild() {
    if (answers_ >= 0) answer();
}

std::string StartedChild::answer() {
    if (answers_ < 0) return "<child failed: fork>";
    const std::string answer = readAll(answers_);
    ::close(answers_);
    answers_ = -1;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return "<child failed: fork>";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed: status " + std::to_string(status) + ">";
    return answer;
}

std::optional<int> waitForChild(pid_t child, std::chrono::milliseconds limit) {
    // A pidfd turns readable when the process ends: a bounded wait with no polling loop.
    const int fd = int(::syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    if (fd >= 0) {
        pollfd entry{fd, POLLIN, 0};
        ended = ::poll(&entry, 1, int(limit.count())) == 1;
        ::close(fd);
    }
    // A timeout, or no pidfd at all, kills the child so that the blocking waitpid below returns.
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return std::nullopt;
    // A child killed here yields nothing even though it was reaped.
    return ended ? std::optional(status) : std::nullopt;
}

} // namespace tidra::test
