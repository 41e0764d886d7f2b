#include "cleanup/PinnedEntry.h"

#include "platform/PathText.h"
#include "platform/SafeRemove.h"

namespace tidra::PinnedEntry {

namespace {

EntryIdentity identity(const std::optional<sys::FileStatus>& status) {
    return status ? EntryIdentity{status->device, status->inode} : EntryIdentity{};
}

} // namespace

CleanupAction::Measured read(const std::string& home, const std::string& path) {
    const auto readAt = PinnedFolder::now();
    const sys::SafeRemove::Folder folder(home, std::string(sys::PathText::parentFolder(path)));
    const auto own = identity(folder.status());
    if (!own.known()) return {};
    const std::string name(sys::PathText::lastComponent(path));
    // The status of ".." would be the folder above: no entry of this folder, so never pinned.
    const bool named = !name.empty() && name != "." && name != "..";
    const auto entry = named ? folder.statusOf(name) : std::nullopt;
    return {own, identity(entry), false, readAt, entry && entry->type == sys::FileStatus::Type::directory};
}

} // namespace tidra::PinnedEntry
