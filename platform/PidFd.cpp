#include "platform/PidFd.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace tidra::sys {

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

bool PidFd::hasEnded() const {
    pollfd watch{fd_, POLLIN, 0};
    return ::poll(&watch, 1, 0) != 0;
}

} // namespace tidra::sys
