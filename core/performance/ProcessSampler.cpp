#include "performance/ProcessSampler.h"

#include "performance/ProcessClock.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"
#include "platform/ProcReader.h"
#include "platform/ProcStatFiles.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tidra {
namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
// How long a reading of the session's processes serves; a new socket owner, such as an ssh
// agent started later, is known within this time.
constexpr std::uint64_t kSessionLifetime = 30 * kNanosPerSecond;
// How long a process's owner, memory and details read while it sat idle serve.
constexpr std::uint64_t kDetailsLifetime = 30 * kNanosPerSecond;
// What it runs and where change only while it runs; that a process ran a moment too short to
// count a tick is caught at the latest after this.
constexpr std::uint64_t kIdleDetailsLifetime = 120 * kNanosPerSecond;

std::uint64_t monotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * kNanosPerSecond + std::uint64_t(now.tv_nsec);
}

bool isStale(std::uint64_t age, bool ranSince) {
    return age >= kIdleDetailsLifetime || (age >= kDetailsLifetime && ranSince);
}

std::string nameOf(pid_t pid, const std::string& path, const std::string& comm) {
    if (!path.empty()) return std::string(sys::PathText::lastComponent(path));
    if (!comm.empty()) return comm;
    return "pid " + std::to_string(pid);
}

std::string homeOf(uid_t owner) {
    const passwd* entry = ::getpwuid(owner);
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

ProcessSampler::Options withDefaults(ProcessSampler::Options options) {
    // Our own processes are named from the home the rest of Tidra uses, $HOME first, so a row
    // and the Developer Tools list write the same folder the same way.
    if (!options.home) options.home = options.owner ? homeOf(*options.owner) : sys::homeFolder();
    if (!options.owner) options.owner = ::geteuid();
    if (!options.monotonicNanoseconds) options.monotonicNanoseconds = monotonicNow;
    if (!options.session)
        options.session = options.procRoot == "/proc" ? SessionProcesses::Facts::live() : SessionProcesses::Facts{};
    return options;
}

// The proc file holding a process's control groups has one "0::<path>" line on the unified
// hierarchy.
std::string unifiedGroup(const std::string& text) {
    const auto at = ("\n" + text).find("\n0::");
    if (at == std::string::npos) return {};
    const auto start = at + 3;
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

ProcessSampler::ProcessSampler() : ProcessSampler(Options{}) {}

ProcessSampler::ProcessSampler(Options options)
    : options_(withDefaults(std::move(options))),
      reader_(std::make_unique<sys::ProcReader>(options_.procRoot)),
      statFiles_(std::make_unique<sys::ProcStatFiles>(*reader_)),
      bootTime_(ProcessClock::bootTime(*reader_)) {}

ProcessSampler::~ProcessSampler() = default;

ProcessSample ProcessSampler::sample() { return sample(ownWindow_, 0); }

ProcessSample ProcessSampler::sample(Window& window, std::uint64_t reuseWithin) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t now = options_.monotonicNanoseconds();
    const bool fresh = readAt_ && now - *readAt_ < reuseWithin && (!window.readAt || *window.readAt < *readAt_);
    if (!fresh) readProcesses(now);
    return seenThrough(window);
}

void ProcessSampler::readProcesses(std::uint64_t now) {
    const auto pids = reader_->pids();
    auto readings = readAll(pids, now);
    statFiles_->keepOnly(pids);
    std::vector<Reading> found;
    found.reserve(readings.size());
    for (auto& reading : readings)
        if (reading) found.push_back(std::move(*reading));
    // Put in identity order, each process's place noted to list the owner's in the order of /proc,
    // which lists by pid: the sort has little to do.
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return found[a].identity < found[b].identity; });
    std::vector<std::size_t> place(found.size());
    for (std::size_t k = 0; k != order.size(); ++k) place[order[k]] = k;
    listed_.clear();
    for (std::size_t i = 0; i != found.size(); ++i)
        if (found[i].known.snapshot) listed_.push_back(place[i]);
    KnownProcesses known;
    known.reserve(found.size());
    for (const std::size_t i : order) known.push_back(std::move(found[i]));
    sessionProcesses(now, known);
    known_ = std::move(known);
    readAt_ = now;
}

ProcessSampler::Known* ProcessSampler::knownOf(const Identity& identity) {
    const auto at = std::lower_bound(known_.begin(), known_.end(), identity,
                                     [](const Reading& reading, const Identity& sought) { return reading.identity < sought; });
    return at != known_.end() && at->identity == identity ? &at->known : nullptr;
}

// CPU percent is 0 without an earlier reading of the same process in the window, and when its CPU
// time went down.
ProcessSample ProcessSampler::seenThrough(Window& window) {
    const std::uint64_t elapsed = window.readAt ? *readAt_ - *window.readAt : 0;
    const auto before = [&window](const Identity& identity) -> const std::uint64_t* {
        const auto at = std::lower_bound(window.ticks.begin(), window.ticks.end(), identity,
                                         [](const auto& entry, const Identity& sought) { return entry.first < sought; });
        return at != window.ticks.end() && at->first == identity ? &at->second : nullptr;
    };
    std::vector<ProcessSnapshot> snapshots;
    snapshots.reserve(listed_.size());
    for (const std::size_t place : listed_) {
        const auto& [identity, known] = known_[place];
        ProcessSnapshot& snapshot = snapshots.emplace_back(*known.snapshot);
        snapshot.memoryBytes = known.memoryBytes;
        snapshot.isSessionProcess = session_.count(identity.pid) != 0;
        const std::uint64_t* ticks = before(identity);
        if (ticks != nullptr && elapsed != 0 && known.cpuTicks >= *ticks)
            snapshot.cpuPercent = double(ProcessClock::nanosFromTicks(known.cpuTicks - *ticks)) / double(elapsed) * 100.0;
    }
    window.ticks.clear();
    for (const auto& [identity, known] : known_)
        if (known.snapshot) window.ticks.emplace_back(identity, known.cpuTicks);
    window.readAt = readAt_;
    return ProcessSample(std::move(snapshots), *options_.home, &descriptions_);
}

// A first sample reads every detail of every process, and is shared among the cores; later ones
// mostly read one small file a process, through descriptors kept open, cheaper on this thread
// than waking the pool's workers. A kernel thread, left out anyway, costs only a look at whether
// it ended.
std::vector<std::optional<ProcessSampler::Reading>> ProcessSampler::readAll(const std::vector<pid_t>& pids,
                                                                            std::uint64_t now) {
    std::vector<std::optional<Reading>> readings(pids.size());
    if (!known_.empty()) {
        statFiles_->forgetEndedKernelThreads();
        for (std::size_t i = 0; i != pids.size(); ++i) {
            if (statFiles_->isRunningKernelThread(pids[i])) continue;
            readings[i] = read(pids[i], statFiles_->stat(pids[i]), now);
        }
        return readings;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pids.size(), 32), [&](const auto& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) readings[i] = read(pids[i], reader_->stat(pids[i]), now);
    });
    return readings;
}

const std::set<pid_t>& ProcessSampler::sessionProcesses(std::uint64_t now, const KnownProcesses& running) {
    if (!sessionRead_ || now - *sessionRead_ >= kSessionLifetime) {
        std::vector<SessionProcesses::Tracker::Running> all;
        all.reserve(running.size());
        for (const auto& [identity, known] : running) all.push_back({identity.pid, identity.startTicks});
        session_ = sessionTracker_.read(*reader_, *options_.session, all);
        sessionRead_ = now;
    }
    return session_;
}

std::optional<ProcessSampler::Reading> ProcessSampler::read(pid_t pid, const std::optional<sys::ProcStat>& stat,
                                                            std::uint64_t now) {
    if (!stat || stat->isKernelThread()) return std::nullopt;
    const Identity identity{pid, stat->startTicks};
    Known* before = knownOf(identity);
    Known known;
    if (needsStatus(before, *stat, now)) {
        const auto status = reader_->status(pid);
        if (!status) return std::nullopt;
        known.uid = status->effectiveUid;
        known.memoryBytes = status->memoryBytes;
        known.statusRead = now;
        known.statusTicks = stat->cpuTicks;
    } else {
        known.uid = before->uid;
        known.memoryBytes = before->memoryBytes;
        known.statusRead = before->statusRead;
        known.statusTicks = before->statusTicks;
    }
    known.cpuTicks = stat->cpuTicks;
    known.residentPages = stat->residentPages;
    known.comm = stat->comm;
    if (known.uid == *options_.owner) {
        if (needsDetails(before, *stat, now)) {
            known.snapshot = details(pid, *stat);
            known.detailsRead = now;
            known.detailsTicks = stat->cpuTicks;
        } else {
            // The previous sample's record is dropped after this one; only its CPU time is read again.
            known.snapshot = std::move(before->snapshot);
            known.detailsRead = before->detailsRead;
            known.detailsTicks = before->detailsTicks;
        }
        // An orphan is adopted without running: the parent is taken fresh every time.
        known.snapshot->parentPID = stat->parent;
    }
    return Reading{identity, std::move(known)};
}

// A process's own memory is resident or swapped, and a page that comes or goes moves the resident
// set; the status file costs more to make than the stat line, so it is read when that moved, after
// an exec, or on the ages of the details, which catch an owner changed by a running process.
bool ProcessSampler::needsStatus(const Known* before, const sys::ProcStat& stat, std::uint64_t now) const {
    if (before == nullptr || before->residentPages != stat.residentPages || before->comm != stat.comm) return true;
    return isStale(now - before->statusRead, stat.cpuTicks != before->statusTicks);
}

bool ProcessSampler::needsDetails(const Known* before, const sys::ProcStat& stat, std::uint64_t now) const {
    if (before == nullptr || !before->snapshot || before->comm != stat.comm) return true;
    return isStale(now - before->detailsRead, stat.cpuTicks != before->detailsTicks);
}

ProcessSnapshot ProcessSampler::details(pid_t pid, const sys::ProcStat& stat) const {
    ProcessSnapshot p;
    p.pid = pid;
    p.parentPID = stat.parent;
    p.path = reader_->executable(pid).value_or("");
    p.name = nameOf(pid, p.path, stat.comm);
    p.arguments = reader_->arguments(pid);
    p.folder = reader_->workingDirectory(pid);
    const auto groups = reader_->file(std::to_string(pid) + "/cgroup", sys::ProcReader::Ending::shortRead);
    p.cgroup = unifiedGroup(groups.value_or(""));
    if (bootTime_) p.started = ProcessClock::startTime(*bootTime_, stat.startTicks);
    return p;
}

} // namespace tidra
