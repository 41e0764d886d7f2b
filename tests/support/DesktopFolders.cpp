/*
 * Holds one ScopedVariable for each desktop base-folder variable, so all four return to their old
 * values when the object is destroyed.
 */
#include "support/DesktopFolders.h"

#include <cstdlib>

namespace tidra::test {

DesktopFolders::DesktopFolders(const std::optional<std::string>& base) {
    static const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_DATA_HOME", "share"}, {"XDG_STATE_HOME", "state"}};
    for (const auto& [name, folder] : folders) {
        const std::string value = base.value_or("");
        // A base of "/t" gives "/t/config"; relative text, or the empty text used for no base, is
        // set as it is.
        variables_.push_back(std::make_unique<ScopedVariable>(name, value.starts_with('/') ? value + "/" + folder : value));
        if (!base) ::unsetenv(name);
    }
}

} // namespace tidra::test
