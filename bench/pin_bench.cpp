// Pinning many items of one big folder, as the measuring does for a ~/Downloads of installers:
// each item a Delete of one file, pinned on its own (PinnedAction::of). Beside it, `find` giving
// the identity of every entry once, the least any pinning of the whole folder costs.
//   pin_bench [entries=1000,10000] [rounds=3]
#include "cleanup/PinnedAction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void makeFolder(const std::string& folder, int entries) {
    ::mkdir(folder.c_str(), 0755);
    for (int i = 0; i < entries; ++i) {
        const std::string file = folder + "/installer-" + std::to_string(i) + ".AppImage";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) std::exit(2);
        ::close(fd);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every item pinned; false when one of them did not pin its entry.
bool pinAll(const std::string& home, const std::string& folder, int entries) {
    bool all = true;
    // One moment for all, as a scan pins its items.
    const auto since = tidra::PinnedFolder::fineNow();
    for (int i = 0; i < entries; ++i) {
        const std::string path = folder + "/installer-" + std::to_string(i) + ".AppImage";
        const auto pinned = tidra::PinnedAction::of(tidra::CleanupAction::Delete{{path}}, home, since);
        const auto* erase = std::get_if<tidra::CleanupAction::Delete>(&pinned.value);
        all = all && erase && erase->measured.size() == 1 && erase->measured[0].entry.known();
    }
    return all;
}

std::vector<int> sizesFrom(const char* text) {
    std::vector<int> sizes;
    std::stringstream list(text);
    for (std::string each; std::getline(list, each, ',');) sizes.push_back(std::atoi(each.c_str()));
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    const auto sizes = sizesFrom(argc > 1 ? argv[1] : "1000,10000");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    char pattern[] = "/tmp/tidra-pin-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    const std::string home = pattern;
    std::printf("%8s %14s %14s\n", "entries", "pin all (ms)", "find (ms)");
    for (const int entries : sizes) {
        const std::string folder = home + "/Downloads" + std::to_string(entries);
        makeFolder(folder, entries);
        std::vector<double> pins, finds;
        const std::string find = "find " + folder + " -maxdepth 1 -printf '%D %i %f\\n' >/dev/null";
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            if (!pinAll(home, folder, entries)) return 1;
            pins.push_back(secondsSince(start) * 1000);
            start = std::chrono::steady_clock::now();
            if (std::system(find.c_str()) != 0) return 1;
            finds.push_back(secondsSince(start) * 1000);
        }
        std::printf("%8d %14.1f %14.1f\n", entries, median(pins), median(finds));
    }
    return std::system(("rm -rf " + home).c_str()) == 0 ? 0 : 1;
}
