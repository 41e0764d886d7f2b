/*
 * Checks SystemAppSizes::of, which sizes an installed system app through the tool or folder its
 * kind belongs to: dpkg-query for a package's desktop entry, the snaps folder for a snap, and the
 * deployment folder for a Flatpak. SystemFixture fakes all three inside a temporary home and
 * points Places at them, so no lookup reaches the real system. The second test holds the rule that
 * an answer the lookup cannot read in full gives no size at all.
 */
#include "apps/SystemAppSizes.h"

#include "platform/FileAccess.h"
#include "support/LinuxAppsHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

// The system's apps as the listing knows them: a package's entry, a Snap's, a Flatpak's.
struct SystemFixture {
    test::LinuxAppsHome fixture;
    // Places is copied and edited field by field in the second test, so each tool or folder can be
    // pointed elsewhere on its own.
    SystemAppSizes::Places places{fixture.path("dpkg-query"), fixture.path("snaps"), fixture.path("snap")};

    // A dpkg-query that knows one package, "code", owning /usr/share/applications/code.desktop.
    explicit SystemFixture(const std::string& size = "360952") {
        // The script switches on its first argument joined with the fourth, or with the third when
        // there is no fourth; only a --search of code.desktop and a --show of code are answered,
        // and anything else exits 1. The diversion line and the two owners on one line make the
        // lookup pass over a diversion and take the first package named, as the expected dpkg:code
        // shows.
        fixture.temp.text("dpkg-query", "#!/bin/sh\n"
                                        "case \"$1 ${4:-$3}\" in\n"
                                        "  '--search /usr/share/applications/code.desktop')\n"
                                        "    echo 'diversion by x from: /usr/share/applications/code.desktop'\n"
                                        "    echo 'code, code-insiders: /usr/share/applications/code.desktop' ;;\n"
                                        "  '--show code') printf '" + size + "' ;;\n"
                                        "  *) echo 'dpkg-query: no path found' >&2; exit 1 ;;\n"
                                        "esac\n");
        fixture.temp.chmod("dpkg-query", 0755);
        fixture.temp.file("snaps/snappy_42.snap", 7000);
        fixture.temp.file("snaps/snappy_41.snap", 9000);
        // Two revisions of 7000 and 9000 bytes, with current naming 42: a snap's size is its
        // current revision's file alone, so 7000, not 9000 nor 16000.
        fixture.temp.symlink("snap/snappy/current", "42");
    }
    static InstalledApp system(AppKind kind, const std::string& path) {
        return {path, "App", "app", std::nullopt, std::nullopt, true, kind};
    }
};

TEST(SystemAppSizesTest, EachPackageManagerTellsItsOwnAppsSize) {
    SystemFixture f;
    const auto packageOf = [&](AppKind kind, const std::string& path) { return SystemAppSizes::of(SystemFixture::system(kind, path), f.places); };
    using Package = SystemAppSizes::Package;
    // The size dpkg-query prints is scaled by 1024: 360952 × 1024 = 369,614,848 bytes.
    EXPECT_EQ(packageOf(AppKind::systemPackage, "/usr/share/applications/code.desktop"), (Package{"dpkg:code", 360952 * 1024}));
    EXPECT_EQ(packageOf(AppKind::snap, f.fixture.path("system/applications/snappy_snappy.desktop")), (Package{"snap:snappy", 7000}));
    const auto inkscape = packageOf(AppKind::systemFlatpak, f.fixture.path("var-flatpak/app/org.inkscape.Inkscape"));
    ASSERT_TRUE(inkscape);
    EXPECT_GE(inkscape->bytes, 5000);
    // A Flatpak is named by the real path its current/active link resolves to.
    EXPECT_EQ(inkscape->name, *sys::realPath(f.fixture.path("var-flatpak/app/org.inkscape.Inkscape/current/active")));
}

TEST(SystemAppSizesTest, NoSizeRatherThanAWrongOne) {
    SystemFixture f;
    const auto sizeOf = [&](AppKind kind, const std::string& path, const SystemAppSizes::Places& places) {
        return SystemAppSizes::of(SystemFixture::system(kind, path), places);
    };
    auto noDpkg = f.places;
    noDpkg.dpkgQuery = f.fixture.path("missing");
    EXPECT_EQ(sizeOf(AppKind::systemPackage, "/usr/share/applications/code.desktop", noDpkg), std::nullopt);
    // No owner: the script exits 1 with nothing on standard output.
    EXPECT_EQ(sizeOf(AppKind::systemPackage, "/usr/share/applications/unowned.desktop", f.places), std::nullopt);
    EXPECT_EQ(sizeOf(AppKind::snap, f.fixture.path("system/applications/gone_gone.desktop"), f.places), std::nullopt);
    EXPECT_EQ(sizeOf(AppKind::systemFlatpak, f.fixture.path("var-flatpak/app/org.gone.App"), f.places), std::nullopt);
    // An AppImage has no package manager to ask.
    EXPECT_EQ(sizeOf(AppKind::appImage, f.fixture.path("home/Downloads/Obsidian-1.5.12.AppImage"), f.places), std::nullopt);
    // A size that is not a plain number is refused whole, not read as its leading 12.
    SystemFixture garbled("12 MB");
    EXPECT_EQ(sizeOf(AppKind::systemPackage, "/usr/share/applications/code.desktop", garbled.places), std::nullopt);
}

} // namespace
} // namespace tidra
