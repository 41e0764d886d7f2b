/*
 * Implements a group's identity and space queries. extraCopies takes its choice from
 * UserFiles::allButFirstRemovable, and reclaimable passes that choice to freed, which hands each
 * file's path, space, clone id and link flag to UserFiles::freed.
 */
#include "files/DuplicateGroup.h"

#include "files/UserFiles.h"

namespace tidra {

const std::string& DuplicateGroup::id() const {
    // Returned by reference, so a group with no hash and no files needs a string that outlives the
    // call.
    static const std::string none;
    if (!hash.empty()) return hash;
    return files.empty() ? none : files.front().path;
}

std::set<std::string> DuplicateGroup::extraCopies() const { return UserFiles::allButFirstRemovable(files); }

std::int64_t DuplicateGroup::reclaimable() const { return freed(extraCopies()); }

std::int64_t DuplicateGroup::freed(const std::set<std::string>& paths) const {
    std::vector<UserFiles::Entry> entries;
    entries.reserve(files.size());
    for (const auto& file : files) entries.push_back({file.path, file.bytes, file.cloneID, file.otherLinks});
    return UserFiles::freed(entries, paths);
}

} // namespace tidra
