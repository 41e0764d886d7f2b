/*
 * Orders copies of one file so that the one to keep comes first, and orders sets by what they give
 * back. copyKey gathers each file's facts into a CopyKey, whose defaulted comparison weighs them
 * field by field. keeperFirst works out each key once and sorts on it, and orderGroups sorts on
 * reclaimable() then id, both descending. downloadFolders supplies copyKey with the folders whose
 * files count as downloaded.
 */
#include "files/KeeperOrder.h"

#include "files/LinkedFolders.h"
#include "files/UnicodeText.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace tidra::DuplicateFinder {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The name without its last extension; a leading dot starts no extension (".profile").
std::string_view stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

// Strips trailing ASCII digits; false when there were none.
bool dropDigits(std::string_view& text) {
    const auto before = text.size();
    while (!text.empty() && isDigit(text.back())) text.remove_suffix(1);
    return text.size() < before;
}

bool endsWithCopyWord(std::string_view text) {
    if (text.ends_with(" copy")) return true;
    // dropDigits works on this function's own copy: "Report copy 2" loses "2" and must then end in
    // " copy ".
    return dropDigits(text) && text.ends_with(" copy ");
}

bool endsWithNumberInParentheses(std::string_view text) {
    if (!text.ends_with(')')) return false;
    text.remove_suffix(1);
    // "Report (1)" becomes "Report (1" without the ")", then "Report (" without the digits;
    // "Report ()" fails, as it has no digits.
    return dropDigits(text) && text.ends_with(" (");
}

} // namespace

bool looksLikeACopy(std::string_view name) {
    const auto text = stem(name);
    return endsWithCopyWord(text) || endsWithNumberInParentheses(text);
}

std::vector<std::string> downloadFolders(const std::string& home) {
    auto folders = sys::UserFolders::paths(sys::UserFolders::Kind::download, home);
    // The loop walks this copy, as folders grows during the walk.
    const auto written = folders;
    for (const auto& folder : written) {
        // Each folder is taken to lie under home: its part after home and one separator is looked
        // up, and any different place it leads to is added too.
        const auto place = LinkedFolders::inHome(home, folder.substr(home.size() + 1));
        if (place && *place != folder) folders.push_back(*place);
    }
    return folders;
}

CopyKey copyKey(std::string_view path, bool otherLinks, bool removable, std::chrono::system_clock::time_point created,
                const std::vector<std::string>& downloads) {
    const bool downloaded =
        std::ranges::any_of(downloads, [&](const std::string& folder) { return sys::PathText::isInside(path, folder); });
    return {removable, downloaded, looksLikeACopy(sys::PathText::lastComponent(path)), !otherLinks, created,
            UnicodeText::characterCount(path), UnicodeText::composed(path), std::string(path)};
}

std::vector<DuplicateFile> keeperFirst(std::vector<DuplicateFile> files, const std::vector<std::string>& downloads) {
    std::vector<std::pair<CopyKey, DuplicateFile>> keyed;
    keyed.reserve(files.size());
    for (auto& file : files)
        keyed.emplace_back(copyKey(file.path, file.otherLinks, file.removable, file.created, downloads),
                           std::move(file));
    // The path ends the key, so only entries of the very same path compare equal.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    files.clear();
    for (auto& [key, file] : keyed) files.push_back(std::move(file));
    return files;
}

std::vector<DuplicateGroup> orderGroups(std::vector<DuplicateGroup> groups) {
    std::vector<std::pair<std::int64_t, DuplicateGroup>> keyed;
    keyed.reserve(groups.size());
    for (auto& group : groups) keyed.emplace_back(group.reclaimable(), std::move(group));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // The arguments are swapped, so the greater amount, then the greater id, comes first.
        return std::tie(b.first, b.second.id()) < std::tie(a.first, a.second.id());
    });
    groups.clear();
    for (auto& [reclaimable, group] : keyed) groups.push_back(std::move(group));
    return groups;
}

} // namespace tidra::DuplicateFinder
