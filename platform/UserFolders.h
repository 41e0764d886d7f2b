#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The person's own folders (desktop, documents, downloads, pictures …) where the desktop says
// they are: freedesktop's user-dirs file, in which a desktop installed in German names
// "Bilder" and "Dokumente" where an English one names "Pictures" and "Documents". Every folder
// is given relative to the home folder: one the desktop puts outside it is not ours to search
// or guard. Reads only; safe from any thread.
namespace tidra::sys::UserFolders {

// The well-known folders, in the order the person's folders are searched.
enum class Kind { desktop, documents, download, pictures, videos, music, publicShare, templates };

// What a user-dirs text names, read as freedesktop's user-dirs rules write it: lines
// XDG_<KEY>_DIR="$HOME/<path>" or XDG_<KEY>_DIR="/<absolute path>" (KEY one of DESKTOP,
// DOCUMENTS, DOWNLOAD, PICTURES, VIDEOS, MUSIC, PUBLICSHARE, TEMPLATES), a backslash taking the
// next character as it is; blank lines and lines starting with "#" say nothing. Of two lines
// for one key the later counts. A kind is absent when no line of that form gives it, or when
// its folder ("." and ".." folded as text, repeated slashes too) is the home folder itself, the
// desktop's way of turning it off, or lies outside it. Paths carry no trailing slash; `home`
// must be absolute and other than "/", else nothing is named.
std::map<Kind, std::string> parse(std::string_view text, std::string_view home);

// `parse` of configFolder(home) + "/user-dirs.dirs"; nothing when that file is missing,
// unreadable or larger than 64 KiB.
std::map<Kind, std::string> named(const std::string& home);

// The person's folders, relative to the home folder: for each kind in kind order, the one the
// desktop names, then the English default names ("Movies" and "Videos" for videos); each
// folder once, whether or not it exists. The defaults stay: a person may have both, and tools
// that do not ask the desktop fill the English ones.
std::vector<std::string> all(const std::string& home);

// The folders of `kind` as `all` orders them, as full paths: home + "/" + each.
std::vector<std::string> paths(Kind kind, const std::string& home);

} // namespace tidra::sys::UserFolders
