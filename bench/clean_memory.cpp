// What a scan, its pins and the clean of one big cache cost together, for `/usr/bin/time -v` to
// read the peak memory of: the folder is pinned and measured as the cleanup scan does, then
// emptied as the clean does, `pause` seconds later (the person reading the confirmation), while
// whatever else runs keeps writing.
//   clean_memory <home> <folder inside it> [pause]
#include "cleanup/Cleaner.h"
#include "cleanup/PinnedAction.h"
#include "fs/SizeScanner.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: clean_memory <home> <folder inside it> [pause]\n");
        return 2;
    }
    const std::string home = argv[1], folder = argv[2];
    auto start = std::chrono::steady_clock::now();
    const auto pinned = tidra::PinnedAction::of(tidra::CleanupAction::DeleteContents{{folder}}, home,
                                                tidra::PinnedFolder::fineNow());
    const auto& contents = std::get<tidra::CleanupAction::DeleteContents>(pinned.value);
    const auto measured = tidra::SizeScanner::measure({folder}, [] { return false; });
    std::printf("scan+pin  %.2f s  %lld files  %lld bytes  %zu folders pinned\n", secondsSince(start),
                static_cast<long long>(measured.files), static_cast<long long>(measured.bytes), contents.folders.size());
    if (argc == 4) std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[3])));
    start = std::chrono::steady_clock::now();
    const auto report = tidra::Cleaner(tidra::PathGuard(home, "/Applications", "")).perform(pinned);
    std::int64_t stayed = 0;
    for (const auto& part : report.stayed) stayed += part.entries;
    std::printf("clean     %.2f s  %lld bytes freed (%.1f %% of measured)  %zu failures  %lld entries stayed\n",
                secondsSince(start), static_cast<long long>(report.freedBytes),
                measured.bytes ? 100.0 * double(report.freedBytes) / double(measured.bytes) : 0.0,
                report.failures.size(), static_cast<long long>(stayed));
    return report.failures.empty() ? 0 : 1;
}
