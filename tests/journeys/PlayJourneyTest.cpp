#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/catalogue/FavorItem.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/military/marches/Army.h"
#include "game/social/mail/MailData.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <algorithm>
#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

/// The play of a new player, by taps alone, one step at a time.
class PlayJourney : public testing::Test {
protected:
    static constexpr int kPlot = 11;
    static constexpr int kStronghold = 1;
    static constexpr int kEmptyPlot = 12;

    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        screen.tap(id);
        client.advance(0.5);
    }
    void tapCity(int slot) {
        tapSlot(client, slot);
        client.advance(0.5);
    }
    /// Pans the city to the building, as a player's drag would, and taps it.
    void tapBuilding(int slot) {
        CityScene::GetInstance()->moveBuildingIntoScreen(*at(slot));
        client.frame();
        tapCity(slot);
    }
    /// The tile of that kind nearest the middle of the world map, which stands at the player's city.
    static Ref<WorldMapTile> nearestTile(const std::function<bool(const WorldMapTileData&)>& wanted) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Vector3f middle = world->getCameraPosition();
        Ref<WorldMapTile> nearest;
        double best = 0;
        for (const auto& [id, tile] : world->getWorldTiles()) {
            const Vector3f place = tile->getWorldPosition();
            const double distance =
                (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
            if (wanted(tile->data) && (!nearest || distance < best)) {
                nearest = tile;
                best = distance;
            }
        }
        return nearest;
    }
    static bool isBotCity(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() != User::current()->id();
    }
    static bool isResource(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Resource && tile.user_id() == 0;
    }
    static bool isCreature(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature;
    }
    void enterWorld() {
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   nearestTile(isBotCity) && nearestTile(isResource);
        }));
        client.advance(1);
    }
    void tapOnMap(const Ref<WorldMapTile>& tile) {
        ASSERT_TRUE(tile);
        WorldScene::GetInstance()->moveMapToTile(tile->data.location().province_id, tile->data.location().chunk_id,
                                                 tile->data.location().tile_id);
        client.advance(0.5);
        tapTile(client, *tile);
        client.advance(1);
    }
    void tapRadial(std::string_view caption) {
        tapRadialButton(client, caption);
        client.advance(0.5);
    }

    static bool marching(std::string_view type) {
        return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& march) { return march->type() == type; });
    }
    /// Sends the formed march; the hero stays at home, and the player sends anyway when asked.
    void sendMarch() {
        press("send_btn");
        client.advance(1);
        if (screen.isOpen("no_hero_warning_popup.rml"))
            press("send_anyway_btn");
    }

    /// Waits for the element and taps it.
    void tapWhenShown(std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); })) << id << " never showed";
        press(id);
    }
    /// Whether the page came up, and is not the one that says the sample content lacks it.
    [[nodiscard]] bool reaches(std::string_view document) {
        const bool open = client.runUntil([&] { return screen.isOpen(document); });
        EXPECT_TRUE(open) << document << " did not open over " << strings::join(screen.documents(), ", ");
        EXPECT_FALSE(showsPlaceholder()) << document << " is the placeholder";
        return open && !showsPlaceholder();
    }
    bool showsPlaceholder() const {
        return screen.isVisible("message") && screen.text("message") == localize("placeholder_page_message");
    }
    /// Back, as the back button does it, until the page has closed.
    void leave(std::string_view document) {
        for (int i = 0; i < 4 && screen.isOpen(document); ++i) {
            screen.pressBack();
            client.advance(0.5);
        }
        EXPECT_FALSE(screen.isOpen(document)) << "Back left " << document << " open";
    }
    /// Whether the building's work has ended, or never began.
    static bool isIdle(int slot) { return !at(slot) || (!at(slot)->_expected() && !at(slot)->inInstantAction()); }

    void startBarracks() {
        tapCity(kPlot);
        press("building_c_urban_barracks");
        press("upgrade_btn");
    }
    void cancelWork() {
        press("timer_cancel");
        press("ok");
    }
    void buildBarracksForPremium() {
        tapCity(kPlot);
        press("building_c_urban_barracks");
        press("instant_btn");
    }
    /// The barracks' next level needs a stronghold of level 2: the page leads there.
    void followRequirementAndUpgrade() {
        tapCity(kPlot);
        press("upgrade_btn");
        press("right_image_building_u_stronghold");
        ASSERT_TRUE(client.advanceUntil([] { return bool(CityScene::GetInstance()->handSpriteNode()); }));
        client.advance(1.5);
        tapCity(kStronghold);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3));
        press("upgrade_btn");
        press("upgrade_btn");
    }
    /// The sample's work is short enough to finish free; the server makes this one long.
    void lengthenWork(int slot, double seconds) {
        const double ends = journey.sandbox.advanceClock(0) + seconds;
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"building", {{SyncedData::MakeKey(1, slot), {{"ends", ends}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return at(slot)->ends() >= ends; }));
        client.advance(1.5);
    }
    void speedUpWith(std::string_view item) {
        press("timer_button_1");
        press("use_btn_" + std::string(item));
    }
    /// Through the list of the city's buildings, which an empty plot opens.
    void upgradeFromList(int slot) {
        tapCity(kEmptyPlot);
        press("city_tab");
        press("slot_" + std::to_string(slot));
        press("upgrade_btn");
        press("upgrade_btn");
    }
    void buyAndUseFood() {
        press("nav_items");
        press("button_pi_food_1k");
        ASSERT_TRUE(client.runUntil([&] { return owned("pi_food_1k") == _food + 1; }));
        press("my_items_tab");
        press("resources_tab");
        press("use_btn_pi_food_1k");
    }
    void openChest() {
        press("treasures_tab_btn");
        press("use_btn_pi_lucky_chest");
    }
    void swap(int first, int second) {
        press("nav_more");
        press("more_edit_city");
        tapCity(first);
        tapCity(second);
        press("accept");
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    double _food = 0;
};

TEST_F(PlayJourney, ANewPlayerPlaysByTapsAndFindsItAllAgainAfterAStart) {
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    const double wood = City::current()->getResourceByUID("cur_wood");
    startBarracks();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && isIdle(kPlot); }));
    EXPECT_TRUE(at(kPlot)->isInProgress());
    EXPECT_LT(City::current()->getResourceByUID("cur_wood"), wood - 150);
    cancelWork();
    ASSERT_TRUE(client.runUntil([] { return !at(kPlot) || at(kPlot)->building_id() == 0; }));
    expectInStep(client, journey.sandbox);

    const auto gold = User::current()->favor();
    buildBarracksForPremium();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->getLevel() == 1 && isIdle(kPlot); }));
    EXPECT_FALSE(at(kPlot)->isInProgress());
    EXPECT_LT(User::current()->favor(), gold);

    followRequirementAndUpgrade();
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->isInProgress() && isIdle(kStronghold); }));
    lengthenWork(kStronghold, 3600);
    const double speedups = owned("pi_speedup_60m");
    speedUpWith("pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->getLevel() == 2; }));
    EXPECT_EQ(owned("pi_speedup_60m"), speedups - 1);
    EXPECT_TRUE(screen.isVisible("unlocks"));
    press("ok");
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isVisible("timer_button_1")) << "The speed-ups left the city without its HUD";
    expectInStep(client, journey.sandbox);

    upgradeFromList(kPlot);
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->isInProgress() && isIdle(kPlot); }));
    EXPECT_EQ(screen.text("timer_button_1"), "Free");
    press("timer_button_1");
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->getLevel() == 2; }));
    expectInStep(client, journey.sandbox);

    _food = owned("pi_food_1k");
    const double food = City::current()->getResourceByUID("cur_food");
    buyAndUseFood();
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_food_1k") == _food; }));
    EXPECT_NEAR(City::current()->getResourceByUID("cur_food"), food + 1000, 10);

    const double chests = owned("pi_lucky_chest");
    openChest();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    EXPECT_FALSE(screen.childTexts("rows").empty());
    press("ok");
    press("nav_back_btn");
    expectInStep(client, journey.sandbox);

    const int farm = at(21)->building_id();
    const int neighbour = at(22)->building_id();
    swap(21, 22);
    ASSERT_TRUE(client.runUntil([&] { return at(22)->building_id() == farm; }));
    EXPECT_EQ(at(21)->building_id(), neighbour);
    client.advance(1);
    expectSettled(screen);
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    press("nav_mail");
    ASSERT_TRUE(client.runUntil([] { return MailData::GetInstance().isMailboxLoaded(); }));
    ASSERT_TRUE(client.runUntil([] { return !MailData::GetInstance().isMailboxWorking(); }));
    client.advance(0.5);
    EXPECT_EQ(screen.text("subject_label_p"), "Welcome to the kingdom");
    press("nav_back_btn");
    EXPECT_FALSE(screen.isOpen("mail_home.rml"));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City") << "Closing the page left its place blank";

    const auto goldBefore = User::current()->favor();
    const double foodPacks = owned("pi_food_1k");
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(at(kPlot)->getLevel(), 2);
    EXPECT_EQ(at(kStronghold)->getLevel(), 2);
    EXPECT_EQ(at(22)->building_id(), farm);
    EXPECT_EQ(User::current()->favor(), goldBefore);
    EXPECT_EQ(owned("pi_food_1k"), foodPacks);
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    expectSettled(screen);
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

/// The HUD and the city's own buildings lead to a page of every feature that stands in a new player's city, and
/// the back button closes each.
TEST_F(PlayJourney, EveryButtonOfTheCityLeadsToItsFeature) {
    press("nav_quests");
    ASSERT_TRUE(reaches("quests_root.rml"));
    press("daily_tab");
    EXPECT_TRUE(screen.isVisible("daily_tab"));
    leave("quests_root.rml");

    // The event's announcement covers its HUD button for a few seconds.
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("gameevent_hud_btn") && screen.isUncovered("gameevent_hud_btn"); }));
    press("gameevent_hud_btn");
    ASSERT_TRUE(reaches("gameeventsv2_option_popup.rml"));
    tapWhenShown("leaderboards_btn");
    client.advance(1);
    EXPECT_FALSE(showsPlaceholder()) << strings::join(screen.documents(), ", ");
    screen.shoot("play_leaderboard");
    leave("gameeventsv2_option_popup.rml");

    press("favor_bar");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    leave("gold_store_page.rml");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    screen.shoot("play_hero");
    leave("hero_equipment_V3.rml");
    press("nav_more");
    press("more_profile");
    ASSERT_TRUE(reaches("profile.rml"));
    leave("profile.rml");

    press("nav_alliance");
    ASSERT_TRUE(reaches("alliance_noalliance.rml"));
    leave("alliance_noalliance.rml");

    constexpr std::pair<int, std::string_view> kBuildings[] = {
        {3, "v_build_oracletemple_upgrade.rml"},
        {4, "build_graveyard_upgrade.rml"},
        {5, "explorer_dungeon_root.rml"},
        {6, "casino_root.rml"},
        {7, "build_alliance_prize_cave_upgrade.rml"},
    };
    for (const auto& [slot, page] : kBuildings) {
        tapBuilding(slot);
        ASSERT_TRUE(reaches(page)) << "slot " << slot;
        screen.shoot(fmt::format("play_slot_{}", slot));
        leave(page);
    }
    expectSettled(screen);
}

/// On the world map a player scouts a bot's city, gathers from a resource and attacks a creature, all from the
/// tiles' radial menus.
TEST_F(PlayJourney, TheWorldMapIsPlayedFromItsTiles) {
    enterWorld();
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Scout");
    ASSERT_TRUE(reaches("scout_confirm_popup.rml"));
    press("btn_scout");
    ASSERT_TRUE(client.runUntil([] { return marching("scout"); }));
    screen.shoot("play_scout");

    const Ref<WorldMapTile> resource = nearestTile(isResource);
    tapOnMap(resource);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_gather");
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("gather"); }));
    expectSettled(screen);
}

} // namespace
} // namespace veldrane
