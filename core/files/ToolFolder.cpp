#include "files/ToolFolder.h"

#include "fs/BulkFolder.h"

namespace tidra::ToolFolder {

void Signs::note(std::string_view name, bool isDirectory) {
    if (isDirectory) {
        objects_ = objects_ || name == "objects";
        refs_ = refs_ || name == "refs";
        environment_ = environment_ || name == "conda-meta";
        return;
    }
    head_ = head_ || name == "HEAD";
    environment_ = environment_ || name == "pyvenv.cfg";
}

bool Signs::keptByATool() const { return environment_ || (head_ && objects_ && refs_); }

bool is(const BulkFolder& folder) {
    Signs signs;
    for (const auto& entry : folder.entries) signs.note(entry.nameView(), entry.kind == BulkEntry::Kind::directory);
    return signs.keptByATool();
}

} // namespace tidra::ToolFolder
