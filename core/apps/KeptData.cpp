#include "apps/KeptData.h"

#include "fs/BulkWalker.h"
#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tidra::KeptData {
namespace {

bool equalIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), equalIgnoringCase);
}

bool endsWithIgnoringCase(std::string_view name, std::string_view tail) {
    return name.size() > tail.size() && sameIgnoringCase(name.substr(name.size() - tail.size()), tail);
}

// Thunderbird's mail folders, summaries written or not: the IMAP accounts' copies and the local
// folders, whose files carry no ending.
bool isMozillaMail(const BulkEntry& entry) {
    return entry.kind == BulkEntry::Kind::directory && (entry.isNamed("ImapMail") || entry.isNamed("Local Folders"));
}

// Evolution, KMail and most other Linux mail clients keep local mail as Maildir.
bool isMaildir(const BulkFolder& folder) {
    int parts = 0;
    for (const auto& entry : folder.entries)
        if (entry.kind == BulkEntry::Kind::directory && (entry.isNamed("cur") || entry.isNamed("new") || entry.isNamed("tmp")))
            ++parts;
    return parts == 3;
}

} // namespace

bool isKeptName(std::string_view name) {
    static constexpr std::array<std::string_view, 11> endings{
        // password databases: KeePass, Password Safe, the other desktop's keychains
        ".kdbx", ".kdb", ".psafe3", ".keychain", ".keychain-db",
        // GNOME's and KDE's keyrings
        ".keyring", ".kwl",
        // mail
        ".eml", ".mbox", ".msf",
        // encrypted secrets (pass keeps every password in one)
        ".gpg"};
    static constexpr std::array<std::string_view, 11> names{
        "pubring.kbx", "id_rsa", "id_dsa", "id_ecdsa", "id_ed25519",
        // Firefox's saved logins, their key and its bookmarks; Chromium's logins and bookmarks
        "logins.json", "key3.db", "key4.db", "signons.sqlite", "places.sqlite", "Login Data"};
    if (std::any_of(endings.begin(), endings.end(), [&](auto e) { return endsWithIgnoringCase(name, e); }))
        return true;
    return name == "Bookmarks" ||
           std::any_of(names.begin(), names.end(), [&](auto n) { return sameIgnoringCase(name, n); });
}

bool heldIn(const std::string& path) {
    if (isKeptName(sys::PathText::lastComponent(path))) return true;
    bool found = false;
    BulkWalker::walk(
        path,
        [&](BulkFolder& folder) {
            if (isMaildir(folder) ||
                std::any_of(folder.entries.begin(), folder.entries.end(), [](const BulkEntry& entry) {
                    return isMozillaMail(entry) || (entry.kind != BulkEntry::Kind::directory && isKeptName(entry.nameView()));
                }))
                found = true;
            return !found;
        },
        [&](const std::string&) { found = true; }, BulkWalker::Field::none);
    return found;
}

} // namespace tidra::KeptData
