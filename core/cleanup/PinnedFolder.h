#pragma once

#include "cleanup/EntryIdentity.h"

#include <map>
#include <optional>
#include <string>

namespace tidra {

// A folder's entries as they were when measured, each by its identity, with the folder's own:
// what a removal pinned to them may take, and nothing that came, or was put in their place,
// later.
struct PinnedFolder {
    EntryIdentity identity;
    std::map<std::string, EntryIdentity> entries;
    // When it was read: nanoseconds since the epoch on the coarse clock the file system stamps
    // changes with, taken before the reading, so a change made after it is stamped no earlier;
    // 0 when not read.
    std::int64_t readAt = 0;

    // Reads the folder at the absolute `path` in the home folder `home` through one descriptor
    // opened from the home without following a link below it. Nothing when it cannot be opened
    // so (a link on the way, not there, outside the home) or listed; an entry that vanishes
    // while it is read is left out.
    static std::optional<PinnedFolder> read(const std::string& home, const std::string& path);

    // Now on the coarse clock the file system stamps changes with, as `readAt` holds it.
    static std::int64_t now();

    // Now on the fine clock, which a file system may stamp a change with (a status read since
    // asks it to).
    static std::int64_t fineNow();

    // Returns once the coarse clock has passed `fine` (a fineNow), so whatever was written
    // before that moment is stamped earlier than a reading taken after: within one tick a change
    // and a reading cannot be told apart, and the reading would take a change made just before
    // it for a later one. One moment serves all the readings of a scan, which then wait at most
    // one tick between them.
    static void awaitPast(std::int64_t fine);

    // The identity of the entry `name`; 0 and 0 when it was not there.
    EntryIdentity of(const std::string& name) const;

    bool operator==(const PinnedFolder&) const = default;
};

} // namespace tidra
