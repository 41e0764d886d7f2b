/*
 * Finds the largest files under a root by reading its top two levels itself and then walking each
 * deeper folder in parallel. split gathers the qualifying files, the folders to hand out and the
 * unreadable folders from those levels. find offers the loose files to one shared Collector, then
 * runs a Worker per handed-out folder. Each Worker fills its own LargestFiles and count and
 * touches the Collector's lock only to report counts in batches and to merge once at its end. The
 * same skip rules apply above the split and inside each walk.
 */
#include "files/LargeFileFinder.h"

#include "files/LargestFiles.h"
#include "files/ToolFolder.h"
#include "fs/BulkWalker.h"
#include "platform/DirectoryReader.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"

#include <tbb/parallel_for_each.h>

#include <iterator>
#include <mutex>
#include <set>

namespace tidra::LargeFileFinder {
namespace {

using Clock = std::chrono::system_clock;
using sys::FileStatus;

// The check runs only after a whole folder, so a report comes once the count reaches 4,096, and a
// large folder can push it well past that.
constexpr std::int64_t reportAfter = 4095;

// These names are skipped at any depth. "Trash" is skipped only under a ".local/share" parent, so
// a folder called Trash elsewhere is still entered.
bool isSkippedFolder(std::string_view parent, std::string_view name) {
    if (name == "node_modules" || name == ".git" || name == ".Trash") return true;
    // The freedesktop Trash of a home folder, wherever the search starts.
    return name == "Trash" && parent.ends_with("/.local/share");
}

// The home Trash of `root` where the desktop puts it (sys::homeTrash: $XDG_DATA_HOME may move
// it), spelled as the walk spells paths below `root`; empty when it lies elsewhere.
std::string trashBelow(const std::string& root) {
    // Both sides are resolved so that a link in either cannot hide containment. With root
    // "/home/a" resolving to "/data/a" and the trash at "/data/a/.local/share/Trash", the result
    // is "/home/a/.local/share/Trash", spelled as the walk will meet it.
    const auto trash = sys::realPath(sys::homeTrash(root));
    const auto realRoot = sys::realPath(root);
    if (!trash || !realRoot || !sys::PathText::isInside(*trash, *realRoot)) return {};
    return root + trash->substr(realRoot->size());
}

void offer(LargestFiles& found, std::string path, std::int64_t allocatedBytes, std::int64_t modified,
           std::uint64_t device, std::uint64_t inode, std::int64_t linkCount) {
    // Two or more links mean the same file may be met under another path. device and inode travel
    // with it so that only one path is kept.
    const bool linked = linkCount >= 2;
    found.offer({std::move(path), allocatedBytes, Clock::from_time_t(modified), linked}, device, inode, linked);
}

// All workers' findings; every access holds the lock.
class Collector {
public:
    explicit Collector(std::int64_t limit) : best_(limit) {}
    void add(LargestFiles& found) {
        const std::lock_guard lock(mutex_);
        best_.merge(found);
    }
    std::int64_t addExamined(std::int64_t count) {
        const std::lock_guard lock(mutex_);
        return examined_ += count;
    }
    std::vector<LargeFile> largest() {
        const std::lock_guard lock(mutex_);
        return best_.ranked();
    }

private:
    std::mutex mutex_;
    LargestFiles best_;
    std::int64_t examined_ = 0;
};

// One work folder's walk, with its own list and counter.
class Worker {
public:
    Worker(std::int64_t minimumBytes, std::int64_t limit, const std::set<std::string>& excluding,
           const std::set<std::string>& excludedNames, const Progress& progress, const IsCancelled& isCancelled,
           const Unreadable& unreadable, Collector& collector)
        : minimumBytes_(minimumBytes), excluding_(excluding), excludedNames_(excludedNames), progress_(progress),
          isCancelled_(isCancelled), unreadable_(unreadable), collector_(collector), found_(limit) {}

    // The walk stops early when visit returns false. The leftover count is still reported and the
    // list merged afterwards, so a cancelled worker contributes what it found.
    void run(const std::string& folder, std::uint64_t volume) {
        BulkWalker::walk(folder, [this](BulkFolder& f) { return visit(f); }, unreadable_,
                         BulkWalker::Field::allFiles, volume);
        report(examined_);
        collector_.add(found_);
    }

private:
    bool visit(BulkFolder& folder) {
        // Every entry is marked skipped, so neither the files nor the subfolders of a tool's
        // folder are taken. Returning true lets the walk go on elsewhere.
        if (ToolFolder::is(folder)) {
            for (std::size_t index = 0; index < folder.entries.size(); ++index)
                folder.skipped.insert(std::int64_t(index));
            return true;
        }
        for (std::size_t index = 0; index < folder.entries.size(); ++index) {
            const auto& entry = folder.entries[index];
            if (entry.kind == BulkEntry::Kind::file) consider(folder, entry);
            else if (entry.kind == BulkEntry::Kind::directory && staysOut(folder, entry))
                folder.skipped.insert(std::int64_t(index));
        }
        // Cancellation is asked only when a report is due, so at most once per 4,096 files. The
        // counter restarts at zero for the next batch.
        if (examined_ <= reportAfter) return true;
        report(std::exchange(examined_, 0));
        return !(isCancelled_ && isCancelled_());
    }

    void consider(const BulkFolder& folder, const BulkEntry& entry) {
        ++examined_;
        // Files below the minimum still count as examined but are never offered.
        if (entry.allocatedBytes < minimumBytes_) return;
        offer(found_, folder.pathOf(entry), entry.allocatedBytes, entry.modified, entry.device, entry.fileID,
              entry.linkCount);
    }

    bool staysOut(const BulkFolder& folder, const BulkEntry& entry) const {
        if (isSkippedFolder(folder.path, entry.nameView())) return true;
        // The path is built only for the rare name that matches an excluded folder's.
        return excludedNames_.count(entry.name()) && excluding_.count(folder.pathOf(entry));
    }

    void report(std::int64_t count) {
        const auto total = collector_.addExamined(count);
        if (progress_) progress_(total);
    }

    const std::int64_t minimumBytes_;
    const std::set<std::string>& excluding_;
    const std::set<std::string>& excludedNames_;
    const Progress& progress_;
    const IsCancelled& isCancelled_;
    const Unreadable& unreadable_;
    Collector& collector_;
    LargestFiles found_;
    std::int64_t examined_ = 0;
};

// Reads one level itself, statting each entry against the open folder's descriptor. Entries whose
// status fails are dropped without notice. Directories on another device than the root's are left
// out.
void split(const std::string& folder, int levels, std::uint64_t volume, const std::set<std::string>& excluding,
           std::int64_t minimumBytes, Subtrees& out) {
    sys::DirectoryReader reader;
    if (!reader.open(folder) || reader.list() != sys::DirectoryReader::Result::complete) {
        out.unreadable.push_back(folder);
        return;
    }
    std::vector<SplitFile> files;
    std::vector<std::string> subfolders;
    ToolFolder::Signs signs;
    for (const auto& entry : reader.entries()) {
        int error = 0;
        const auto status = FileStatus::at(reader.descriptor(), entry.name, error);
        if (!status) continue;
        signs.note(entry.name, status->type == FileStatus::Type::directory);
        std::string path = folder + "/" + entry.name;
        if (status->type == FileStatus::Type::regular) {
            if (status->allocatedBytes >= minimumBytes) files.push_back({std::move(path), *status});
        }
        else if (status->type == FileStatus::Type::directory && status->device == volume &&
                 !isSkippedFolder(folder, entry.name) && !excluding.count(path))
            subfolders.push_back(std::move(path));
    }
    reader.close();
    // Tool signs are judged across all entries first, which is why files are kept locally: a
    // folder a tool keeps yields neither its files nor its subfolders.
    if (signs.keptByATool()) return;
    std::move(files.begin(), files.end(), std::back_inserter(out.files));
    for (auto& path : subfolders) {
        // With levels 2 at the root, each child recurses with levels 1, and that child's
        // subfolders become the folders handed out.
        if (levels >= 2) split(path, levels - 1, volume, excluding, minimumBytes, out);
        else out.folders.push_back(std::move(path));
    }
}

} // namespace

Subtrees subtrees(const std::string& root, int levels, const std::set<std::string>& excluding,
                  std::int64_t minimumBytes) {
    Subtrees out;
    const auto status = FileStatus::of(root);
    if (status && status->type == FileStatus::Type::directory)
        split(root, levels, status->device, excluding, minimumBytes, out);
    return out;
}

std::vector<LargeFile> find(const std::string& root, std::int64_t minimumBytes, std::int64_t limit,
                            const std::set<std::string>& excludingGiven, const Progress& progress,
                            const IsCancelled& isCancelled, const Unreadable& unreadable) {
    Collector collector(limit);
    auto excluding = excludingGiven;
    // Added to a copy, so the caller's set is left unchanged.
    if (auto trash = trashBelow(root); !trash.empty()) excluding.insert(std::move(trash));
    std::set<std::string> excludedNames;
    for (const auto& path : excluding) excludedNames.emplace(sys::PathText::lastComponent(path));
    const auto rootStatus = FileStatus::of(root);
    // A root that is missing or not a directory gives an empty result before any work is split.
    if (!rootStatus || rootStatus->type != FileStatus::Type::directory) return {};
    auto work = subtrees(root, 2, excluding, minimumBytes);
    // Folders unreadable above the split are reported from this thread, before any worker starts.
    if (unreadable)
        for (const auto& folder : work.unreadable) unreadable(folder);
    LargestFiles loose(limit);
    for (auto& [path, status] : work.files)
        offer(loose, std::move(path), status.allocatedBytes, status.modified, status.device, status.inode,
              status.linkCount);
    collector.add(loose);
    // The lambda captures by reference, which holds because the parallel_for_each call returns
    // only after every worker has merged. Each worker gets the root's device, so the walk stays on
    // its volume.
    tbb::parallel_for_each(work.folders.begin(), work.folders.end(), [&](const std::string& folder) {
        Worker(minimumBytes, limit, excluding, excludedNames, progress, isCancelled, unreadable, collector)
            .run(folder, rootStatus->device);
    });
    // Ranked only after every worker has merged its list.
    return collector.largest();
}

} // namespace tidra::LargeFileFinder
