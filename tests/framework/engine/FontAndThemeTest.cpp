/*
 * Checks the font size chosen for a size name and device, and when a developer's theme takes
 * effect. The theme is looked up once and then kept, so the order of configuration and lookup
 * matters.
 */
#include "framework/engine/ActiveTheme.h"
#include "framework/engine/Font.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/GameSettings.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(FontTest, OnlyProvinceFontsOnSmallDevicesAreHalved) {
    for (const auto& [device, provinceSize] : {std::pair{"android_small_low", 14}, {"android_large_medium", 28}}) {
        const TestClient client({.device = {.family = platform::DeviceFamily::Android, .platform = device}});
        // The third argument marks a province font; on the small device it gets 14 instead of 28,
        // while the same size without it stays at 28.
        EXPECT_EQ(Font::Get("FreeSans.otf", "medium", true).size, provinceSize);
        EXPECT_EQ(Font::Get("FreeSans.otf", "medium").size, 28);
    }
}

TEST(FontTest, AnUnknownSizeIsLarge) {
    const TestClient client;
    EXPECT_EQ(Font::Get("FreeSans.otf", "huge"), (Font{"FreeSans.otf", 34}));
    EXPECT_TRUE(client.logged("!!!WRONG FONT SIZE WAS BEING USED!!! -- huge"));
}

TEST(ActiveThemeTest, ADevelopersThemeNeedsDeveloperCommandsAndAFreshStart) {
    const TestClient client;
    GameSettings::GetInstance().configure({{"custom_ui_theme", "prestige01"}});
    ZRConfig::set("debug_commands", false);
    EXPECT_EQ(ActiveTheme::Get(), "default");
    ZRConfig::set("debug_commands", true);
    // Turning the commands on does not change the theme already chosen, and the single log line
    // confirms there was no second lookup.
    EXPECT_EQ(ActiveTheme::Get(), "default");
    EXPECT_EQ(client.countLogged("Active theme is"), 1);

    // Clearing the theme forces a new lookup, which now finds the custom one.
    ActiveTheme::SetTheme(std::nullopt);
    EXPECT_EQ(ActiveTheme::Get(), "prestige01");
}

} // namespace
} // namespace veldrane
