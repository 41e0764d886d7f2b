#include "fs/BulkWalker.h"

#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace tidra::BulkWalker {
namespace {

using Listed = sys::DirectoryReader::Type;
using Status = sys::FileStatus;

std::optional<BulkEntry::Kind> kindOf(Listed type) {
    switch (type) {
    case Listed::regular: return BulkEntry::Kind::file;
    case Listed::directory: return BulkEntry::Kind::directory;
    case Listed::symlink: return BulkEntry::Kind::symlink;
    case Listed::other: return BulkEntry::Kind::other;
    case Listed::unknown: break;
    }
    return std::nullopt;
}

BulkEntry::Kind kindOf(Status::Type type) {
    switch (type) {
    case Status::Type::regular: return BulkEntry::Kind::file;
    case Status::Type::directory: return BulkEntry::Kind::directory;
    case Status::Type::symlink: return BulkEntry::Kind::symlink;
    case Status::Type::other: break;
    }
    return BulkEntry::Kind::other;
}

void fill(BulkEntry& entry, const Status& status) {
    entry.kind = kindOf(status.type);
    entry.device = status.device;
    entry.fileID = status.inode;
    entry.modified = status.modified;
    if (entry.kind == BulkEntry::Kind::directory) return;
    entry.linkCount = status.linkCount;
    entry.allocatedBytes = status.allocatedBytes;
}

class Walk {
public:
    Walk(const Visitor& visit, const Unreadable& unreadable, Fields fields, std::optional<std::uint64_t> volume)
        : visit_(visit), unreadable_(unreadable), fields_(fields), volume_(volume) {}
    ~Walk() { closeKeptFrom(0); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void run(const std::string& root) {
        stack_.emplace_back(root, 0);
        while (!stack_.empty()) {
            auto [path, depth] = std::move(stack_.back());
            stack_.pop_back();
            if (!visitFolder(path, depth)) return;
        }
    }

private:
    enum class Outcome { ready, unreadable, skip };

    // A folder of the current branch held open while its subfolders wait to be read.
    struct Kept {
        int descriptor;
        std::int64_t depth;
    };
    // Enough for the branches of real trees; a walk on every core stays far below the limit of
    // open files.
    static constexpr std::size_t keptFolders = 16;

    // False when the visitor ended the walk.
    bool visitFolder(const std::string& path, std::int64_t depth) {
        const Outcome outcome = read(path, depth);
        if (outcome == Outcome::unreadable && unreadable_) unreadable_(path);
        if (outcome != Outcome::ready) return true;
        folder_.path = path;
        folder_.depth = depth;
        folder_.skipped.clear();
        folder_.descriptor = reader_.descriptor();
        const bool goOn = visit_(folder_);
        folder_.descriptor = -1;
        if (goOn && pushSubfolders(path, depth + 1)) keep(depth);
        else reader_.close();
        return goOn;
    }

    // The folder opened from the folder above it when that one is still held, so the kernel
    // looks up one name instead of every folder on the path: in a deep tree that lookup is
    // most of the walk. Otherwise by its path, which is then the name it is reported by.
    bool open(const std::string& path, std::int64_t depth) {
        closeKeptFrom(depth);
        // Visitors and callers act on the paths: a folder the kernel could not be given by its
        // path is reported as unreadable, as the opening by path did.
        if (path.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (depth > 0 && !kept_.empty() && kept_.back().depth == depth - 1)
            return reader_.openAt(kept_.back().descriptor, path.c_str() + path.rfind('/') + 1);
        return reader_.open(path);
    }

    void keep(std::int64_t depth) {
        kept_.push_back({reader_.release(), depth});
        if (kept_.size() <= keptFolders) return;
        ::close(kept_.front().descriptor);
        kept_.pop_front();
    }

    // Closes the held folders at `depth` and below: their subfolders are all read.
    void closeKeptFrom(std::int64_t depth) {
        for (; !kept_.empty() && kept_.back().depth >= depth; kept_.pop_back()) ::close(kept_.back().descriptor);
    }

    // Each folder is judged once, on the descriptor it is read through: opened without
    // following a link, so what is judged is what is listed. A root that is missing, not a
    // folder or a link is no folder to walk rather than one that could not be read.
    Outcome read(const std::string& path, std::int64_t depth) {
        if (!open(path, depth))
            return depth == 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) ? Outcome::skip : Outcome::unreadable;
        const auto device = Status::deviceOf(reader_.descriptor());
        if (device && !volume_) volume_ = device;
        if (!device || *device != *volume_) return Outcome::skip;
        switch (reader_.list()) {
        case sys::DirectoryReader::Result::unreadable: return Outcome::unreadable;
        case sys::DirectoryReader::Result::broken: return Outcome::skip;
        case sys::DirectoryReader::Result::complete: break;
        }
        return describeEntries() ? Outcome::ready : Outcome::unreadable;
    }

    bool needsStatus(BulkEntry::Kind kind) const {
        return (fields_ & Field::allFiles) != 0 &&
               (kind != BulkEntry::Kind::directory || (fields_ & Field::folders) != 0);
    }

    // False when the folder lets us list names but not look at its entries (no search right).
    bool describeEntries() {
        folder_.entries.clear();
        folder_.entries.reserve(reader_.entries().size());
        for (const auto& listed : reader_.entries()) {
            BulkEntry entry;
            entry.namePointer = listed.name;
            entry.nameLength = std::int64_t(listed.nameLength);
            entry.fileID = listed.inode;
            const auto kind = kindOf(listed.type);
            if (kind) entry.kind = *kind;
            if (!kind || needsStatus(*kind)) {
                int error = 0;
                const auto status = Status::at(reader_.descriptor(), listed.name, error);
                if (!status && error == EACCES) return false;
                if (!status) continue;  // vanished since it was listed
                fill(entry, *status);
            }
            folder_.entries.push_back(entry);
        }
        return true;
    }

    // Whether any subfolder is to be read.
    bool pushSubfolders(const std::string& path, std::int64_t depth) {
        const auto& entries = folder_.entries;
        const auto before = stack_.size();
        for (auto index = std::int64_t(entries.size()) - 1; index >= 0; --index) {
            const auto& entry = entries[std::size_t(index)];
            if (entry.kind != BulkEntry::Kind::directory || folder_.skipped.count(index)) continue;
            stack_.emplace_back(BulkFolder::childPath(path, entry), depth);
        }
        return stack_.size() > before;
    }

    const Visitor& visit_;
    const Unreadable& unreadable_;
    const Fields fields_;
    // The walk's volume: the one given, else the root's.
    std::optional<std::uint64_t> volume_;
    sys::DirectoryReader reader_;
    BulkFolder folder_;
    std::vector<std::pair<std::string, std::int64_t>> stack_;
    // The deepest held folders of the current branch, the deepest last.
    std::deque<Kept> kept_;
};

} // namespace

void walk(const std::string& root, const Visitor& visit, const Unreadable& unreadable, Fields fields,
          std::optional<std::uint64_t> volume) {
    Walk(visit, unreadable, fields, volume).run(root);
}

} // namespace tidra::BulkWalker
