/*
 * Reads the desktop's user-dirs file and turns each XDG_<KEY>_DIR assignment into a folder
 * relative to the home folder. `parse` splits the text into lines. `assignment` picks out the key
 * and the quoted value, `byKey` maps the key to a table row, and `insideHome` unescapes the value,
 * expands $HOME, folds the path and strips the home's own names. `named` reads the file and hands
 * it to `parse`. `all` and `paths` then merge each kind's named folder with the table's default
 * names through `folders`, dropping repeats.
 */
#include "platform/UserFolders.h"

#include "platform/HomeFolder.h"
#include "platform/SmallFile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tidra::sys::UserFolders {
namespace {

// One table row: the kind, its key as written between "XDG_" and "_DIR", and the default names
// searched after the one the desktop gives.
struct Known {
    Kind kind;
    std::string_view key;
    std::vector<std::string> defaults;
};

// In kind order.
const std::vector<Known>& known() {
    // A function-local static is built once on first call, with thread-safe initialisation, and
    // then only read. `all` depends on the rows following Kind order.
    static const std::vector<Known> table{
        {Kind::desktop, "DESKTOP", {"Desktop"}},
        {Kind::documents, "DOCUMENTS", {"Documents"}},
        {Kind::download, "DOWNLOAD", {"Downloads"}},
        {Kind::pictures, "PICTURES", {"Pictures"}},
        // The name the engine's folder lists were first written with, besides this desktop's.
        {Kind::videos, "VIDEOS", {"Movies", "Videos"}},
        {Kind::music, "MUSIC", {"Music"}},
        {Kind::publicShare, "PUBLICSHARE", {"Public"}},
        {Kind::templates, "TEMPLATES", {"Templates"}},
    };
    return table;
}

const Known* byKey(std::string_view key) {
    const auto& table = known();
    // The projection compares `key` with each row's Known::key, so "VIDEOS" yields the videos row
    // and an unknown key yields nullptr.
    const auto found = std::ranges::find(table, key, &Known::key);
    return found == table.end() ? nullptr : &*found;
}

// Newlines are not blanks here because `parse` has already split on them; '\r' covers files with
// CRLF line ends.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The key and the text between the quotes of an XDG_<KEY>_DIR="…" line, escapes kept; nothing
// for any other line, one without its closing quote or with more after it among them.
std::optional<std::pair<std::string_view, std::string_view>> assignment(std::string_view line) {
    // Trace: `  XDG_MUSIC_DIR = "$HOME/Mu\"sic" ` gives key "MUSIC" and value `$HOME/Mu\"sic`,
    // with the escaped quote skipped by the loop below.
    line = withoutBlanks(line);
    const auto equals = line.find('=');
    // "XDG_" holds no '=', so once this passes, `equals` is at least 4 and the substr below stays
    // in range. Comment and blank lines fail the prefix test.
    if (!line.starts_with("XDG_") || equals == std::string_view::npos) return std::nullopt;
    auto key = withoutBlanks(line.substr(4, equals - 4));
    auto value = withoutBlanks(line.substr(equals + 1));
    // The size check rejects a lone `"`, whose first and last characters would be the same quote.
    if (!key.ends_with("_DIR") || value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    key.remove_suffix(4);
    value = value.substr(1, value.size() - 2);
    for (std::size_t at = 0; at < value.size(); ++at) {
        // An unescaped quote inside means text follows the closing quote, as in `"a" "b"`.
        if (value[at] == '"') return std::nullopt;
        // A backslash before the last quote takes it: the value never closes.
        if (value[at] == '\\' && ++at == value.size()) return std::nullopt;
    }
    return std::pair{key, value};
}

std::string unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // `a\\b` becomes `a\b`. A trailing lone backslash would be kept, but `assignment` has
        // already refused such values.
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        plain += text[at];
    }
    return plain;
}

// The names of an absolute path with "." and empty names dropped and ".." taking the one
// before (none above the root).
std::vector<std::string> folded(std::string_view path) {
    // Example: "/home/x/./a//b/../c" folds to home, x, a, c.
    std::vector<std::string> names;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
    }
    return names;
}

// "$HOME" is a whole name: "$HOMEWORK/x" is of neither form.
bool startsAtHome(std::string_view value) {
    // `value[5]` is read only when size exceeds 5, because of short-circuit evaluation.
    return value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/');
}

bool hasForm(std::string_view value) { return startsAtHome(value) || value.starts_with('/'); }

// The folder a value of either form names, relative to `home` (folded already); nothing for the
// home itself or a folder outside it.
std::optional<std::string> insideHome(std::string_view value, const std::string& home,
                                      const std::vector<std::string>& homeNames) {
    // Unescaping happens before folding, so an escaped slash still separates names. With home
    // "/home/x", "$HOME/../x/Music" folds back inside the home, while "$HOME/../y" lands outside
    // it.
    const std::string path = startsAtHome(value) ? home + unescaped(value.substr(5)) : unescaped(value);
    // A NUL, possible through an escape, cannot occur in a POSIX path.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    const auto names = folded(path);
    // `<=` rejects the home itself as well as shorter paths. Because `names` is then longer,
    // comparing the first homeNames.size() entries stays in range.
    if (names.size() <= homeNames.size() || !std::equal(homeNames.begin(), homeNames.end(), names.begin()))
        return std::nullopt;
    std::string relative;
    for (auto name = names.begin() + std::ptrdiff_t(homeNames.size()); name != names.end(); ++name)
        relative += (relative.empty() ? "" : "/") + *name;
    return relative;
}

std::vector<std::string> folders(const std::map<Kind, std::string>& named, const Known& entry) {
    std::vector<std::string> found;
    // Example: videos named "Videos" yields ["Videos", "Movies"], since the default "Videos" is
    // already present.
    if (const auto given = named.find(entry.kind); given != named.end()) found.push_back(given->second);
    for (const auto& name : entry.defaults)
        if (std::ranges::find(found, name) == found.end()) found.push_back(name);
    return found;
}

} // namespace

std::map<Kind, std::string> parse(std::string_view text, std::string_view home) {
    const auto homeNames = folded(home);
    // folded("/") is empty, so a root home names nothing, and neither does a relative home.
    if (!home.starts_with('/') || homeNames.empty()) return {};
    std::string homePath;
    // Rebuilt from the folded names, so "/home//x/" becomes "/home/x" before $HOME is expanded.
    for (const auto& name : homeNames) homePath += "/" + name;
    std::map<Kind, std::string> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto parts = assignment(line);
        const Known* entry = parts ? byKey(parts->first) : nullptr;
        // Unknown keys and values of neither form are skipped and leave any earlier line for that
        // kind in force.
        if (!entry || !hasForm(parts->second)) continue;
        // A later well-formed line that names the home or a place outside it erases an earlier
        // folder for that kind.
        if (auto folder = insideHome(parts->second, homePath, homeNames))
            found[entry->kind] = std::move(*folder);
        else
            found.erase(entry->kind);
    }
    return found;
}

std::map<Kind, std::string> named(const std::string& home) {
    const auto text = readSmallFile(configFolder(home) + "/user-dirs.dirs", 64 * 1024);
    return text ? parse(*text, home) : std::map<Kind, std::string>{};
}

std::vector<std::string> all(const std::string& home) {
    const auto given = named(home);
    std::vector<std::string> found;
    // Table order puts the desktop's folder ahead of the defaults for each kind. A name shared by
    // two kinds keeps its first place.
    for (const auto& entry : known())
        for (auto& folder : folders(given, entry))
            if (std::ranges::find(found, folder) == found.end()) found.push_back(std::move(folder));
    return found;
}

std::vector<std::string> paths(Kind kind, const std::string& home) {
    const auto& table = known();
    // `home` is joined as given, unfolded.
    auto found = folders(named(home), *std::ranges::find(table, kind, &Known::kind));
    for (auto& folder : found) folder = home + "/" + folder;
    return found;
}

} // namespace tidra::sys::UserFolders
