#include "platform/PidFd.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace tidra::sys {
namespace {

pid_t pausedChild() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    return child;
}

// A process that ended counts as ended from the moment it is a zombie, and stays so once its
// pid is free for another process.
TEST(PidFdTest, TellsWhenItsProcessEnded) {
    const pid_t child = pausedChild();
    ASSERT_GT(child, 0);
    PidFd process(child);
    ASSERT_TRUE(process.valid());
    PidFd self(::getpid());
    EXPECT_EQ(PidFd::ended({&process, &self}), (std::vector<bool>{false, false})) << "running";
    ::kill(child, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
    EXPECT_EQ(PidFd::ended({&self, &process}), (std::vector<bool>{false, true})) << "a zombie";
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(PidFd::ended({&process}), std::vector<bool>{true}) << "reaped";
}

TEST(PidFdTest, MovesItsDescriptorAndNamesNoProcessWithoutOne) {
    EXPECT_FALSE(PidFd(-1).valid());
    PidFd self(::getpid());
    ASSERT_TRUE(self.valid());
    const int fd = self.get();
    PidFd moved(std::move(self));
    EXPECT_EQ(moved.get(), fd);
    EXPECT_FALSE(self.valid());  // NOLINT(bugprone-use-after-move): moved-from state is the contract
    EXPECT_EQ(PidFd::ended({&moved}), std::vector<bool>{false});
}

} // namespace
} // namespace tidra::sys
