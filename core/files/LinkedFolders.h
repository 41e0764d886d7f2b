#pragma once

#include <optional>
#include <string>
#include <vector>

// The person's folders (UserFolders::all) where they really are. People with a second disk or
// a synced folder make ~/Documents or ~/Pictures a symbolic link to it; the searches follow no
// link, so a folder given that way is followed here, once, at the top. Reads the disk; safe
// from any thread.
namespace tidra::LinkedFolders {

struct Places {
    // The folders to search, in UserFolders::all order, whether or not they exist: home + "/" + the
    // folder's place in the home folder, a link followed to its end (~/Pictures → ~/Dropbox/Pictures
    // gives home + "/Dropbox/Pictures"). Each once, and none that lies inside another of them:
    // walked twice, each of its files would be its own copy.
    std::vector<std::string> inside;
    // The folders whose link leads out of the home folder, as the person knows them (home + "/" +
    // the name), in the same order. Nothing there could be moved to the Trash (the path guard
    // keeps removals inside the home), so they are not searched, and the screens say so rather
    // than find nothing.
    std::vector<std::string> outside;
};

// A link that leads nowhere, or a home that cannot be resolved, leaves the folder as it is
// written: it is searched as a missing folder would be (it gives nothing).
Places of(const std::string& home);

// Where one of the person's folders (`folder`, relative to the home folder) lies in the home
// folder as `Places::inside` spells it; nothing when its link leads out of the home.
std::optional<std::string> inHome(const std::string& home, const std::string& folder);

} // namespace tidra::LinkedFolders
