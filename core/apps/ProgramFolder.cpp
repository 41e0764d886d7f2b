#include "apps/ProgramFolder.h"

#include "fs/BulkWalker.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cctype>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tidra {
namespace {

using sys::PathText::isInside;

// Folders below the home that hold many programs: unpacked ones, one folder each, or the
// commands folders, one file each.
const std::set<std::string>& programShelves() {
    static const std::set<std::string> shelves{"bin", ".local/bin", "opt",      ".opt",     ".local/opt", "Applications",
                                               "Apps",     "apps",     "Programs", "programs",   "Software",
                                               "software", "Tools",    "tools"};
    return shelves;
}

std::vector<std::string> pathParts(const std::string& relative) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= relative.size();) {
        const auto slash = std::min(relative.find('/', start), relative.size());
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// How many of the first parts name a shelf: 0, 1 ("opt") or 2 (".local/opt").
std::size_t shelfDepth(const std::vector<std::string>& parts) {
    for (std::size_t length : {2, 1}) {
        if (parts.size() <= length) continue;
        std::string prefix = parts[0];
        for (std::size_t i = 1; i < length; ++i) prefix += "/" + parts[i];
        if (programShelves().contains(prefix)) return length;
    }
    return 0;
}

bool isAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Lower-case words: "VSCode-linux-x64" is vs, code, linux, x64.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool capitalStarts = std::isupper(static_cast<unsigned char>(c)) && i > 0 &&
                                   (std::islower(static_cast<unsigned char>(text[i - 1])) ||
                                    (i + 1 < text.size() && std::islower(static_cast<unsigned char>(text[i + 1])) &&
                                     std::isupper(static_cast<unsigned char>(text[i - 1]))));
        if (!isAlphanumeric(c) || capitalStarts) {
            if (!word.empty()) found.push_back(std::exchange(word, {}));
            if (!isAlphanumeric(c)) continue;
        }
        word += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!word.empty()) found.push_back(word);
    return found;
}

bool isRepository(std::string_view name) { return name == ".git" || name == ".hg" || name == ".svn"; }

std::string belowHome(const std::string& path, const std::string& home) { return "~/" + path.substr(home.size() + 1); }

// The folder that stays for a marker of the person's work, and why.
struct Marked {
    std::string folder;
    std::string why;
};

// A marker in a folder from the program's own up to the home's top: which folder stays and why.
// Below a shelf that is `folder`; a folder at the top of the home is no program's folder at
// all, so there the highest marked folder below it is named, as the person's work it is (the
// checkout, not its build folder).
std::optional<Marked> markedOnTheWay(const std::string& program, const std::string& folder, const std::string& home,
                                     bool atTop) {
    static const char* const names[] = {".git",         ".hg",           ".svn",     "Cargo.toml", "package.json",
                                        "CMakeLists.txt", "Makefile", "go.mod", "pyproject.toml"};
    std::optional<Marked> found;
    for (std::string at(sys::PathText::parentFolder(program)); isInside(at, home);
         at = std::string(sys::PathText::parentFolder(at))) {
        const auto name = std::find_if(std::begin(names), std::end(names),
                                       [&](const char* name) { return sys::FileStatus::of(at + "/" + name).has_value(); });
        if (name == std::end(names)) continue;
        const std::string marker = at + "/" + *name;
        if (at != folder && !isInside(at, folder))
            return found ? found : Marked{folder, belowHome(marker, home) + " marks the folders below it as your own work"};
        const std::string stays = atTop ? at : folder;
        found = Marked{stays, "it holds " + marker.substr(stays.size() + 1) + ", a mark of your own work"};
        if (!atTop) return found;
    }
    return found;
}

// An entry of the folder other than the program and its folders (a file or a link): where it
// lies in the folder, when it last changed, and the space it takes.
struct Dated {
    std::string relative;
    std::int64_t modified;
    std::int64_t bytes;
};

// What a walk of the folder finds: its entries with their times, or why it stays at once (a
// repository anywhere in it, a part that cannot be read).
struct Contents {
    std::vector<Dated> files;
    std::optional<std::string> why;
};

Contents contentsOf(const std::string& program, const std::string& folder) {
    Contents found;
    std::set<std::pair<std::uint64_t, std::uint64_t>> linked; // hard links take their space once
    BulkWalker::walk(
        folder,
        [&](BulkFolder& in) {
            for (const auto& entry : in.entries) {
                const std::string path = in.pathOf(entry);
                if (isRepository(entry.nameView()))
                    found.why = "it holds " + path.substr(folder.size() + 1) + ", a mark of your own work";
                else if (entry.kind != BulkEntry::Kind::directory && path != program) {
                    const bool counted = entry.linkCount > 1 && !linked.insert({entry.device, entry.fileID}).second;
                    found.files.push_back({path.substr(folder.size() + 1), entry.modified, counted ? 0 : entry.allocatedBytes});
                }
                if (found.why) return false;
            }
            return true;
        },
        [&](const std::string&) { found.why = "part of it cannot be read"; }, BulkWalker::Field::allFiles);
    return found;
}

// The person's own files among the folder's, newest first: those written more than the margin
// after the program's date, its own file's modification time. An unpacked release keeps its
// build date there, an AppImage or a program built in place the moment it was written; a file
// of the person's comes after it, however many of them there are. The status-change time tells
// nothing more: a copy or an unpacking stamps it on every file, a home moved to a new disk too.
std::vector<Dated> newerThan(const std::vector<Dated>& files, std::int64_t programTime) {
    std::vector<Dated> newer;
    std::copy_if(files.begin(), files.end(), std::back_inserter(newer),
                 [&](const Dated& file) { return file.modified > programTime + ProgramFolder::margin; });
    std::sort(newer.begin(), newer.end(), [](const Dated& a, const Dated& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.relative < b.relative;
    });
    return newer;
}

std::string newerWhy(const std::vector<Dated>& newer) {
    const std::string more = newer.size() == 1 ? std::string()
                             : newer.size() == 2 ? " and 1 more file"
                                                 : " and " + std::to_string(newer.size() - 1) + " more files";
    return "it holds " + newer.front().relative + more + " newer than the program, which may be yours";
}

// Why the folder stays, and how much of the program stays in it where that is known.
struct Kept {
    std::string why;
    std::int64_t programBytes = 0;
};

// A repository anywhere in the folder, a part that cannot be read, a program whose date cannot
// be told, files mostly much older than the program (it was put into a folder of the person's),
// or a file much newer than the program: why the folder stays.
std::optional<Kept> personsFilesInside(const std::string& program, const std::string& folder) {
    auto contents = contentsOf(program, folder);
    if (contents.why) return Kept{*contents.why};
    const auto status = sys::FileStatus::of(program);
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    if (!status || status->modified > now + ProgramFolder::margin)
        return Kept{"the program's date cannot be told, so what in it is yours cannot be either"};
    if (contents.files.empty()) return std::nullopt;
    const auto older = std::count_if(contents.files.begin(), contents.files.end(), [&](const Dated& file) {
        return file.modified < status->modified - ProgramFolder::margin;
    });
    if (2 * std::size_t(older) > contents.files.size())
        return Kept{"most of its files are much older than the program, which was put there later"};
    const auto newer = newerThan(contents.files, status->modified);
    if (newer.empty()) return std::nullopt;
    std::int64_t programBytes = 0;
    for (const auto& file : contents.files)
        if (file.modified <= status->modified + ProgramFolder::margin) programBytes += file.bytes;
    return Kept{newerWhy(newer), programBytes};
}

} // namespace

bool ProgramFolder::isNamedFor(const std::string& folderName, const std::string& programName) {
    if (folderName.starts_with('.')) return false;
    const std::string stem = programName.substr(0, programName.find('.'));
    const auto wanted = words(stem);
    if (stem.size() < 3 || wanted.empty()) return false;
    const auto have = words(folderName);
    return std::search(have.begin(), have.end(), wanted.begin(), wanted.end()) != have.end();
}

std::optional<std::string> ProgramFolder::sharedWhy(const std::string& folder, const std::string& ownProgram,
                                                    const std::vector<std::string>& others) {
    const auto holds = [&](const std::string& path) { return !path.empty() && (path == folder || isInside(path, folder)); };
    if (holds(ownProgram)) return "it holds Tidra itself";
    if (std::any_of(others.begin(), others.end(), holds)) return "it holds another app too";
    return std::nullopt;
}

ProgramFolder ProgramFolder::of(const std::string& program, const std::string& home) {
    if (!isInside(program, home)) return {};
    const auto parts = pathParts(program.substr(home.size() + 1));
    const std::size_t start = shelfDepth(parts);
    if (start + 1 >= parts.size()) return {}; // directly in the home or on a shelf: one file
    std::string folder = home;
    for (std::size_t i = 0; i <= start; ++i) folder += "/" + parts[i];
    // The person's work is named first, as the folder it is: in a checkout at the top of the
    // home, the checkout stays, not the home's own folder around it.
    if (auto marked = markedOnTheWay(program, folder, home, start == 0)) return {{}, marked->folder, marked->why};
    // A folder at the top of the home is the home's own shape, never moved whole.
    if (start == 0) return {{}, folder, "it is a folder of your home's own, which may hold more than the program"};
    if (!isNamedFor(parts[start], parts.back())) return {{}, folder, "its name is not the program's"};
    if (auto kept = personsFilesInside(program, folder)) return {{}, folder, kept->why, kept->programBytes};
    return {folder, {}, {}};
}

} // namespace tidra
