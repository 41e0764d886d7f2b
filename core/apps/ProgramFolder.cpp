#include "apps/ProgramFolder.h"

#include "fs/BulkWalker.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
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

// A marker in a folder from the program's own up to the home's top: why the folder stays.
std::optional<std::string> markedOnTheWay(const std::string& program, const std::string& folder,
                                          const std::string& home) {
    static const char* const names[] = {".git",         ".hg",           ".svn",     "Cargo.toml", "package.json",
                                        "CMakeLists.txt", "Makefile", "go.mod", "pyproject.toml"};
    for (std::string at(sys::PathText::parentFolder(program)); isInside(at, home);
         at = std::string(sys::PathText::parentFolder(at)))
        for (const char* name : names) {
            const std::string marker = at + "/" + name;
            if (!sys::FileStatus::of(marker)) continue;
            if (at == folder || isInside(at, folder))
                return "it holds " + marker.substr(folder.size() + 1) + ", a mark of your own work";
            return belowHome(marker, home) + " marks the folders below it as your own work";
        }
    return std::nullopt;
}

// The newest modification of the regular files beside the program, the program included.
std::int64_t programTime(const std::string& program) {
    std::int64_t newest = sys::FileStatus::of(program).value_or(sys::FileStatus{}).modified;
    const std::string folder(sys::PathText::parentFolder(program));
    for (const auto& name : sys::folderEntries(folder).value_or(std::vector<std::string>{}))
        if (const auto status = sys::FileStatus::of(folder + "/" + name);
            status && status->type == sys::FileStatus::Type::regular)
            newest = std::max(newest, status->modified);
    return newest;
}

// A repository anywhere in the folder, a file much newer than the program, or a part that
// cannot be read: why the folder stays.
std::optional<std::string> personsFilesInside(const std::string& program, const std::string& folder) {
    const std::int64_t latest = programTime(program) + ProgramFolder::margin;
    std::optional<std::string> why;
    const auto relative = [&](const BulkFolder& in, const BulkEntry& entry) {
        return in.pathOf(entry).substr(folder.size() + 1);
    };
    BulkWalker::walk(
        folder,
        [&](BulkFolder& in) {
            for (const auto& entry : in.entries) {
                if (isRepository(entry.nameView()))
                    why = "it holds " + relative(in, entry) + ", a mark of your own work";
                else if (entry.kind == BulkEntry::Kind::file && entry.modified > latest)
                    why = "it holds " + relative(in, entry) + ", newer than the program, which may be yours";
                if (why) return false;
            }
            return true;
        },
        [&](const std::string&) { why = "part of it cannot be read"; }, BulkWalker::Field::modified);
    return why;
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
    // A folder at the top of the home is the home's own shape, never moved whole.
    if (start == 0) return {{}, folder, "it is a folder of your home's own, which may hold more than the program"};
    if (!isNamedFor(parts[start], parts.back())) return {{}, folder, "its name is not the program's"};
    if (auto why = markedOnTheWay(program, folder, home)) return {{}, folder, *why};
    if (auto why = personsFilesInside(program, folder)) return {{}, folder, *why};
    return {folder, {}, {}};
}

} // namespace tidra
