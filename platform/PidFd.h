#pragma once

#include <sys/types.h>

#include <vector>

namespace tidra::sys {

// A descriptor of one process (a pidfd): it names that process and no other, even after the
// process ends and its pid is given to another one. Invalid when the kernel offers none (the
// process is gone, or the kernel predates pidfds); closed with the object.
class PidFd {
public:
    explicit PidFd(pid_t pid);
    ~PidFd();
    PidFd(PidFd&& other) noexcept;
    PidFd& operator=(PidFd&& other) noexcept;
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Which of `processes` have ended (a zombie has), in their order, without waiting: one poll
    // for them all, no proc read.
    static std::vector<bool> ended(const std::vector<const PidFd*>& processes);

private:
    int fd_;
};

} // namespace tidra::sys
