#pragma once

#include "performance/ProcessDescriptions.h"
#include "performance/ProcessSample.h"
#include "performance/SessionProcesses.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tidra::sys {
class ProcReader;
class ProcStatFiles;
struct ProcStat;
}

namespace tidra {

// Samples the processes of the machine from /proc. A CPU percentage covers the time since the
// previous sample of the same window: callers that sample at different rhythms share one sampler
// with a window each. `sample()` calls are serialised; a sampler may be used from any thread.
class ProcessSampler {
    // A process across samples: a pid alone may be reused in between.
    struct Identity {
        pid_t pid;
        std::uint64_t startTicks;
        auto operator<=>(const Identity&) const = default;
    };

public:
    // One caller's view of the CPU figures: what each process had used at its previous sample,
    // by identity.
    class Window {
        friend class ProcessSampler;
        std::vector<std::pair<Identity, std::uint64_t>> ticks;
        // The reading of the previous sample, none before the first.
        std::optional<std::uint64_t> readAt;
    };

    struct Options {
        // The proc folder; tests point it at a fixture laid out like /proc.
        std::string procRoot = "/proc";
        // Only processes running with this effective uid are sampled (the others' files cannot
        // be read by a normal user anyway); absent means the caller's own effective uid.
        std::optional<uid_t> owner;
        // Monotonic time in nanoseconds; the elapsed time of CPU percentages.
        std::function<std::uint64_t()> monotonicNanoseconds;
        // The owner's home folder, for the "~" in program names; absent means the caller's
        // home (sys::homeFolder: $HOME first) when no owner is given, else the owner's home from
        // the password database.
        std::optional<std::string> home;
        // What the running session tells about itself; absent means the live facts when the
        // proc folder is "/proc", and none for a fixture.
        std::optional<SessionProcesses::Facts> session;
    };

    ProcessSampler();
    explicit ProcessSampler(Options options);
    ~ProcessSampler();
    ProcessSampler(const ProcessSampler&) = delete;
    ProcessSampler& operator=(const ProcessSampler&) = delete;

    // One snapshot of every process of the owner, kernel threads left out, in the order /proc
    // lists them, grouped. A process that ends or turns unreadable while it is read is left out.
    // Processes the session stands on are marked (`isSessionProcess`).
    // CPU percent is 0 on the first sample and for a process that is new since the previous
    // one (a reused pid counts as new: it is recognised by its start time). An unreadable proc
    // root gives an empty sample.
    // Most processes sit idle between samples, and most that run keep their memory: a process
    // keeps its owner and memory from the previous sample until its name (an exec) or its
    // resident set changes, or they are older than half a minute and it ran since, or older than
    // two minutes; its path, arguments, folder and control group are read again only when its
    // name changed, or on the same ages. Its parent and CPU time are read at every sample.
    ProcessSample sample();
    // The same for `window`'s CPU figures. The latest reading serves when it is younger than
    // `reuseWithin` nanoseconds and newer than the window's previous one: a caller at a slow
    // rhythm beside a fast one reads nothing itself.
    ProcessSample sample(Window& window, std::uint64_t reuseWithin);

private:
    // What the previous sample learnt of a process, so this one reads only what may have moved.
    struct Known {
        uid_t uid = 0;
        std::int64_t memoryBytes = 0;
        std::uint64_t cpuTicks = 0;
        std::uint64_t residentPages = 0;
        std::string comm;
        // When the status (owner, memory) and the details (path, arguments, folder, control
        // group) were last read.
        std::uint64_t statusRead = 0;
        std::uint64_t detailsRead = 0;
        // The CPU time when the status and the details were read.
        std::uint64_t statusTicks = 0;
        std::uint64_t detailsTicks = 0;
        // Absent for other users' processes.
        std::optional<ProcessSnapshot> snapshot;
    };
    // One process as read, before its CPU time is compared with the previous sample.
    struct Reading {
        Identity identity;
        Known known;
    };
    // Sorted by identity: a reading looks each process up without a tree of its own.
    using KnownProcesses = std::vector<Reading>;

    // Takes what it keeps of a process from the previous sample's record, which is then spent.
    std::optional<Reading> read(pid_t pid, const std::optional<sys::ProcStat>& stat, std::uint64_t now);
    bool needsStatus(const Known* before, const sys::ProcStat& stat, std::uint64_t now) const;
    bool needsDetails(const Known* before, const sys::ProcStat& stat, std::uint64_t now) const;
    ProcessSnapshot details(pid_t pid, const sys::ProcStat& stat) const;
    void readProcesses(std::uint64_t now);
    Known* knownOf(const Identity& identity);
    std::vector<std::optional<Reading>> readAll(const std::vector<pid_t>& pids, std::uint64_t now);
    ProcessSample seenThrough(Window& window);
    const std::set<pid_t>& sessionProcesses(std::uint64_t now, const KnownProcesses& running);

    std::mutex mutex_;
    Options options_;
    std::unique_ptr<sys::ProcReader> reader_;
    // The stat files of the processes of the previous sample, kept open for the next.
    std::unique_ptr<sys::ProcStatFiles> statFiles_;
    // Boot time in seconds since 1970, read once per program run: it drifts when the clock is
    // stepped, and a moving start time would make a process look new.
    std::optional<std::int64_t> bootTime_;
    // Every process of the latest reading, other users' too.
    KnownProcesses known_;
    // The owner's processes of the latest reading, in the order /proc listed them: places in
    // `known_`.
    std::vector<std::size_t> listed_;
    // Monotonic time of the latest reading, none before the first: a clock may read 0.
    std::optional<std::uint64_t> readAt_;
    // The window of `sample()` without one.
    Window ownWindow_;
    // The processes' rows in their groups, kept between readings.
    ProcessDescriptions descriptions_;
    // The session's processes and when they were read: finding the owners of its sockets
    // looks at a process's descriptors, and they seldom change.
    SessionProcesses::Tracker sessionTracker_;
    std::set<pid_t> session_;
    std::optional<std::uint64_t> sessionRead_;
};

} // namespace tidra
