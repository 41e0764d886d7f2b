// Helpers the benchmark programs share: command-line flags, generated files with reproducible
// content, crowds of child processes, timed runs of our code and of outside tools with the
// bytes each read.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// "--name value" pairs after the program name; a later pair wins, a lone last word is ignored.
class Flags {
public:
    Flags(int argc, char** argv) {
        for (int i = 1; i + 1 < argc; i += 2) values_[argv[i]] = argv[i + 1];
    }
    // The value given for `name`, or `fallback`.
    std::string text(const std::string& name, const std::string& fallback = {}) const {
        const auto found = values_.find(name);
        return found == values_.end() ? fallback : found->second;
    }
    // The number given for `name`, at least 1; `fallback` when it is not given.
    int count(const std::string& name, int fallback) const {
        const auto found = values_.find(name);
        return found == values_.end() ? fallback : std::max(1, std::atoi(found->second.c_str()));
    }

private:
    std::map<std::string, std::string> values_;
};

// This program's own path, for running a share of its work as a process of its own.
inline std::string selfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// How many children a process benchmark starts and how many timed rounds it runs, and the
// shape of each idle child: its threads, and the bytes of its command line (as a Java or
// Electron program's run to kilobytes): "--processes N --rounds N --threads N --command-bytes N".
struct CrowdSettings {
    int processes;
    int rounds;
    int threads = 1;
    int commandBytes = 0;
};

inline CrowdSettings crowdSettings(int argc, char** argv, int defaultProcesses, int defaultRounds = 30) {
    const Flags flags(argc, argv);
    return {flags.count("--processes", defaultProcesses), flags.count("--rounds", defaultRounds),
            flags.count("--threads", 1), std::max(0, std::atoi(flags.text("--command-bytes", "0").c_str()))};
}

// Sleeps until killed, with `threads` threads in all.
[[noreturn]] inline void idleForever(int threads) {
    for (int i = 1; i < threads; ++i) {
        pthread_t thread;
        ::pthread_create(&thread, nullptr, [](void*) -> void* { for (;;) ::pause(); }, nullptr);
    }
    for (;;) ::pause();
}

// A child that spins (`busy`) or sleeps until killed, and dies with us, so an interrupted run
// leaves nothing behind. `name`, when given, becomes its command name; an idle child takes the
// shape `crowd` gives, and for a long command line this program is started again as it
// (`crowdChild` at the top of its main).
inline pid_t startChild(bool busy, const char* name = nullptr, const CrowdSettings& crowd = {}) {
    // Shares this memory until the program is loaded, so that nothing is copied for it.
    const pid_t pid = ::vfork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(0);
    if (name) ::prctl(PR_SET_NAME, name);
    if (!busy && crowd.commandBytes > 0) {
        const std::string self = selfPath(), threads = std::to_string(crowd.threads);
        std::vector<std::string> words{self, "--crowd-child", name ? name : "", threads};
        for (int bytes = 0; bytes < crowd.commandBytes; bytes += 64) words.push_back("--option=" + std::string(54, 'x'));
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    volatile unsigned long spin = 0;
    if (!busy) idleForever(crowd.threads);
    for (;;) spin = spin + 1;
}

// The idle child `startChild` starts again for a long command line; returns when this process
// is no such child.
inline void crowdChild(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "--crowd-child") return;
    if (*argv[2]) ::prctl(PR_SET_NAME, argv[2]);
    idleForever(std::max(1, std::atoi(argv[3])));
}

inline void stopChildren(const std::vector<pid_t>& children) {
    for (const pid_t pid : children) ::kill(pid, SIGKILL);
    for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
}

struct Measure {
    double seconds = 0;
    // Bytes the process asked the kernel to read (rchar): what the tool read, cached or not.
    std::int64_t bytesRead = 0;
    // Largest resident set in KiB, the figure `/usr/bin/time -v` reports (0 when measured here).
    std::int64_t peakKiB = 0;
    // User and system CPU time of the process and its children (0 when measured here): a side
    // that spreads its work over every core may win on the clock and still cost more.
    double cpuSeconds = 0;
};

inline std::int64_t readChars(const std::string& ioFile) {
    std::ifstream in(ioFile);
    std::string key;
    std::int64_t value = 0;
    while (in >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

inline Measure measureHere(const std::function<void()>& work) {
    const auto before = readChars("/proc/self/io");
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), readChars("/proc/self/io") - before};
}

// The largest resident set of the process, in KiB, from its status; 0 when unreadable.
inline std::int64_t highWaterKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return 0;
}

// Runs `argv` with standard output into `output`; the exited child is inspected before it is
// reaped, so its read count is still there to take. Its peak is read from its own memory as it
// exits (a traced exit stop): the kernel's figure for a child starts at the size of the process
// it was started from, so a small tool started from a larger bench showed the bench's size.
// That figure still counts where it passes this process's size: the peak of a process the
// child started.
inline Measure measureTool(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    // Shares this memory until the program is loaded, so that nothing is copied for it.
    const pid_t pid = ::vfork();
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_WRONLY);
        if (out < 0 || none < 0 || ::dup2(out, 1) < 0 || ::dup2(none, 2) < 0) ::_exit(127);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A traced child stops once its program is loaded; one that never got there failed to start.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(2);
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    std::int64_t peakKiB = 0;
    ::ptrace(PTRACE_CONT, pid, nullptr, 0);
    // Until it exits, left unreaped: each stop passed on, the signal it stopped for delivered.
    for (siginfo_t info{}; ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
                           info.si_code == CLD_TRAPPED;) {
        ::waitpid(pid, &status, 0);
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) peakKiB = highWaterKiB(pid);
        else signal = WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, pid, nullptr, signal);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto bytes = readChars("/proc/" + std::to_string(pid) + "/io");
    struct rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // Our own high-water mark only grows: read now, it bounds what the child started with.
    if (usage.ru_maxrss > highWaterKiB(::getpid()) || peakKiB == 0) peakKiB = std::max<std::int64_t>(peakKiB, usage.ru_maxrss);
    return {took.count(), bytes, peakKiB, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// One side of a comparison: its name and the command that does the work as a whole process,
// so that every side pays for its own start, as a user running it would.
struct Contender {
    std::string name;
    std::vector<std::string> argv;
};

struct Timing {
    // Median wall time of the rounds.
    double seconds = 0;
    // Of the last round.
    std::int64_t bytesRead = 0;
    // The largest of all rounds.
    std::int64_t peakKiB = 0;
    // Median CPU time of the rounds.
    double cpuSeconds = 0;
};

// With COLD=1 in the environment (as root), the kernel drops its page, folder-entry and inode
// caches before every timed run, so each side starts from the disk, as after a reboot.
inline bool coldRuns() {
    const char* cold = std::getenv("COLD");
    return cold && std::string(cold) == "1";
}

inline void dropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!(drop << "3" << std::flush)) {
        std::fprintf(stderr, "COLD=1: cannot drop the caches (needs root)\n");
        std::exit(2);
    }
}

// One untimed run of each contender (warm cache), then `rounds` rounds in which every
// contender runs once, the first of each round rotating: a burst of load lands on all sides
// alike. Output is discarded.
inline std::vector<Timing> race(const std::vector<Contender>& contenders, int rounds) {
    for (const auto& c : contenders) measureTool(c.argv, "/dev/null");
    std::vector<std::vector<double>> times(contenders.size()), cpu(contenders.size());
    std::vector<Timing> timings(contenders.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % contenders.size();
            if (coldRuns()) dropCaches();
            const auto m = measureTool(contenders[i].argv, "/dev/null");
            times[i].push_back(m.seconds);
            cpu[i].push_back(m.cpuSeconds);
            timings[i].bytesRead = m.bytesRead;
            timings[i].peakKiB = std::max(timings[i].peakKiB, m.peakKiB);
        }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        timings[i].seconds = median(times[i]);
        timings[i].cpuSeconds = median(cpu[i]);
    }
    return timings;
}

// Every benchmark prints its figures this way: one line per contender, and for each but the
// first (ours) its wall and CPU time over ours, so a ratio above 1 always means ours is faster.
inline void printRace(const std::vector<Contender>& contenders, const std::vector<Timing>& timings, int rounds) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        std::printf("  %-28s %10.1f ms %10.1f ms CPU %9.1f MB read %8.1f MB peak", contenders[i].name.c_str(),
                    timings[i].seconds * 1e3, timings[i].cpuSeconds * 1e3, double(timings[i].bytesRead) / 1e6,
                    double(timings[i].peakKiB) / 1024);
        if (i > 0) std::printf("   %s/%s %6.2f, CPU %6.2f", contenders[i].name.c_str(), contenders[0].name.c_str(),
                               timings[i].seconds / timings[0].seconds, timings[i].cpuSeconds / timings[0].cpuSeconds);
        std::printf("\n");
    }
    std::printf("  (whole processes, medians of %d interleaved rounds%s; a ratio above 1: %s is faster)\n", rounds,
                coldRuns() ? ", caches dropped before each run" : "", contenders[0].name.c_str());
}

// Reproducible bytes: the same seed gives the same content.
inline void fill(std::vector<unsigned char>& buffer, std::uint64_t seed) {
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&buffer[i], &x, 8);
    }
    for (std::size_t i = buffer.size() & ~std::size_t(7); i < buffer.size(); ++i) buffer[i] = (unsigned char)(x >> (i % 8));
}

inline void makeFolders(const std::string& path) {
    for (std::size_t slash = 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

// A file of `size` bytes whose content depends on `seed` only, except one byte in the middle
// that `middle` (when not 0) changes: equal heads and tails, different contents.
inline void writeFile(const std::string& path, std::int64_t size, std::uint64_t seed, unsigned char middle = 0) {
    static thread_local std::vector<unsigned char> chunk;
    const std::int64_t step = 1 << 20;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    for (std::int64_t at = 0; at < size; at += step) {
        chunk.resize(std::size_t(std::min(step, size - at)));
        fill(chunk, seed * 1'000'003 + std::uint64_t(at / step));
        if (middle && at <= size / 2 && size / 2 < at + step) chunk[std::size_t(size / 2 - at)] ^= middle;
        if (::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) std::exit(2);
    }
    ::close(fd);
}

} // namespace bench
