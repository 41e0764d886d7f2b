/*
 * Tests CurrentDesktops, which takes a colon-separated list of desktop names: includes matches a
 * name only as a whole item, with case kept and never for an empty name, and names returns the
 * items with the empty ones dropped.
 */
#include "platform/CurrentDesktops.h"

#include <gtest/gtest.h>

namespace tidra::sys {
namespace {

TEST(CurrentDesktopsTest, ANameIsOneOfTheListComparedWhole) {
    const struct {
        const char* desktops;
        const char* desktop;
        bool included;
    } cases[] = {
        {"ubuntu:GNOME", "GNOME", true},   {"ubuntu:GNOME", "ubuntu", true}, {"GNOME-Flashback:GNOME", "GNOME", true},
        {"X-Cinnamon", "Cinnamon", false}, {"X-Cinnamon", "X-Cinnamon", true}, {"KDE", "kde", false},
        {"::KDE:", "KDE", true},           {"", "", false},                  {"GNOME", "", false},
    };
    // X-Cinnamon does not include Cinnamon: no prefix is stripped and there is no partial match.
    for (const auto& c : cases)
        EXPECT_EQ(CurrentDesktops::includes(c.desktops, c.desktop), c.included) << c.desktops << " / " << c.desktop;
    EXPECT_EQ(CurrentDesktops::names("::ubuntu::GNOME:"), (std::vector<std::string>{"ubuntu", "GNOME"}));
}

} // namespace
} // namespace tidra::sys
