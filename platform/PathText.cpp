/*
 * Splits and compares paths as text; each result views the argument's characters.
 */
#include "platform/PathText.h"

namespace tidra::sys::PathText {

std::string_view lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parentFolder(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A slash at index 0 means the parent is the root, kept as "/" rather than empty.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

bool isInside(std::string_view path, std::string_view folder) {
    // The length test plus the '/' at folder.size() demand a whole component: "/a" holds "/a/b"
    // but neither "/ab" nor "/a".
    return !folder.empty() && path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool isAtOrInside(std::string_view path, std::string_view folder) {
    return !folder.empty() && (path == folder || isInside(path, folder));
}

} // namespace tidra::sys::PathText
