#pragma once

#include "files/DuplicateFile.h"
#include "files/DuplicateGroup.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which copy of a set of identical files to keep, and which sets to show first. Both orders
// are total, so the order files and groups arrive in never changes the result.
namespace tidra::DuplicateFinder {

// Whether a file name looks like the name a file manager gives a copy: the name without its
// last extension ends in " copy", " copy <digits>" or " (<digits>)" (case-sensitive), as in
// "Report copy 2.pdf" or "Report (1).pdf". "archive copy.tar.gz" does not: its stem is
// "archive copy.tar".
bool looksLikeACopy(std::string_view name);

// The person's download folders of `home` (UserFolders: the desktop's and "Downloads"), as
// full paths, for copyKey; a folder that is a link into the home folder also where it leads, as
// the searches walk it (LinkedFolders).
std::vector<std::string> downloadFolders(const std::string& home);

// What the keeper order weighs of one copy, in the order it weighs it: whether the user may take
// it away at all (a copy that must stay first: picking it would fail, while the copy that could
// go stayed), lying below one of the `downloads` folders (outside first), a copy-like last path
// component (no first), no other name keeping the data (no first: moving such a copy frees
// nothing), creation time (earlier first), the path's length in user-perceived characters
// (shorter first), the path in canonically composed code-point order, the path's own bytes. Of
// two copies of one file, or of one picture, the one with the lesser key is the one to keep.
// Both the folder and the name tests are case-sensitive.
struct CopyKey {
    bool removable;
    bool inDownloads;
    bool copyLike;
    // Moving a copy whose data another name keeps frees nothing, and the set comes back with
    // that name at the next search: such a copy is the one to keep.
    bool dataGoes;
    std::chrono::system_clock::time_point created;
    std::int64_t characters;
    std::string composedPath;
    // Two spellings of one name (composed and decomposed) may sit side by side.
    std::string path;

    auto operator<=>(const CopyKey&) const = default;
};

CopyKey copyKey(std::string_view path, bool otherLinks, bool removable, std::chrono::system_clock::time_point created,
                const std::vector<std::string>& downloads);

// `files` sorted by their copyKey, so that the one to keep comes first.
std::vector<DuplicateFile> keeperFirst(std::vector<DuplicateFile> files, const std::vector<std::string>& downloads);

// `groups` sorted by what they give back, most first; equal amounts by id, the greater first.
std::vector<DuplicateGroup> orderGroups(std::vector<DuplicateGroup> groups);

} // namespace tidra::DuplicateFinder
