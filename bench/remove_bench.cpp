// Removing a large cache tree: the cleaner's descriptor-based removal, unpinned and pinned as the
// scan pins it, against `rm -rf --one-file-system`, on identical generated trees in the same
// run, each side timed as a whole process, the side that goes first rotating. The pinned side
// pins the tree first, as the scan does; that share is left out of its times, so each side is
// timed for the removal alone. Its peak resident set is that of pinning and removing the tree.
//   remove_bench [folders=150] [filesPerFolder=100] [bytesPerFile=512] [rounds=3]
//   remove_bench --once <path>             the removal under the cleaner, no pins checked
//   remove_bench --pinned <home> <path>    the cleaner removing one tree pinned first; prints
//                                          the wall and CPU seconds pinning took
#include "cleanup/Cleaner.h"
#include "cleanup/PinnedAction.h"
#include "platform/SafeRemove.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shape {
    int folders = 150;
    int filesPerFolder = 100;
    int bytesPerFile = 512;
};

void makeTree(const std::string& root, const Shape& shape) {
    const std::string content(std::size_t(shape.bytesPerFile), 'x');
    ::mkdir(root.c_str(), 0755);
    for (int d = 0; d < shape.folders; ++d) {
        // Two levels, as package caches are laid out.
        const std::string outer = root + "/p" + std::to_string(d % 16);
        const std::string folder = outer + "/pkg" + std::to_string(d);
        ::mkdir(outer.c_str(), 0755);
        ::mkdir(folder.c_str(), 0755);
        for (int f = 0; f < shape.filesPerFolder; ++f) {
            const std::string file = folder + "/f" + std::to_string(f) + ".js";
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size())) std::exit(2);
            ::close(fd);
        }
    }
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuSecondsSoFar() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool removedWhole(const tidra::CleanReport& report) {
    return report.removed == 1 && report.failures.empty();
}

// The descriptor-based removal the cleaner works with, without pins to check: the cleaner itself
// refuses an unpinned removal of a home path.
int removeOnce(const std::string& path) {
    return tidra::sys::SafeRemove::remove(path).status == tidra::sys::Outcome::Status::done ? 0 : 1;
}

// Pinned as the scan pins before anyone asks for a clean; the time that takes is printed, for
// the timing to leave out. Not measured: the size scanner's worker threads would linger into
// the removal's time.
int removePinned(const std::string& home, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const auto pinned = tidra::PinnedAction::of(tidra::CleanupAction::Delete{{path}}, home, tidra::PinnedFolder::fineNow());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f %.9f\n", took.count(), cpuSecondsSoFar());
    std::fflush(stdout);
    const tidra::Cleaner cleaner(tidra::PathGuard(home, "/Applications"));
    return removedWhole(cleaner.perform(pinned)) ? 0 : 1;
}

// One side of the race: how it is started on a tree, and its figures over the rounds.
struct Side {
    using Command = std::vector<std::string> (*)(const std::string& home, const std::string& tree);
    Side(std::string name, Command command) : name(std::move(name)), command(command) {}

    std::string name;
    Command command;
    std::vector<double> seconds, cpu;
    bench::Timing timing;

    void run(const std::string& home, const std::string& tree) {
        const std::string phase = home + "/phase.txt";
        const auto measured = bench::measureTool(command(home, tree), phase);
        // What a side printed before removing anything is not the removal's.
        double setUp = 0, setUpCpu = 0;
        std::ifstream(phase) >> setUp >> setUpCpu;
        ::unlink(phase.c_str());
        seconds.push_back(measured.seconds - setUp);
        cpu.push_back(measured.cpuSeconds - setUpCpu);
        timing.bytesRead = measured.bytesRead;
        timing.peakKiB = std::max(timing.peakKiB, measured.peakKiB);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--once") return removeOnce(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--pinned") return removePinned(argv[2], argv[3]);
    Shape shape;
    if (argc > 1) shape.folders = std::atoi(argv[1]);
    if (argc > 2) shape.filesPerFolder = std::atoi(argv[2]);
    if (argc > 3) shape.bytesPerFile = std::atoi(argv[3]);
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/tidra-bench-XXXXXX";
    if (!::mkdtemp(home.data())) return 2;
    const std::string caches = home + "/Library/Caches";
    ::mkdir((home + "/Library").c_str(), 0755);
    ::mkdir(caches.c_str(), 0755);

    std::vector<Side> sides = {
        {"tidra unpinned", [](const std::string&, const std::string& t) {
             return std::vector<std::string>{bench::selfPath(), "--once", t};
         }},
        {"tidra pinned", [](const std::string& h, const std::string& t) {
             return std::vector<std::string>{bench::selfPath(), "--pinned", h, t};
         }},
        {"rm", [](const std::string&, const std::string& t) {
             return std::vector<std::string>{"/bin/rm", "-rf", "--one-file-system", "--", t};
         }},
    };
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> trees;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            trees.push_back(caches + "/tree" + std::to_string(i));
            makeTree(trees.back(), shape);
        }
        ::sync();
        // Rotate who goes first, so journal work left by one does not always land on the same other.
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % sides.size();
            sides[i].run(home, trees[i]);
        }
        // Parity: every tree gone.
        for (const auto& tree : trees)
            if (exists(tree)) {
                std::fprintf(stderr, "parity failed in round %d: %s is still there\n", round, tree.c_str());
                return 1;
            }
    }
    ::rmdir(caches.c_str());
    ::rmdir((home + "/Library").c_str());
    ::rmdir(home.c_str());

    std::vector<bench::Contender> contenders;
    std::vector<bench::Timing> timings;
    for (auto& side : sides) {
        side.timing.seconds = median(side.seconds);
        side.timing.cpuSeconds = median(side.cpu);
        contenders.push_back({side.name, {}});
        timings.push_back(side.timing);
    }
    std::printf("tree: %d folders x %d files of %d bytes\n", shape.folders, shape.filesPerFolder, shape.bytesPerFile);
    bench::printRace(contenders, timings, rounds);
    return 0;
}
