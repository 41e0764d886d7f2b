/*
 * Classifies each chosen root before the walk: a path that is not a link passes through untouched,
 * while a link is resolved to its real path and kept only when that path is a folder inside the
 * real home folder.
 */
#include "projects/ProjectRoot.h"

#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"

namespace tidra::ProjectRoot {
namespace {

bool isLink(const std::string& path) {
    const auto status = sys::FileStatus::of(path);
    return status && status->type == sys::FileStatus::Type::symlink;
}

bool isFolder(const std::string& path) {
    const auto status = sys::FileStatus::of(path);
    return status && status->type == sys::FileStatus::Type::directory;
}

} // namespace

Resolved resolve(const std::string& root, const std::string& home) {
    const std::string given(sys::PathText::withoutTrailingSlashes(root));
    // Returns root itself, trailing slashes included; the trimmed form serves only the link test.
    if (!isLink(given)) return {Reach::asGiven, root};
    const auto target = sys::realPath(given);
    if (!target || !isFolder(*target)) return {Reach::nowhere, {}};
    // A home folder that cannot be resolved is compared as given.
    const auto realHome = sys::realPath(home).value_or(home);
    if (!sys::PathText::isAtOrInside(*target, realHome)) return {Reach::outsideHome, *target};
    return {Reach::followed, *target};
}

std::vector<std::string> walked(const std::vector<std::string>& roots, const std::string& home) {
    std::vector<std::string> folders;
    for (const auto& root : roots) {
        const auto resolved = resolve(root, home);
        if (resolved.reach == Reach::asGiven || resolved.reach == Reach::followed) folders.push_back(resolved.path);
    }
    return folders;
}

} // namespace tidra::ProjectRoot
