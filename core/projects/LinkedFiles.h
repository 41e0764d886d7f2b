#pragma once

#include "fs/BulkEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidra {

// The modification times of the plain files one walk has read, for files with several names: a
// hard-linked tree (a package store, copies made with `cp -l`) then costs one status read a file
// rather than one a name. A name is taken for a file read before only by its listed inode on the
// walk's volume, and only where that file's status gave the same inode: where the listing's
// numbers are not the files' own (some overlays), nothing is remembered. Not thread-safe.
class LinkedFiles {
public:
    // Starts over for the walk of `root`: identity holds on one volume.
    void forget(const std::string& root);
    // The modification time, in whole seconds, of the entry `entry` of the open folder `folder`
    // when it is a plain file; nothing otherwise.
    std::optional<std::int64_t> modified(int folder, const BulkEntry& entry);

private:
    // (inode, time), open addressing; inode 0 marks a free slot. Most linked files are never met
    // again under another name (a store's other names lie in pruned folders), so a remembered
    // file costs no allocation of its own.
    using Slot = std::pair<std::uint64_t, std::int64_t>;

    Slot& slotOf(std::uint64_t inode);
    void remember(std::uint64_t inode, std::int64_t modified);

    std::optional<std::uint64_t> device_;
    std::vector<Slot> slots_;
    std::size_t remembered_ = 0;
    // Whether a remembered file was met under another name.
    bool met_ = false;
};

} // namespace tidra
