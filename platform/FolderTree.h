#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The folders of a tree by their identities, found through descriptors: each folder is opened
// relative to the one above it, so a tree deeper than a path can name is walked whole.
namespace tidra::sys::FolderTree {

// Calls `visit` with the device and inode of the folder at `root` and of every folder below
// it, a folder before those below it. Nothing when `root` is no folder or a symbolic link.
// Links are never followed, other mounted file systems never entered (`root` may be the top of
// its own); a folder that cannot be
// opened or listed is passed over with what it holds. The walk holds one folder open at a
// time and climbs back through ".."; it stops where the folder found there is not the one it
// left (the tree was moved meanwhile), and goes no deeper than `maxDepth` folders below `root`.
void walk(const std::string& root, const std::function<void(std::uint64_t device, std::uint64_t inode)>& visit,
          std::size_t maxDepth = 4096);

} // namespace tidra::sys::FolderTree
