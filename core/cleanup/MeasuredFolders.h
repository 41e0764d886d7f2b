#pragma once

#include "cleanup/EntryIdentity.h"

#include <memory>
#include <string>
#include <vector>

namespace tidra {

// The folders a scan walked below an item's paths, by identity alone: at the clean each may be
// entered whatever came into it since, and a folder not among them (made since, or moved in
// from elsewhere) is never entered. Files are not held: whether one was measured is told by
// its status having changed before the reading or not. Copies share one list.
class MeasuredFolders {
public:
    MeasuredFolders() = default;
    explicit MeasuredFolders(std::vector<EntryIdentity> folders);

    // Walks each path, its folders entered without following a link and never onto another
    // volume, each opened from the one above it (sys::FolderTree), so a tree deeper than a path
    // can name is read whole; a path that is no folder, or cannot be read, adds nothing.
    static MeasuredFolders read(const std::vector<std::string>& paths);

    bool contains(EntryIdentity folder) const;
    std::size_t size() const { return folders_ ? folders_->size() : 0; }

    bool operator==(const MeasuredFolders& other) const;

private:
    // Sorted, without repeats.
    std::shared_ptr<const std::vector<EntryIdentity>> folders_;
};

} // namespace tidra
