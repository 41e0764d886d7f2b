#include "platform/SetAside.h"

#include "platform/ProcReader.h"
#include "support/ForkedChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tidra::sys {
namespace {

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A child that names itself `comm` and waits until killed.
pid_t waitingChild(const char* comm) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_NAME, comm);
        ::close(ready[0]);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        while (true) ::pause();
    }
    ::close(ready[1]);
    char x = 0;
    if (::read(ready[0], &x, 1) != 1) x = 0;
    ::close(ready[0]);
    return child;
}

std::string nameOf(pid_t pid, std::uint64_t start, int n = 1) {
    return ".tidra-removing-" + std::to_string(pid) + "-" + std::to_string(start) + "-" + std::to_string(n);
}

std::string olderNameOf(pid_t pid, int n = 1) {
    return ".tidra-removing-" + std::to_string(pid) + "-" + std::to_string(n);
}

// A set-aside name is held while the very process that made it runs: its pid, its start, this
// user; a pid given to another process since, or a process that ended, holds nothing.
TEST(SetAsideTest, ANameIsHeldOnlyByTheRunningProcessThatMadeIt) {
    const auto now = nowNanoseconds() + 2'000'000'000;
    const pid_t worker = waitingChild("worker");
    const pid_t tidra = waitingChild("tidra");
    ASSERT_GT(worker, 0);
    ASSERT_GT(tidra, 0);
    const ProcReader proc;
    const auto workerStart = proc.stat(worker).value().startTicks;
    const std::string own = SetAside::nextName();
    EXPECT_NE(own, SetAside::nextName());
    struct Case {
        std::string name;
        std::int64_t setAsideAt;
        bool held;
    };
    const Case cases[] = {
        {own, now, true},
        {own + "x", now, false},
        {nameOf(::getpid(), 1), now, false},       // this pid, another start: an earlier process
        {olderNameOf(::getpid()), now, false},     // the older form is never this process's
        {nameOf(worker, workerStart), now, true},
        {nameOf(worker, workerStart + 1), now, false},
        {olderNameOf(worker), now, false},         // no start to check, and not Tidra
        {olderNameOf(tidra), now, true},
        {olderNameOf(tidra), 0, false},             // set aside before that process began
        {".tidra-removing-", now, false},
        {".tidra-removing-12", now, false},
        {"f0", now, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SetAside::isHeld(c.name, c.setAsideAt), c.held) << c.name;
    for (const pid_t child : {worker, tidra}) {
        ::kill(child, SIGKILL);
        ASSERT_TRUE(test::waitForChild(child).has_value());
    }
    EXPECT_FALSE(SetAside::isHeld(nameOf(worker, workerStart), now)) << "ended";
    EXPECT_FALSE(SetAside::isHeld(olderNameOf(tidra), now)) << "ended";
}

} // namespace
} // namespace tidra::sys
