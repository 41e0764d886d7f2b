#include "platform/HomeFolder.h"

#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace tidra::sys {
namespace {

constexpr const char* variables[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};

// Each of the desktop's four folders, with its variable set (with a trailing slash, as a
// shell may leave it), unset, empty or relative: only an absolute value moves it, and only for
// the user's own home; a table path that merely begins like a folder stays below the home.
TEST(HomeFolderTest, TablePathsFollowTheDesktopsFolders) {
    test::TempHome fs;
    const std::string home = fs.dir("home");
    const test::ScopedVariable user("HOME", home);
    struct Case {
        const char* what;
        std::optional<std::string> value; // the same for all four; nothing: unset
        std::string other;                // the home asked for; empty: the user's own
        std::vector<std::pair<std::string, std::string>> expected; // relative -> path
    };
    const std::string moved = fs.path("moved");
    const std::vector<std::pair<std::string, std::string>> defaults{
        {".config/Code", home + "/.config/Code"},          {".cache/pip", home + "/.cache/pip"},
        {".local/share/pnpm/store", home + "/.local/share/pnpm/store"}, {".local/state/MyTool", home + "/.local/state/MyTool"},
        {".cache", home + "/.cache"},                      {".cachedir/x", home + "/.cachedir/x"},
        {".local/shared", home + "/.local/shared"},        {".cursor", home + "/.cursor"}};
    const Case cases[] = {
        {"set", moved, "",
         {{".config/Code", moved + "/XDG_CONFIG_HOME/Code"}, {".cache/pip", moved + "/XDG_CACHE_HOME/pip"},
          {".local/share/pnpm/store", moved + "/XDG_DATA_HOME/pnpm/store"},
          {".local/state/MyTool", moved + "/XDG_STATE_HOME/MyTool"}, {".cache", moved + "/XDG_CACHE_HOME"},
          {".cachedir/x", home + "/.cachedir/x"}, {".local/shared", home + "/.local/shared"},
          {".cursor", home + "/.cursor"}}},
        {"unset", std::nullopt, "", defaults},
        {"empty", "", "", defaults},
        {"relative", "moved/", "", defaults},
        {"another home", moved, fs.path("other"),
         {{".config/Code", fs.path("other/.config/Code")}, {".cache/pip", fs.path("other/.cache/pip")}}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<test::ScopedVariable>> set;
        for (const char* name : variables) {
            // An absolute value gets the variable's name and a trailing slash, as a shell may leave it.
            const std::string value = c.value.value_or("");
            set.push_back(std::make_unique<test::ScopedVariable>(
                name, value.starts_with('/') ? value + "/" + name + "/" : value));
            if (!c.value) ::unsetenv(name);
        }
        for (const auto& [relative, path] : c.expected)
            EXPECT_EQ(inHome(c.other.empty() ? home : c.other, relative), path) << c.what << ": " << relative;
    }
}

TEST(HomeFolderTest, EachFolderHasItsVariable) {
    test::TempHome fs;
    const std::string home = fs.dir("home");
    const test::ScopedVariable user("HOME", home);
    const test::ScopedVariable config("XDG_CONFIG_HOME", fs.path("c")), cache("XDG_CACHE_HOME", fs.path("k")),
        data("XDG_DATA_HOME", fs.path("d")), state("XDG_STATE_HOME", fs.path("s"));
    EXPECT_EQ(configFolder(home), fs.path("c"));
    EXPECT_EQ(cacheFolder(home), fs.path("k"));
    EXPECT_EQ(dataFolder(home), fs.path("d"));
    EXPECT_EQ(stateFolder(home), fs.path("s"));
}

} // namespace
} // namespace tidra::sys
