#include "cleanup/MeasuredFolders.h"

#include "platform/FolderTree.h"

#include <algorithm>
#include <tuple>

namespace tidra {
namespace {

bool before(const EntryIdentity& a, const EntryIdentity& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

} // namespace

MeasuredFolders::MeasuredFolders(std::vector<EntryIdentity> folders) {
    std::sort(folders.begin(), folders.end(), before);
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    folders_ = std::make_shared<const std::vector<EntryIdentity>>(std::move(folders));
}

MeasuredFolders MeasuredFolders::read(const std::vector<std::string>& paths) {
    std::vector<EntryIdentity> found;
    // Each folder by its open descriptor, opened from the one above it: the very folder walked,
    // whatever its name says, however deep below the path it lies.
    for (const auto& path : paths)
        sys::FolderTree::walk(path, [&](std::uint64_t device, std::uint64_t inode) { found.push_back({device, inode}); });
    return MeasuredFolders(std::move(found));
}

bool MeasuredFolders::contains(EntryIdentity folder) const {
    return folders_ && std::binary_search(folders_->begin(), folders_->end(), folder, before);
}

bool MeasuredFolders::operator==(const MeasuredFolders& other) const {
    if (folders_ == other.folders_) return true;
    return size() == other.size() && (size() == 0 || *folders_ == *other.folders_);
}

} // namespace tidra
