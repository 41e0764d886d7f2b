#include "platform/HomeFolder.h"

#include "platform/FileAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tidra::sys {
namespace {

std::string fromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

bool sameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const auto realA = realPath(a);
    return realA && realA == realPath(b);
}

} // namespace

std::string homeFolder() {
    const char* fromEnvironment = std::getenv("HOME");
    std::string home = fromEnvironment && *fromEnvironment ? fromEnvironment : fromPasswordDatabase();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string dataFolder(const std::string& home) {
    // freedesktop.org's base directories: a relative value is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder = data && data[0] == '/' && sameFolder(home, homeFolder()) ? data : home + "/.local/share";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string homeTrash(const std::string& home) {
    return dataFolder(home) + "/Trash";
}

} // namespace tidra::sys
