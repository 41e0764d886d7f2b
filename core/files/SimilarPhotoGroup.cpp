/*
 * Gives a group's photos their names and folders from their paths, and reckons the bytes that
 * deleting some of them frees by handing each photo's path, size, clone id and link flag to
 * UserFiles.
 */
#include "files/SimilarPhotoGroup.h"

#include "files/UserFiles.h"
#include "platform/PathText.h"

namespace tidra {

std::string SimilarPhoto::name() const { return std::string(sys::PathText::lastComponent(path)); }

std::string SimilarPhoto::folder() const { return std::string(sys::PathText::parentFolder(path)); }

std::string SimilarPhotoGroup::id() const {
    return photos.empty() ? std::string() : photos.front().path;
}

std::int64_t SimilarPhotoGroup::freed(const std::set<std::string>& removing) const {
    std::vector<UserFiles::Entry> entries;
    entries.reserve(photos.size());
    for (const auto& photo : photos) entries.push_back({photo.path, photo.bytes, photo.cloneID, photo.otherLinks});
    return UserFiles::freed(entries, removing);
}

std::set<std::string> SimilarPhotoGroup::allButTheBest() const { return UserFiles::allButFirstRemovable(photos); }

// The first photo is never counted here, since allButTheBest leaves it out.
std::int64_t SimilarPhotoGroup::reclaimable() const { return freed(allButTheBest()); }

} // namespace tidra
