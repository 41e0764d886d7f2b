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

Pin read(const std::string& home, const std::string& path) { return PinnedEntry::read(home, PathGuard::normalize(path)); }

sys::Outcome check(const std::string& home, const std::string& judged, const Pin& pin) {
    std::string parent, name;
    if (!sys::NoFollow::split(judged, parent, name)) return sys::Outcome::failed("has changed since the scan");
    const sys::SafeRemove::Folder folder(home, parent);
    if (folder.missing()) return sys::Outcome::missing();
    if (!folder.ok()) return sys::Outcome::failed(folder.error());
    if (identity(folder.status()) != pin.folder || !pin.entry.known())
        return sys::Outcome::failed("has changed since the scan");
    const auto entry = identity(folder.statusOf(name));
    if (!entry.known()) return sys::Outcome::missing();
    return entry == pin.entry ? sys::Outcome::done() : sys::Outcome::failed("has changed since the scan");
}

bool holds(const std::string& path, const Pin& pin) {
    return pin.entry.known() && identity(sys::FileStatus::of(path)) == pin.entry;
}

} // namespace tidra::AppPins
