#pragma once

#include <string>
#include <string_view>

namespace tidra::sys {

// The user's home folder: $HOME when it is set and not empty, else the password database's
// entry for the real user; trailing slashes removed ("/" stays "/"). Empty only when neither
// source knows one.
std::string homeFolder();

// The data folder of the user whose home folder is `home`: $XDG_DATA_HOME when `home` is the
// running user's own (homeFolder(), as given or resolved) and the variable holds an absolute
// path, else home + "/.local/share". Another home (a fixture, `--home`) keeps its own, so
// nothing of it is led into the running user's folders.
std::string dataFolder(const std::string& home);

// The settings folder of the user whose home folder is `home`, by the same rule as dataFolder:
// $XDG_CONFIG_HOME for the running user's own home when it holds an absolute path, else
// home + "/.config".
std::string configFolder(const std::string& home);

// The cache folder, by the same rule: $XDG_CACHE_HOME, else home + "/.cache".
std::string cacheFolder(const std::string& home);

// The state folder (logs, history, what outlives a restart but is no setting), by the same
// rule: $XDG_STATE_HOME, else home + "/.local/state".
std::string stateFolder(const std::string& home);

// `relative`, a path below the home folder as the tables write it, where it really is: one
// that begins with one of the four folders above at its default place (".config",
// ".cache", ".local/share", ".local/state", whole components) continues from where the
// desktop puts that folder, so ".cache/pip" is $XDG_CACHE_HOME/pip when that applies; any
// other is home + "/" + relative. The one place that decides where those kinds of data live.
std::string inHome(const std::string& home, std::string_view relative);

// The home Trash as freedesktop.org desktops place it, holding "files" and "info":
// dataFolder(home) + "/Trash".
std::string homeTrash(const std::string& home);

} // namespace tidra::sys
