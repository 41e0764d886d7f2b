#pragma once

#include "system/Shell.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The desktop keeps caches of the user's launchers and file types: once an app's desktop entry
// or MIME package has gone, its cache is rebuilt, so the launcher and the types leave the
// desktop too. Safe from any thread.
namespace tidra::DesktopDatabases {

// Shell::run's shape, so tests can stand in for it.
using Runner = std::function<std::optional<Shell::Output>(
    const std::string& tool, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, std::chrono::milliseconds timeout)>;

struct Tools {
    std::string mime = "/usr/bin/update-mime-database";
    std::string desktop = "/usr/bin/update-desktop-database";
};

inline constexpr std::chrono::seconds limit{60};

// For the paths that went: `tools.mime` <data>/mime once when a MIME package
// (<data>/mime/packages/*.xml) is among them, and `tools.desktop` <data>/applications once
// when a desktop entry (<data>/applications/*.desktop) is, <data> being the folder the path
// was found in ($XDG_DATA_HOME or ~/.local/share). A tool that is not installed is skipped;
// what the tools answer changes nothing that went.
void refresh(const std::vector<std::string>& gone, const Tools& tools = {}, const Runner& run = Shell::run);

} // namespace tidra::DesktopDatabases
