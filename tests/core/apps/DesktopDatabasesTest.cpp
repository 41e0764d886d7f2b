/*
 * Tests DesktopDatabases::refresh, which takes removed paths and runs the update tool for each
 * cache folder those paths lay in, once per folder. Fake tools record every call's arguments. The
 * desktop tool replies with exit status 1 and an error, and the expected calls show that this does
 * not stop the remaining calls.
 */
#include "apps/DesktopDatabases.h"

#include "support/FakeTool.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Once an app's launcher or file types went, the desktop's caches of them are rebuilt where
// they were found, each once; nothing else asks for a rebuild.
TEST(DesktopDatabasesTest, RebuildsTheCachesOfWhatWent) {
    test::TempHome temp;
    test::FakeTool mime(temp.path("update-mime-database"), test::reply(""));
    test::FakeTool desktop(temp.path("update-desktop-database"), test::reply("", 1, "broken entry\n"));
    const DesktopDatabases::Tools tools{mime.path(), desktop.path()};
    const std::string data = "/home/u/.local/share", moved = "/data/u";
    // Traced: the two .desktop files under data/applications make one call, and the one under
    // /data/u/applications a second. The two MIME packages make one call on data/mime. The
    // autostart entry, the settings folder and the icon make none.
    DesktopDatabases::refresh({data + "/applications/tool.desktop", data + "/mime/packages/tool.xml",
                               moved + "/applications/tool-url.desktop", data + "/applications/other.desktop",
                               data + "/mime/packages/other.xml", "/home/u/.config/autostart/tool.desktop",
                               "/home/u/.config/Tool", data + "/icons/hicolor/48x48/apps/tool.png"},
                              tools);
    EXPECT_EQ(mime.calls(), (Calls{{data + "/mime"}}));
    EXPECT_EQ(desktop.calls(), (Calls{{data + "/applications"}, {moved + "/applications"}}));

    test::FakeTool untouched(temp.path("untouched"), test::reply(""));
    DesktopDatabases::refresh({"/home/u/.config/Tool"}, {untouched.path(), untouched.path()});
    // Tools that do not exist at these paths; the test expects this call to return normally.
    DesktopDatabases::refresh({data + "/applications/x.desktop"}, {temp.path("none"), temp.path("none")});
    EXPECT_TRUE(untouched.calls().empty());
}

} // namespace
} // namespace tidra
