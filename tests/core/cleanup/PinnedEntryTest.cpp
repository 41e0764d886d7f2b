/*
 * Checks PinnedEntry::read, which records the device and inode of a path's final entry without
 * following it. It also records the identity of the folder holding that entry and the time the pin
 * was taken. An existing entry in a folder reached from the home without links gets both
 * identities. A missing entry, a trailing slash, a "." or a ".." gets only the folder's identity.
 * A path whose folder is missing, reached through a link or outside the home gets neither, and its
 * pinnedAt stays zero.
 */
#include "cleanup/PinnedEntry.h"

#include "cleanup/PinnedFolder.h"
#include "platform/FileStatus.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

// A link described, not followed.
EntryIdentity identityOf(const std::string& path) {
    // FileStatus::of describes a link itself, so a link's identity here differs from its target's.
    const auto status = sys::FileStatus::of(path).value();
    return {status.device, status.inode};
}

TEST(PinnedEntryTest, PinsTheEntryItselfAndItsFolderWhenRead) {
    test::TempHome fs;
    fs.file("home/Downloads/tool.AppImage");
    fs.file("home/Downloads/unpacked/bin/tool");
    fs.symlink("home/Downloads/latest", fs.path("outside"));
    const auto folder = identityOf(fs.path("home/Downloads"));
    for (const char* name : {"tool.AppImage", "unpacked", "latest"}) {
        const std::string path = fs.path("home/Downloads/") + name;
        const auto before = PinnedFolder::now();
        const auto pin = PinnedEntry::read(fs.path("home"), path);
        EXPECT_EQ(pin.folder, folder) << name;
        // The link itself, never where it leads.
        EXPECT_EQ(pin.entry, identityOf(path)) << name;
        EXPECT_FALSE(pin.recordOfPrevious) << name;
        // pinnedAt must fall between two readings of PinnedFolder::now taken around the read.
        EXPECT_GE(pin.pinnedAt, before) << name;
        EXPECT_LE(pin.pinnedAt, PinnedFolder::now()) << name;
    }
}

TEST(PinnedEntryTest, WhatIsNotAnEntryOfAFolderOpenedFromTheHomeIsNotPinned) {
    test::TempHome fs;
    fs.file("home/Downloads/a/b");
    fs.file("home/real/c");
    fs.symlink("home/linked", fs.path("home/real"));
    fs.file("outside/d");
    struct Case {
        const char* path;
        bool folderKnown;
    };
    const Case cases[] = {
        {"home/Downloads/missing", true},
        {"home/Downloads/a/", true},
        {"home/Downloads/a/.", true},
        // Its status would be the home's own.
        {"home/Downloads/..", true},
        {"home/missing/x", false},
        {"home/linked/c", false},
        {"outside/d", false},
    };
    for (const auto& c : cases) {
        const auto pin = PinnedEntry::read(fs.path("home"), fs.path(c.path));
        EXPECT_FALSE(pin.entry.known()) << c.path;
        EXPECT_EQ(pin.folder.known(), c.folderKnown) << c.path;
        EXPECT_EQ(pin.pinnedAt != 0, c.folderKnown) << c.path;
    }
}

} // namespace
} // namespace tidra
