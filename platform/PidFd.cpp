/*
 * Owns one pidfd from pidfd_open, closes it with the object and hands it over on move, leaving -1
 * behind; `ended` polls many at once.
 */
#include "platform/PidFd.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace tidra::sys {

// On failure the syscall answers -1, which leaves the object invalid.
PidFd::PidFd(pid_t pid) : fd_(int(::syscall(SYS_pidfd_open, pid, 0))) {}

PidFd::~PidFd() {
    if (fd_ >= 0) ::close(fd_);
}

PidFd::PidFd(PidFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PidFd& PidFd::operator=(PidFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::vector<bool> PidFd::ended(const std::vector<const PidFd*>& processes) {
    std::vector<pollfd> watches;
    watches.reserve(processes.size());
    // poll ignores a negative descriptor and sets its revents to 0, so an invalid PidFd reads as
    // not ended.
    for (const auto* process : processes) watches.push_back({process->fd_, POLLIN, 0});
    std::vector<bool> ended(processes.size(), false);
    // A zero timeout returns at once; when nothing is ready, or poll fails, every entry stays
    // false.
    if (::poll(watches.data(), watches.size(), 0) <= 0) return ended;
    // Any event at all counts as ended, not only POLLIN.
    for (std::size_t i = 0; i < watches.size(); ++i) ended[i] = watches[i].revents != 0;
    return ended;
}

} // namespace tidra::sys
