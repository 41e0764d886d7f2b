#include "cleanup/MeasuredFolders.h"

#include "fs/BulkWalker.h"

#include <sys/stat.h>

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
    for (const auto& path : paths)
        // Each folder by its open descriptor: the very folder walked, whatever its name says.
        BulkWalker::walk(
            path,
            [&](BulkFolder& folder) {
                struct stat st {};
                if (::fstat(folder.descriptor, &st) == 0) found.push_back({st.st_dev, st.st_ino});
                return true;
            },
            {}, BulkWalker::Field::none);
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
