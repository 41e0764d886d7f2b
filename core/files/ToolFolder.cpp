/*
 * Decides whether a folder is a tool's own by noting, entry by entry, which telltale names appear,
 * then testing combinations of them. Each flag only ever turns on, so entry order and repeated
 * names change nothing, and the verdict is read once all entries are noted.
 */
#include "files/ToolFolder.h"

#include "fs/BulkFolder.h"

namespace tidra::ToolFolder {

void Signs::note(std::string_view name, bool isDirectory) {
    if (isDirectory) {
        objects_ = objects_ || name == "objects";
        refs_ = refs_ || name == "refs";
        files_ = files_ || name == "files";
        // containers/storage names each driver's layer records "<driver>-layers" (overlay, vfs, btrfs …).
        layers_ = layers_ || (name.size() > 7 && name.ends_with("-layers"));
        environment_ = environment_ || name == "conda-meta";
        return;
    }
    head_ = head_ || name == "HEAD";
    config_ = config_ || name == "config";
    deploy_ = deploy_ || name == "deploy";
    metadata_ = metadata_ || name == "metadata";
    storageLock_ = storageLock_ || name == "storage.lock";
    environment_ = environment_ || name == "pyvenv.cfg";
}

bool Signs::keptByATool() const {
    // A repository needs HEAD or a config file plus both objects and refs directories; refs alone,
    // or objects without a HEAD or config, marks nothing.
    const bool repository = (head_ || config_) && objects_ && refs_;
    const bool flatpakDeployment = deploy_ && metadata_ && files_;
    const bool containerStore = storageLock_ && layers_;
    return repository || flatpakDeployment || containerStore || environment_;
}

bool is(const BulkFolder& folder) {
    Signs signs;
    for (const auto& entry : folder.entries) signs.note(entry.nameView(), entry.kind == BulkEntry::Kind::directory);
    return signs.keptByATool();
}

} // namespace tidra::ToolFolder
