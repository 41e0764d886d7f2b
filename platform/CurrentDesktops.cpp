/*
 * Reads $XDG_CURRENT_DESKTOP and splits such a list at colons into names; includes splits the list
 * and compares whole names.
 */
#include "platform/CurrentDesktops.h"

#include <algorithm>
#include <cstdlib>

namespace tidra::sys::CurrentDesktops {

std::string current() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops ? desktops : "";
}

std::vector<std::string> names(std::string_view desktops) {
    std::vector<std::string> out;
    while (!desktops.empty()) {
        const auto end = std::min(desktops.find(':'), desktops.size());
        if (end > 0) out.emplace_back(desktops.substr(0, end));
        // Example: "ubuntu::GNOME" gives "ubuntu", skips the empty name between the colons, then
        // gives "GNOME".
        desktops.remove_prefix(std::min(end + 1, desktops.size()));
    }
    return out;
}

bool includes(std::string_view desktops, std::string_view desktop) {
    const auto all = names(desktops);
    return std::find(all.begin(), all.end(), desktop) != all.end();
}

} // namespace tidra::sys::CurrentDesktops
