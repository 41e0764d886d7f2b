#include "apps/AppPins.h"

#include "cleanup/PathGuard.h"
#include "cleanup/PinnedEntry.h"
#include "platform/FileStatus.h"
#include "platform/NoFollow.h"
#include "platform/SafeRemove.h"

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
    if (!sys::NoFollow::split(judged, parent, name)) return sys::Outcome::failed("has changed since the scan");
    const sys::SafeRemove::Folder folder(home, parent);
    if (folder.missing()) return sys::Outcome::missing();
    if (!folder.ok()) return sys::Outcome::failed(folder.error());
    if (identity(folder.status()) != pin.folder || !pin.entry.known())
        return sys::Outcome::failed("has changed since the scan");
    const auto status = folder.statusOf(name);
    const auto entry = identity(status);
    if (!entry.known()) return sys::Outcome::missing();
    // A file on a reused inode, or one rewritten since, has a newer status than the reading.
    const bool unchanged = status->type == sys::FileStatus::Type::directory || pin.pinnedAt == 0 || status->changed < pin.pinnedAt;
    return entry == pin.entry && unchanged ? sys::Outcome::done() : sys::Outcome::failed("has changed since the scan");
}

bool holds(const std::string& path, const Pin& pin) {
    return pin.entry.known() && identity(sys::FileStatus::of(path)) == pin.entry;
}

} // namespace tidra::AppPins
