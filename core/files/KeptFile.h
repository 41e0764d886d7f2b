#pragma once

#include "files/DuplicateGroup.h"
#include "files/SimilarPhotoGroup.h"

#include <cstdint>
#include <string>

// Whether a file the user keeps from a set still holds what the others of the set held, asked
// just before each of them goes to the Trash: a keeper deleted or rewritten since would leave no
// copy at all. A file that cannot be read counts as changed. Blocks; safe on any thread.
namespace tidra::KeptFile {

// Why a file of a set stays when none of the set's kept files stands.
inline constexpr const char* changedReason = "the file to keep is gone or changed since the search";

// Whether `kept` and `copy` are regular files (links are not followed) of `length` bytes with
// identical content, and two files rather than two names of one: moving the copy away then
// leaves its exact data behind. Reads both, side by side, up to the first difference.
bool holdsCopy(const std::string& kept, const std::string& copy, std::int64_t length);

// A regular file at the photo's path with the identity (device, inode) and the modification
// time the search recorded.
bool isUnchanged(const SimilarPhoto& photo);

} // namespace tidra::KeptFile
