#include "cleanup/PathGuard.h"

#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace tidra {
namespace {

// Relative to the home folder; the order decides which entry a refusal names.
const std::vector<std::string>& neverTouchTable() {
    static const std::vector<std::string> table = {
        "Library/Keychains", ".ssh", ".gnupg", ".aws", ".kube",
        // Where this platform keeps the login keyring by default (see neverTouch).
        ".local/share/keyrings",
    };
    return table;
}

// The person's folders where the desktop names them, and the English ones besides; the order
// decides which entry a refusal names.
std::vector<std::string> personalTrees(const std::string& home) {
    auto trees = sys::UserFolders::all(home);
    for (const char* tree : {"Library/Mobile Documents", "Library/CloudStorage", "Library/Mail", "Library/Messages",
                             "Library/Preferences"})
        trees.emplace_back(tree);
    return trees;
}

const std::vector<std::string>& keptTable() {
    static const std::vector<std::string> table = {
        "Library/Application Support", "Library/Caches", "Library/Logs", "Library/Containers",
        "Library/Group Containers", "Library/Developer/Xcode",
        "Library/Developer/CoreSimulator/Devices", ".Trash", ".gradle/wrapper", ".android/avd",
        ".npm", ".cache", ".docker", ".pub-cache",
        // The user's Trash on this platform: its contents may go, the folder stays.
        ".local/share/Trash",
    };
    return table;
}

const std::set<std::string>& removableTopLevel() {
    static const std::set<std::string> names = {".dartServer", ".cursor", ".trae", ".windsurf", ".vscode"};
    return names;
}

using sys::PathText::isAtOrInside;
using sys::PathText::isInside;

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Whether `path` is there and no link.
bool isNoLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
}

// The folder `parts` lead to from the root, each step taken as the kernel takes it: an existing
// component is resolved with its links; a missing one is taken as text. Below a folder resolved
// already, a name that is there and no link resolves to itself: one look at it instead of a
// walk from the root again.
std::string walked(const std::vector<std::string>& parts) {
    std::string folder = "/";
    bool resolved = true;
    for (const auto& component : parts) {
        std::string candidate = join(folder, component);
        if (resolved && component != ".." && isNoLink(candidate)) {
            folder = std::move(candidate);
            continue;
        }
        const auto real = sys::realPath(candidate);
        resolved = real.has_value();
        folder = real ? *real : component == ".." ? std::string(sys::PathText::parentFolder(folder)) : candidate;
    }
    return folder;
}

std::string resolvedFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    const std::string real = sys::realPath(path).value_or(PathGuard::normalize(path));
    return real == "/" ? std::string() : real;
}

// `folder` relative to the resolved `home`, where it lies inside; else nothing.
std::optional<std::string> relativeIn(const std::string& home, const std::string& folder) {
    const std::string real = resolvedFolder(folder);
    if (home.empty() || !isInside(real, home)) return std::nullopt;
    return real.substr(home.size() + 1);
}

// The table, then the keyrings where the desktop's data folder puts them for this home.
std::vector<std::string> neverTouch(const std::string& home, const std::string& realHome) {
    auto entries = neverTouchTable();
    if (auto keyrings = relativeIn(realHome, sys::dataFolder(home) + "/keyrings")) entries.push_back(std::move(*keyrings));
    return entries;
}

// The table, then the desktop's four base folders where it puts them for this home: every
// app keeps its settings, caches, data and state in them, so each may be emptied, never
// removed.
std::vector<std::string> keptFolders(const std::string& home, const std::string& realHome) {
    auto entries = keptTable();
    for (const auto& folder : {sys::configFolder(home), sys::cacheFolder(home), sys::dataFolder(home), sys::stateFolder(home)})
        if (auto relative = relativeIn(realHome, folder)) entries.push_back(std::move(*relative));
    return entries;
}

bool isFolder(const std::string& path, bool followLinks) {
    struct stat st {};
    const int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> firstProtected(const std::string& rel, const std::vector<std::string>& table) {
    for (const auto& entry : table)
        if (isAtOrInside(rel, entry) || isInside(entry, rel)) return entry;
    return std::nullopt;
}

std::optional<std::string> firstKept(const std::string& rel, const std::vector<std::string>& table) {
    for (const auto& entry : table)
        if (isAtOrInside(entry, rel)) return entry;
    return std::nullopt;
}

bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Why normalize gave nothing for `path`.
PathGuard::Verdict unusable(const std::string& path) {
    return PathGuard::Verdict::refused(holdsNul(path) ? "holds a NUL byte" : "not an absolute path");
}

PathGuard::Verdict protectedFolder(const std::string& entry) {
    return PathGuard::Verdict::refused("protected folder " + entry);
}

PathGuard::Verdict wouldRemove(const std::string& entry) {
    return PathGuard::Verdict::refused("would remove " + entry + " itself");
}

} // namespace

std::string PathGuard::Verdict::reason() const {
    const auto* refused = std::get_if<Refused>(&value);
    return refused ? refused->reason : std::string();
}

PathGuard::PathGuard(const std::string& home, const std::string& systemApplications,
                     const std::string& ownExecutable)
    : home_(resolvedFolder(home)),
      systemApplications_(resolvedFolder(systemApplications)),
      ownExecutable_(ownExecutable),
      personalTrees_(personalTrees(home)),
      neverTouch_(neverTouch(home, home_)),
      keptFolders_(keptFolders(home, home_)) {
    // The user's Trash stays wherever $XDG_DATA_HOME puts it in the home folder, as it does in its usual place.
    if (const std::string trash = sys::homeTrash(home_); !home_.empty() && isInside(trash, home_))
        homeTrash_ = trash.substr(home_.size() + 1);
    else if (!home_.empty())
        outsideTrash_ = resolvedFolder(trash);
}

bool PathGuard::isOutsideTrashEntry(const std::string& path) const {
    if (outsideTrash_.empty()) return false;
    const std::string p = normalize(path);
    return isInside(p, outsideTrash_ + "/files") || isInside(p, outsideTrash_ + "/info");
}

const std::string& PathGuard::rootOf(const std::string& path) const {
    return !outsideTrash_.empty() && isInside(path, outsideTrash_) ? outsideTrash_ : home_;
}

std::string PathGuard::runningExecutable() { return sys::realPath("/proc/self/exe").value_or(""); }

std::string PathGuard::normalize(const std::string& path) {
    // The kernel reads a path only up to a NUL byte: the rest would be judged but never acted on.
    if (path.empty() || path[0] != '/' || holdsNul(path)) return {};
    std::vector<std::string> parts = components(path);
    std::erase(parts, ".");
    // A trailing ".." names the folder the walk ends in, never a name to act on.
    std::string last;
    if (!parts.empty() && parts.back() != "..") {
        last = parts.back();
        parts.pop_back();
    }
    const std::string folder = walked(parts);
    return last.empty() ? folder : join(folder, last);
}

std::variant<std::string, PathGuard::Verdict> PathGuard::relativeToHome(const std::string& path) const {
    if (home_.empty()) return Verdict::refused("no usable home folder");
    const std::string p = normalize(path);
    if (p.empty()) return unusable(path);
    if (!isInside(p, home_)) return Verdict::refused("outside the home folder");
    return p.substr(home_.size() + 1);
}

PathGuard::Verdict PathGuard::checkDelete(const std::string& path) const {
    if (isOutsideTrashEntry(path)) return Verdict::allowed();
    auto relative = relativeToHome(path);
    if (auto* verdict = std::get_if<Verdict>(&relative)) return *verdict;
    const std::string& rel = std::get<std::string>(relative);
    if (rel.find('/') == std::string::npos)
        return removableTopLevel().contains(rel) ? Verdict::allowed()
                                                 : Verdict::refused("top-level folder in the home folder");
    if (auto entry = firstProtected(rel, neverTouch_)) return protectedFolder(*entry);
    if (auto entry = firstProtected(rel, personalTrees_)) return protectedFolder(*entry);
    if (auto entry = firstKept(rel, keptFolders_)) return wouldRemove(*entry);
    if (!homeTrash_.empty() && isAtOrInside(homeTrash_, rel)) return wouldRemove(homeTrash_);
    return Verdict::allowed();
}

PathGuard::Verdict PathGuard::checkTrash(const std::string& path) const {
    auto relative = relativeToHome(path);
    if (auto* verdict = std::get_if<Verdict>(&relative)) return *verdict;
    const std::string& rel = std::get<std::string>(relative);
    if (rel.find('/') == std::string::npos && isFolder(home_ + "/" + rel, true))
        return Verdict::refused("top-level folder in the home folder");
    if (auto entry = firstProtected(rel, neverTouch_)) return protectedFolder(*entry);
    if (auto entry = firstKept(rel, personalTrees_)) return wouldRemove(*entry);
    if (auto entry = firstKept(rel, keptFolders_)) return wouldRemove(*entry);
    if (!homeTrash_.empty() && isAtOrInside(homeTrash_, rel)) return wouldRemove(homeTrash_);
    if (auto entry = firstKept(rel, {"Library"})) return wouldRemove(*entry);
    return Verdict::allowed();
}

PathGuard::Verdict PathGuard::checkTrashApp(const std::string& path) const {
    if (home_.empty()) return Verdict::refused("no usable home folder");
    const std::string p = normalize(path);
    if (p.empty()) return unusable(path);
    if (!p.ends_with(".app")) return Verdict::refused("not an app");
    std::string folder;
    for (const auto& candidate : {systemApplications_, resolvedFolder(home_ + "/Applications")})
        if (!candidate.empty() && isInside(p, candidate)) {
            folder = candidate;
            break;
        }
    if (folder.empty()) return Verdict::refused("not in an Applications folder");
    const auto parts = components(p.substr(folder.size() + 1));
    if (parts.size() >= 3 || (parts.size() == 2 && parts[0].ends_with(".app")))
        return Verdict::refused("inside another folder or app");
    if (!isFolder(p, false)) return Verdict::refused("not a folder, or a symbolic link");
    if (::access((p + "/Contents/Info.plist").c_str(), F_OK) != 0) return Verdict::refused("not an app bundle");
    if (!ownExecutable_.empty() && isAtOrInside(ownExecutable_, p)) return Verdict::refused("Tidra itself");
    return Verdict::allowed();
}

} // namespace tidra
