#pragma once

#include <string>
#include <string_view>

// Secrets and mail, told by the names of their files: password databases, keyrings, keys, a
// browser's saved logins and bookmarks, mail stores. An app's folder holding any of it is never
// offered as a removed app's leftover, and is offered unticked when the app itself is
// uninstalled: what it holds cannot be fetched again. Safe from any thread.
namespace tidra::KeptData {

// True for a file name that is such data (letter case ignored): ".kdbx", ".kdb", ".psafe3",
// ".keychain", ".keychain-db"; ".keyring", ".kwl"; ".eml", ".mbox", ".msf" (the summary
// Mozilla's mail keeps beside every mail folder); ".gpg", "pubring.kbx", the private keys
// "id_rsa", "id_dsa", "id_ecdsa", "id_ed25519"; "logins.json", "key3.db", "key4.db",
// "signons.sqlite", "places.sqlite", "Login Data", and "Bookmarks" as Chromium writes it. Documents and fonts are not
// among them: inside an app's own folders they are its parts (an extension's icon font, a
// bundled manual), while a person's own lie in the shared folders no leftover ever takes.
bool isKeptName(std::string_view name);

// True when `path` is such a file, or holds one, a Maildir (a folder with "cur", "new" and
// "tmp") or Thunderbird's mail folders ("ImapMail", "Local Folders"), at any depth on its own volume, links not followed; also when a folder below it
// cannot be read, as what it holds cannot be told. Stops at the first find; false for a path
// that does not exist.
bool heldIn(const std::string& path);

} // namespace tidra::KeptData
