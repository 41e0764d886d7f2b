#pragma once

#include "platform/Outcome.h"

#include <cstdint>
#include <string>

namespace tidra::sys::Trash {

// Moves the entry at the absolute `path` (a link itself, never its target) to the
// freedesktop.org Trash of the user whose home folder is `home` (an absolute, resolved path):
// the home Trash, homeTrash(home) (`$XDG_DATA_HOME/Trash`, by default
// `<home>/.local/share/Trash`), when the entry lies on the same file system (made with mode 0700
// when missing; links the user put on that way are followed), otherwise `$topdir/.Trash-$uid`
// of the entry's own file system when that can be made or used safely. The `.trashinfo`
// record is written first, exclusively; the entry is then renamed into `files/` under the same
// name (a clash, or a name too long for its record, picks a new one); on failure the record is
// removed again. Never copies. The parent of `path` is opened refusing symbolic links.
// `missing` when the path was not there.
Outcome move(const std::string& path, const std::string& home);
// As above; `trashed` is where the entry now lies in the Trash when this very call moved it,
// else empty: a move that finds its entry already taken (by another process, say) reports
// `missing` and no place.
Outcome move(const std::string& path, const std::string& home, std::string& trashed);

// The entry a move may take, as it was seen: its folder's and its own identity (device, inode),
// and the moment it was seen (nanoseconds since the epoch, as the file system stamps changes).
struct Expected {
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t unchangedSince = 0;
};

// Why a move refuses an entry that is no longer the one expected: each is a change since the
// scan, which a rescan, not a retry, can clean.
inline constexpr const char* replacedSinceScan = "replaced since the scan; it stays";
inline constexpr const char* writtenSinceScan = "written since the scan; it stays";
inline constexpr const char* folderReplacedSinceScan = "its folder was replaced since the scan; it stays";

// As above, but only while the entry is the one `expected`, checked on the folder opened for
// the move just before it: another entry in its place stays ("replaced since the scan; it
// stays"), and so does the entry itself when its status changed at or after `unchangedSince`
// ("written since the scan; it stays") or when its folder is another ("its folder was replaced
// since the scan; it stays"). An entry put in its place between that look and the rename is
// put back where it stood, its record dropped; were its name taken meanwhile, it stays in the
// Trash and the reason says so.
Outcome move(const std::string& path, const std::string& home, std::string& trashed, const Expected& expected);

// Why the move above would refuse the entry at `path` as changed since the scan, looked at the
// same way without moving it: one of the three reasons; empty when it is the entry expected,
// or when it is not there or cannot be looked at (the move then says so itself).
std::string changeSince(const std::string& path, const Expected& expected);

// The `Path=` value of a trash record for an absolute path: bytes other than letters, digits,
// "-._~" and "/" percent-encoded, so any name, invalid UTF-8 included, survives.
std::string encodePath(const std::string& path);

// The whole `.trashinfo` record for the absolute `originalPath`, dated now in local time:
// "[Trash Info]\nPath=<encodePath>\nDeletionDate=YYYY-MM-DDThh:mm:ss\n".
std::string record(const std::string& originalPath);

} // namespace tidra::sys::Trash
