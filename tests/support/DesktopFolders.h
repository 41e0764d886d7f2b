#pragma once

#include "support/ScopedVariable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidra::test {

// The desktop's four base folders ($XDG_CONFIG_HOME, $XDG_CACHE_HOME, $XDG_DATA_HOME,
// $XDG_STATE_HOME) while the value lives: an absolute `base` puts them in base + "/config",
// "/cache", "/share" and "/state"; a relative one sets each to that text as it is; nothing
// unsets them. The old values come back afterwards.
class DesktopFolders {
public:
    explicit DesktopFolders(const std::optional<std::string>& base);

private:
    std::vector<std::unique_ptr<ScopedVariable>> variables_;
};

} // namespace tidra::test
