#pragma once

#include <string>
#include <string_view>
#include <vector>

// The session's desktops as $XDG_CURRENT_DESKTOP names them: a ":"-separated list, the most
// specific first ("ubuntu:GNOME", "X-Cinnamon", "KDE").
namespace tidra::sys::CurrentDesktops {

// This process's $XDG_CURRENT_DESKTOP; empty when it has none.
std::string current();

// The names of `desktops`, in order, empty ones dropped.
std::vector<std::string> names(std::string_view desktops);

// Whether `desktop` is one of the names of `desktops`, compared whole and exactly, as
// freedesktop's rules compare desktop names (OnlyShowIn=, NotShowIn=).
bool includes(std::string_view desktops, std::string_view desktop);

} // namespace tidra::sys::CurrentDesktops
