/*
 * Finds the home folder and the four freedesktop.org base folders beneath it. `homeFolder` prefers
 * $HOME and falls back on the password entry of the real user. Each base folder takes its
 * environment variable only when the value is absolute and the given home is the running user's
 * own, compared first as text and then as resolved paths. `inHome` maps a home-relative path onto
 * those folders.
 */
#include "platform/HomeFolder.h"

#include "platform/FileAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidra::sys {
namespace {

std::string fromPasswordDatabase() {
    // sysconf answers -1 when no limit is set; 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    // A lookup error, no entry for the uid, or an entry without a home folder all answer empty.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

bool sameFolder(const std::string& a, const std::string& b) {
    // Equal text settles it without touching the disk; otherwise both paths must resolve to the
    // same real path.
    if (a == b) return true;
    const auto realA = realPath(a);
    return realA && realA == realPath(b);
}

// freedesktop.org's base directories: `variable` when it is absolute and `home` is the running
// user's own, else home + `fallback`. A relative value is to be ignored.
std::string baseFolder(const char* variable, const std::string& home, const char* fallback) {
    const char* value = std::getenv(variable);
    // homeFolder() is re-read on every call. XDG_CACHE_HOME="/tmp/c/" gives "/tmp/c" once trimmed;
    // a value of "cache" gives home + "/.cache".
    std::string folder = value && value[0] == '/' && sameFolder(home, homeFolder()) ? value : home + fallback;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

} // namespace

std::string homeFolder() {
    const char* fromEnvironment = std::getenv("HOME");
    std::string home = fromEnvironment && *fromEnvironment ? fromEnvironment : fromPasswordDatabase();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string dataFolder(const std::string& home) { return baseFolder("XDG_DATA_HOME", home, "/.local/share"); }

std::string configFolder(const std::string& home) { return baseFolder("XDG_CONFIG_HOME", home, "/.config"); }

std::string cacheFolder(const std::string& home) { return baseFolder("XDG_CACHE_HOME", home, "/.cache"); }

std::string stateFolder(const std::string& home) { return baseFolder("XDG_STATE_HOME", home, "/.local/state"); }

std::string inHome(const std::string& home, std::string_view relative) {
    using Folder = std::string (*)(const std::string&);
    static constexpr std::pair<std::string_view, Folder> defaults[] = {
        {".config", configFolder}, {".cache", cacheFolder}, {".local/share", dataFolder}, {".local/state", stateFolder}};
    for (const auto& [place, folder] : defaults)
        if (relative == place || (relative.starts_with(place) && relative[place.size()] == '/'))
            return folder(home) + std::string(relative.substr(place.size()));
    return home + "/" + std::string(relative);
}

std::string homeTrash(const std::string& home) {
    return dataFolder(home) + "/Trash";
}

} // namespace tidra::sys
