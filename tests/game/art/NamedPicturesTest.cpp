#include "framework/engine/LanguageMapping.h"
#include "game/app/globals/LikeusPopupVariant.h"
#include "game/items/store/ItemStoreTabs.h"
#include "game/social/mail/MailDataUtil.h"
#include "platform/gfx/TextureCache.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veldrane {
namespace {

/// Every picture that a page or a bar names draws from the sample's art, never as the placeholder of a missing one.
TEST(NamedPictures, EachPictureTheGameNamesIsDrawnFromTheSamplesArt) {
    TestClient client{{.game = true}};
    std::set<std::string> names = {
        // The march timer of a missile strike and of a march on its way home.
        "missilestrike_icon.png",
        "recall_icon.png",
        // Quest rewards of loyalty, glory and the gift bar.
        "loyalty_icon.png",
        "glory_icon.png",
        "gift_icon.png",
        // The dungeon's health and mana bars, and a building's repair.
        "repair_icon.png",
        "rocket_icon.png",
        // The world map's resource tiles, loot, casino chips and a page's default back button.
        "food.png",
        "wood.png",
        "ore.png",
        "stone.png",
        "coin.png",
        "loot.png",
        "casino_chip.png",
        "back_btn_nav.png",
        // A building's ring buttons where its action has no icon of its own.
        "buildingbtn02.png",
        "buildingbtn03.png",
        "buildingbtn04.png",
        "buildingbtn05.png",
        // The research trees' backdrops, the default troop preset, the hero's weapon cell and the shop's purchase tab.
        "research_bg_city.png",
        "research_bg_economy.png",
        "research_bg_war.png",
        "troop_cell_default.png",
        "equipment_cell2.png",
        "icon_sales_tag.png",
        // The crafting list's labels of cores and pieces, and the prize cave's request spinner.
        "item_cores.png",
        "item_pieces.png",
        "loading_spinner.png",
        // The chat's dots in the prestige theme and a global gift's closed chest.
        "chat_red_dot_prestige01.png",
        "chat_select_dot_prestige01.png",
        "chat_not_selected_dot_prestige01.png",
        "gifts_ilvara_closed.png",
        // A featured and a legendary row of a chest's contents, a building page's hero frame, the ascended skills'
        // banner, a pet without a quality and an alliance city's wall banner.
        "fx_light2.png",
        "bg_bundle_items_rarity_legendary.png",
        "bg_frame_ss.png",
        "ascended_hero_banner.png",
        "cm_bg_0.png",
        "ac_wall_banner.png",
        // The casino's and the alliance dungeon's icons in the building lists, and the fifth profile picture.
        "icon_bld_casino.png",
        "icon_bld_alliance_dungeon.png",
        "avatar_5.png",
        // The badge of a battle gear's tier in a chest's contents, and the ascended skills' badge on their unlock bar.
        "icon_gear_tier.png",
        "badge_ascended_1.png",
    };
    for (const MainTab& tab : ItemStoreTabsVariant::MainTabs())
        for (const SubTab& subTab : tab.subtabs)
            names.emplace(subTab.icon);
    names.emplace(ItemStoreTabsVariant::SearchTab().icon);
    for (const MailDataUtil::NotifIcon& icon : MailDataUtil::NOTIF_ICONS)
        names.emplace(icon.image);

    for (const std::string& name : names) {
        const Ref<gfx::Texture> texture = gfx::TextureCache::GetInstance().get(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_TRUE(texture->isValid()) << name;
    }
}

/// The like button is picked by the device's language, whatever language the texts are in, so each language the game
/// knows finds its button among the sample's art.
TEST(NamedPictures, TheLikeButtonOfEachLanguageIsDrawnFromTheSamplesArt) {
    std::set<std::string> languages = {"es-MX", "pt-PT", "zh-Hans", "zh-Hant"};
    for (const std::string_view code : LanguageMapping::GetAllClientCodes())
        languages.emplace(code);
    std::set<std::string> images;
    for (const std::string& language : languages) {
        auto device = platform::DeviceDescription::Sample(platform::DeviceFamily::Linux);
        device.language = language;
        TestClient client({.device = device});
        const std::string image = LikeusPopupVariant::GetFbLikeIconByLang();
        images.insert(image);
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(image)) << language << ": " << image;
    }
    EXPECT_EQ(images.size(), 18u);
}

} // namespace
} // namespace veldrane
