#include "cleanup/CleanReport.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

// Every way a removal, a move to the Trash or an uninstall says a path is no longer what the
// scan measured is known as such, so every screen locks the row until the next scan; reasons a
// retry may get past are not.
TEST(CleanReportTest, ChangedSinceTheScanIsKnownWhateverRemovedIt) {
    const std::pair<std::string, bool> cases[] = {
        {"has changed since the scan", true},
        {"replaced since the scan; it stays", true},
        {"written since the scan; it stays", true},
        {"its folder was replaced since the scan; it stays", true},
        {"~/Tools/mytool stays with the program: it changed since the scan", true},
        {"~/Tools/mytool stays with the program: lib/notes.txt in it changed since the scan", true},
        {"GPUCache/data_1 in it changed since the scan", true},
        {"it changed since the scan", true},
        {"Permission denied", false},
        {"Tool is still open. Quit it, then try again.", false},
        {"was not measured by the scan; rescan to clean it", false},
        {"", false},
    };
    for (const auto& [reason, changed] : cases) EXPECT_EQ(CleanReport::isChangedSinceScan(reason), changed) << reason;
}

} // namespace
} // namespace tidra
