/*
 * Reads an autostart desktop file into an AutostartEntry and decides whether it shows in the
 * current desktops. The Exec line is split the desktop-entry way: double quotes group a word, a
 * backslash escapes the next character inside quotes, whole-word field codes such as %f are
 * dropped and %% becomes %. execProgram then skips a leading env and its NAME=value words to find
 * the program the entry starts.
 */
#include "platform/AutostartEntry.h"

#include "platform/CurrentDesktops.h"
#include "platform/DesktopEntries.h"
#include "platform/PathText.h"
#include "platform/SmallFile.h"

#include <algorithm>

namespace tidra::sys {
namespace {

// Only whole two-character words are field codes: "%U" is dropped, but "--file=%f" is kept as it
// is.
bool isFieldCode(std::string_view word) {
    static const std::string_view codes = "fFuUdDnNickvm";
    return word.size() == 2 && word[0] == '%' && codes.find(word[1]) != std::string_view::npos;
}

// "100%%" becomes "100%", and a lone % is kept.
std::string withoutPercentEscapes(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') ++i;
    }
    return out;
}

// The names of a list ("KDE;GNOME;"), empty ones dropped.
std::vector<std::string> names(std::string_view list, char separator) {
    std::vector<std::string> out;
    while (!list.empty()) {
        const auto end = std::min(list.find(separator), list.size());
        if (end > 0) out.emplace_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return out;
}

bool lists(const std::vector<std::string>& desktops, std::string_view name) {
    return std::find(desktops.begin(), desktops.end(), name) != desktops.end();
}

} // namespace

// The current desktops are checked in order, and the first one named in either list decides, with
// OnlyShowIn checked before NotShowIn for the same name. When none is named, the entry shows only
// if OnlyShowIn is empty.
bool showsIn(const AutostartEntry& entry, std::string_view currentDesktops) {
    for (const auto& desktop : CurrentDesktops::names(currentDesktops)) {
        if (lists(entry.onlyShowIn, desktop)) return true;
        if (lists(entry.notShowIn, desktop)) return false;
    }
    return entry.onlyShowIn.empty();
}

std::optional<AutostartEntry> readAutostartEntry(const std::string& path) {
    // Files over the 1 MiB limit, or unreadable ones, give no entry.
    const auto text = readSmallFile(path, 1u << 20);
    if (!text) return std::nullopt;
    const auto fields = parseDesktopFile(*text);
    AutostartEntry entry{fields.name, execProgram(fields.exec), !fields.hidden && !fields.autostartDisabled};
    // An empty TryExec leaves tryExec unset.
    if (!fields.tryExec.empty()) entry.tryExec = fields.tryExec;
    entry.onlyShowIn = names(fields.onlyShowIn, ';');
    entry.notShowIn = names(fields.notShowIn, ';');
    return entry;
}

std::vector<std::string> execWords(std::string_view exec) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        bool quoted = false;
        // A quote toggles grouping and is not copied, and a quote left open runs to the end of the
        // line, so `"my app" %U` gives the single word "my app".
        for (; i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t')); ++i) {
            if (exec[i] == '"') quoted = !quoted;
            else if (quoted && exec[i] == '\\' && i + 1 < exec.size()) word += exec[++i];
            else word += exec[i];
        }
        if (!isFieldCode(word)) words.push_back(withoutPercentEscapes(word));
    }
    return words;
}

std::optional<std::string> execProgram(std::string_view exec) {
    const auto words = execWords(exec);
    auto word = words.begin();
    // Matching the last path component also catches "/usr/bin/env".
    if (word != words.end() && PathText::lastComponent(*word) == "env") {
        ++word;
        while (word != words.end() && word->find('=') != std::string::npos) ++word;
    }
    // An Exec holding only env and assignments, or starting with an empty word such as `""`, names
    // no program.
    if (word == words.end() || word->empty()) return std::nullopt;
    return *word;
}

} // namespace tidra::sys
