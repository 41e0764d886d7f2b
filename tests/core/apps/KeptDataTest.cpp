#include "apps/KeptData.h"

#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

// Each row is an app's folder "app" made of these files and folders (a trailing "/" makes a
// folder) and whether it holds data a person keeps.
TEST(KeptDataTest, WhatAFolderHolds) {
    struct Row {
        const char* name;
        Paths entries;
        bool held;
    };
    const Row rows[] = {
        {"settings and caches only", {"config/app/settings.ini", "cache/fontconfig/x.cache", "data/state.json"}, false},
        {"an empty folder", {}, false},
        {"a KeePass database deep down", {"data/vault/Passwords.kdbx"}, true},
        {"Thunderbird's mail, told by its summaries", {".thunderbird/p.default/ImapMail/imap.example.org/INBOX.MSF"}, true},
        {"Thunderbird's IMAP copies before their summaries are written",
         {".thunderbird/p.default/ImapMail/imap.example.org/INBOX"}, true},
        {"Thunderbird's local folders, as new", {".thunderbird/p.default/Mail/Local Folders/"}, true},
        {"Firefox's saved logins", {".mozilla/firefox/p.default-release/logins.json"}, true},
        {"Firefox's bookmarks", {".mozilla/firefox/p.default-release/places.sqlite"}, true},
        {"Chromium's logins", {"config/chromium/Default/Login Data"}, true},
        {"Chromium's bookmarks", {"config/chromium/Default/Bookmarks"}, true},
        {"a folder named like bookmarks is not", {"data/bookmarks/", "data/Login Data/"}, false},
        {"a keyring", {"data/keyrings/login.keyring"}, true},
        {"a KDE wallet", {"data/kwalletd/kdewallet.kwl"}, true},
        {"a key", {".ssh/id_ed25519"}, true},
        {"pass's store", {".password-store/mail/example.gpg"}, true},
        {"saved mail", {"data/export/letter.eml"}, true},
        {"a Maildir", {"data/evolution/mail/local/cur/", "data/evolution/mail/local/new/",
                       "data/evolution/mail/local/tmp/"}, true},
        {"two of a Maildir's folders are not one", {"data/x/cur/", "data/x/new/"}, false},
        {"an extension's font and manual are the app's parts", {".vscode/extensions/e/codicon.ttf", "docs/manual.pdf"},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempHome home;
        home.dir("app");
        for (const std::string& entry : row.entries)
            entry.ends_with('/') ? home.dir("app/" + entry) : home.file("app/" + entry, 10);
        EXPECT_EQ(KeptData::heldIn(home.path("app")), row.held);
    }
}

// A secret named as the path itself counts; a link is judged by its own name and never followed;
// a path that is not there holds nothing.
TEST(KeptDataTest, PathsThatAreNoFolder) {
    test::TempHome home;
    home.file("vault/Passwords.kdbx", 10);
    home.symlink("app/vault", home.path("vault"));
    EXPECT_TRUE(KeptData::heldIn(home.path("vault/Passwords.kdbx")));
    EXPECT_FALSE(KeptData::heldIn(home.path("app")));
    EXPECT_FALSE(KeptData::heldIn(home.path("app/vault")));
    EXPECT_FALSE(KeptData::heldIn(home.path("missing")));
}

// What cannot be read cannot be told from a person's data, so it counts as theirs.
TEST(KeptDataTest, AnUnreadableFolderCountsAsHeld) {
    test::TempHome home;
    home.file("app/config/settings.ini", 10);
    home.file("app/private/unknown", 10);
    home.chmod("app/private", 0700);
    home.chmod("", 0755);
    const std::string answer = test::runAsNobody([&] {
        return std::string(KeptData::heldIn(home.path("app")) ? "held" : "free") + " " +
               (KeptData::heldIn(home.path("app/config")) ? "held" : "free");
    });
    EXPECT_EQ(answer, "held free");
}

} // namespace
} // namespace tidra
