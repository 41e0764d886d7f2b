/*
 * Walks a folder tree depth first with a single DirectoryReader, opening each subfolder relative
 * to the current one and climbing back up through "..". A stack of Level records holds, for each
 * ancestor, its identity, the names of its subfolders and the index of the next one to enter.
 * `identify` checks each folder's device against the root's and refuses a mount root anywhere
 * below the top; `read` lists the subfolders. After each climb, the inode found at ".." must match
 * the top of the stack, or the walk ends.
 */
#include "platform/FolderTree.h"

#include "platform/DirectoryReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

namespace tidra::sys::FolderTree {
namespace {

// One folder on the walk's stack: `next` indexes the first subfolder name not yet entered.
struct Level {
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
};

// The open folder's identity; false unless it is a folder of `device` and, below the root, no
// mount point on it.
bool identify(int folder, dev_t device, Level& level, bool root = false) {
    struct statx sx {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) != 0) return false;
    // The attribute counts only when the kernel reports it as supported (the mask) and also sets
    // it.
    const bool mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    if (mountRoot && !root) return false;
    level.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    level.inode = sx.stx_ino;
    return level.device == device;
}

// Reads the open folder's subfolders; false when it cannot be listed whole.
bool read(DirectoryReader& reader, dev_t device, Level& level, bool root = false) {
    if (!identify(reader.descriptor(), device, level, root) || reader.list() != DirectoryReader::Result::complete)
        return false;
    for (const auto& entry : reader.entries()) {
        bool folder = entry.type == DirectoryReader::Type::directory;
        // When the listing gives no type, fstatat without following decides, so a link to a folder
        // is not taken as a folder.
        if (entry.type == DirectoryReader::Type::unknown) {
            struct stat st {};
            folder = ::fstatat(reader.descriptor(), entry.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder) level.subfolders.emplace_back(entry.name, entry.nameLength);
    }
    return true;
}

} // namespace

void walk(const std::string& root, const std::function<void(std::uint64_t, std::uint64_t)>& visit,
          std::size_t maxDepth) {
    struct stat top {};
    if (::lstat(root.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) return;
    DirectoryReader reader;
    std::vector<Level> levels(1);
    if (!reader.open(root) || !read(reader, top.st_dev, levels[0], true)) return;
    visit(levels[0].device, levels[0].inode);
    while (true) {
        Level& level = levels.back();
        // The root counts as one level, so with maxDepth 1 the folders just below root are visited
        // and their children are not.
        if (level.next < level.subfolders.size() && levels.size() <= maxDepth) {
            // `next` advances before the attempt, so a subfolder that fails to open is not tried
            // again.
            if (!reader.openAt(reader.descriptor(), level.subfolders[level.next++].c_str())) continue;
            Level below;
            if (read(reader, top.st_dev, below)) {
                visit(below.device, below.inode);
                levels.push_back(std::move(below));
                continue;
            }
            // Passed over: back up into the folder it lies in.
        } else {
            // Here the reader still holds the dropped folder, so the climb below lands on its
            // parent, now levels.back().
            levels.pop_back();
            if (levels.empty()) return;
        }
        Level up;
        // With one level left, the parent is the root, which may itself be a mount root, so
        // identify is told so.
        const bool back = reader.openAt(reader.descriptor(), "..") && identify(reader.descriptor(), top.st_dev, up, levels.size() == 1);
        if (!back || up.inode != levels.back().inode) return;
    }
}

} // namespace tidra::sys::FolderTree
