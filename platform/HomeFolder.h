#pragma once

#include <string>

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

// The home Trash as freedesktop.org desktops place it, holding "files" and "info":
// dataFolder(home) + "/Trash".
std::string homeTrash(const std::string& home);

} // namespace tidra::sys
