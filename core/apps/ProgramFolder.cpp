#include "apps/ProgramFolder.h"

#include "fs/BulkWalker.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"

#include <algorithm>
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

// A regular file of the folder other than the program: where it lies in the folder, and when
// it last changed.
struct Dated {
    std::string relative;
    std::int64_t modified;
};

// What a walk of the folder finds: its files with their times, or why it stays at once (a
// repository anywhere in it, a part that cannot be read).
struct Contents {
    std::vector<Dated> files;
    std::optional<std::string> why;
};

Contents contentsOf(const std::string& program, const std::string& folder) {
    Contents found;
    BulkWalker::walk(
        folder,
        [&](BulkFolder& in) {
            for (const auto& entry : in.entries) {
                const std::string path = in.pathOf(entry);
                if (isRepository(entry.nameView()))
                    found.why = "it holds " + path.substr(folder.size() + 1) + ", a mark of your own work";
                else if (entry.kind == BulkEntry::Kind::file && path != program)
                    found.files.push_back({path.substr(folder.size() + 1), entry.modified});
                if (found.why) return false;
            }
            return true;
        },
        [&](const std::string&) { found.why = "part of it cannot be read"; }, BulkWalker::Field::modified);
    return found;
}

// When most of what was unpacked with the program last changed: the lower median of the other
// files' times, so that a few of the person's own cannot move it.
std::int64_t bulkTime(std::vector<Dated> files) {
    const auto middle = files.begin() + std::ptrdiff_t((files.size() - 1) / 2);
    std::nth_element(files.begin(), middle, files.end(),
                     [](const Dated& a, const Dated& b) { return a.modified < b.modified; });
    return middle->modified;
}

// A repository anywhere in the folder, a part that cannot be read, files mostly much older than
// the program (it was put into a folder of the person's), or a file much newer than both the
// program and the bulk of its folder: why the folder stays.
std::optional<std::string> personsFilesInside(const std::string& program, const std::string& folder) {
    auto contents = contentsOf(program, folder);
    if (contents.why || contents.files.empty()) return contents.why;
    const std::int64_t programTime = sys::FileStatus::of(program).value_or(sys::FileStatus{}).modified;
    const auto older = std::count_if(contents.files.begin(), contents.files.end(), [&](const Dated& file) {
        return file.modified < programTime - ProgramFolder::margin;
    });
    if (2 * std::size_t(older) > contents.files.size())
        return "most of its files are much older than the program, which was put there later";
    const std::int64_t latest = std::max(programTime, bulkTime(contents.files)) + ProgramFolder::margin;
    for (const auto& file : contents.files)
        if (file.modified > latest) return "it holds " + file.relative + ", newer than the program, which may be yours";
    return std::nullopt;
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
    if (auto why = personsFilesInside(program, folder)) return {{}, folder, *why};
    return {folder, {}, {}};
}

} // namespace tidra
