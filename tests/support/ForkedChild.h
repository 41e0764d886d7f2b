#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tidra::test {

// Runs `fn` in a forked child and brings its answer back through a pipe, so a check may change
// process-wide state (user, mount namespace) without touching the test process. A child that
// crashes or exits without answering yields "<child failed: status N>".
std::string runInChild(const std::function<std::string()>& fn);

// A child forked at construction, running `fn`, whose answer `answer()` waits for (once), as
// `runInChild` gives it. Children that must run at once are started one after the other from
// one thread: a fork while another thread of the test allocates may copy the allocator's lock
// held, and the child then waits on it forever.
class StartedChild {
public:
    explicit StartedChild(const std::function<std::string()>& fn);
    ~StartedChild();
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;
    std::string answer();

private:
    pid_t pid_ = -1;
    int answers_ = -1;
};

// Waits at most `limit` for the forked `child` to end and reaps it: its wait status, or nothing
// when it was still running, in which case it is killed and reaped, so a test that expected it
// to end fails within its limit instead of waiting forever and leaves nothing behind.
std::optional<int> waitForChild(pid_t child, std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace tidra::test
