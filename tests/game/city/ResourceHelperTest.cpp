/*
 * Checks that resource names turn into the right image files and display names, from built-in
 * tables or from a Currency row.
 */
#include "game/city/bars/ResourceHelper.h"

#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(ResourceHelper, NamesAndImagesComeFromTheSheetOrTheTables) {
    TestClient client({.game = true});
    using namespace ResourceHelper;
    EXPECT_EQ(imageNameForResource("favor"), "favor.png");
    EXPECT_EQ(imageNameForResource("food"), "icon_food.svg");
    EXPECT_EQ(imageNameForResource("rt_plains", true), std::nullopt);
    EXPECT_EQ(imageNameForResource("salt", true), std::nullopt);
    // Until this row exists salt has no image. The small form then puts _s before the extension:
    // salt.png becomes salt_s.png.
    defineRow("Currency", {{"id", 9}, {"uid", "cur_salt"}, {"internal_name", "salt"}, {"image", "salt.png"}});
    EXPECT_EQ(imageNameForResource("salt", true), "salt_s.png");

    EXPECT_EQ(displayNameForResource("rt_river"), "cur_coin_name");
    EXPECT_EQ(getLocalizedCurrencyName("cur_wood"), "Wood");
    EXPECT_EQ(getLocalizedResourceName("chips"), "");
    EXPECT_EQ(resourceTileUIDByIndex(6), "rt_river");
    // Index 6 is the last tile, and anything past it gives no value.
    EXPECT_EQ(resourceTileUIDByIndex(7), std::nullopt);
}

} // namespace
} // namespace veldrane
