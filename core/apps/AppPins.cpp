#include "apps/AppPins.h"

#include "cleanup/CleanReport.h"
#include "cleanup/PathGuard.h"
#include "cleanup/PinnedEntry.h"
#include "platform/FileStatus.h"
#include "platform/NoFollow.h"
#include "platform/SafeRemove.h"

#include <vector>

namespace tidra::AppPins {
namespace {

CleanupAction::Identity identity(const std::optional<sys::FileStatus>& status) {
    return status ? CleanupAction::Identity{status->device, status->inode} : CleanupAction::Identity{};
}

} // namespace

Pin read(const std::string& home, const std::string& path) {
    // What was written just before counts as what the sheet shows: its status is stamped earlier
    // than the reading.
    PinnedFolder::awaitPast(PinnedFolder::fineNow());
    return PinnedEntry::read(home, PathGuard::normalize(path));
}

sys::Outcome check(const std::string& home, const std::string& judged, const Pin& pin) {
    std::string parent, name;
    if (!sys::NoFollow::split(judged, parent, name)) return sys::Outcome::failed(CleanReport::changedSinceScan);
    const sys::SafeRemove::Folder folder(home, parent);
    if (folder.missing()) return sys::Outcome::missing();
    if (!folder.ok()) return sys::Outcome::failed(folder.error());
    if (identity(folder.status()) != pin.folder || !pin.entry.known())
        return sys::Outcome::failed(CleanReport::changedSinceScan);
    const auto status = folder.statusOf(name);
    const auto entry = identity(status);
    if (!entry.known()) return sys::Outcome::missing();
    // A file on a reused inode, or one rewritten since, has a newer status than the reading.
    const bool unchanged = status->type == sys::FileStatus::Type::directory || pin.pinnedAt == 0 || status->changed < pin.pinnedAt;
    return entry == pin.entry && unchanged ? sys::Outcome::done() : sys::Outcome::failed(CleanReport::changedSinceScan);
}

std::optional<std::string> changedInside(const std::string& home, const std::string& judged, const Pin& pin,
                                         bool withinOnly) {
    if (pin.pinnedAt == 0) return std::string();
    const auto since = [&](const std::optional<sys::FileStatus>& status) { return !status || status->changed >= pin.pinnedAt; };
    const sys::SafeRemove::Folder root(home, judged);
    const auto own = root.status();
    if (!own) return std::string();
    // A folder changes with what comes into it or leaves it: the file that came is the one to
    // name, the folder only when nothing below it tells more (an entry taken away).
    std::optional<std::string> changedFolder;
    if (!withinOnly && since(own)) changedFolder = "";
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string relative = std::move(pending.back());
        pending.pop_back();
        const sys::SafeRemove::Folder folder(root, relative);
        const auto listing = folder.list();
        if (!folder.ok() || !listing.ok()) return relative;
        for (const auto& name : listing.names) {
            const std::string below = relative.empty() ? name : relative + "/" + name;
            const auto status = folder.statusOf(name);
            const bool isFolder = status && status->type == sys::FileStatus::Type::directory;
            if (since(status) && !isFolder) return below;
            if (since(status) && !changedFolder) changedFolder = below;
            if (isFolder && status->device == own->device) pending.push_back(below);
        }
    }
    return changedFolder;
}

Pins renewed(const std::string& home, Pins pins) {
    // One wait covers every reading after it.
    PinnedFolder::awaitPast(PinnedFolder::fineNow());
    for (auto& [path, pin] : pins) {
        const Pin now = PinnedEntry::read(home, PathGuard::normalize(path));
        if (now.folder == pin.folder && now.entry == pin.entry) pin.pinnedAt = now.pinnedAt;
    }
    return pins;
}

bool holds(const std::string& path, const Pin& pin) {
    return pin.entry.known() && identity(sys::FileStatus::of(path)) == pin.entry;
}

} // namespace tidra::AppPins
