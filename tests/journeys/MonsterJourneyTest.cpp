#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kDenSlot = 35;
constexpr int kBestiarySlot = 32;
constexpr int kDrake = 1;
constexpr int kWyvern = 2;

Ref<CityMonsterToggle> wolf() {
    return City::current() ? CityMonsterToggle::Get(City::current()->id(), 1) : nullptr;
}

Ref<SyncedBeastUnit> owned(int beastId) {
    return SyncedBeastUnit::GetByBeastId(beastId);
}

/// The bot's city nearest the middle of the world map, which stands at the player's city.
Ref<WorldMapTile> nearestBotCity() {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return nullptr;
    const Vector3f middle = world->getCameraPosition();
    Ref<WorldMapTile> nearest;
    double best = 0;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        if (WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::City ||
            tile->data.user_id() == User::current()->id())
            continue;
        const Vector3f place = tile->getWorldPosition();
        const double distance =
            (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
        if (!nearest || distance < best) {
            nearest = tile;
            best = distance;
        }
    }
    return nearest;
}

/// From the city, the world map's nearest bot city and its Attack, up to a formation whose rows are built.
void openAttackFormation(TestClient& client, Screen& screen) {
    if (SceneManager::GetInstance().getActiveSceneName() != WorldScene::GetName())
        screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName() && nearestBotCity(); },
        kPatience));
    client.advance(1);
    const Ref<WorldMapTile> target = nearestBotCity();
    const TileLocation place = target->data.location();
    WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    client.advance(0.5);
    tapTile(client, *target);
    client.advance(1);
    tapRadialButton(client, "Attack");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(FormationScene::kDocument) && screen.find("unit_row_1"); },
                                kPatience))
        << strings::join(screen.documents(), ", ");
}

/// The back key leaves the formation for the world map, and sends nobody.
void leaveFormation(TestClient& client, Screen& screen) {
    for (int tries = 0; tries < 4 && screen.isOpen(FormationScene::kDocument); ++tries) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }, kPatience));
    EXPECT_TRUE(std::ranges::none_of(SyncedBeastUnit::GetAll(), [](const auto& beast) { return !beast->isInCity(); }));
}

/// The rows of the formation's beasts, in the order in which they stand.
std::vector<std::string> beastRows(const Screen& screen) {
    std::vector<std::string> rows;
    for (const char* id : {"unit_row_9", "unit_row_10"}) {
        const Ref<rml::Element> row = screen.find(id);
        if (!row || !row->GetParentNode())
            continue;
        const Ref<rml::Element> panel = row->GetParentNode();
        for (std::size_t index = 0; index < panel->GetNumChildren(); ++index)
            if (const std::string& child = panel->GetChild(index)->GetId();
                child == "unit_row_9" || child == "unit_row_10")
                rows.push_back(child);
        break;
    }
    return rows;
}

/// A new city is given a bestiary with its first monster, whose page lists it, marks it a favourite at a tap on its
/// button and opens its benefits at a tap on its row, from which its experience store feeds it treats up to its last
/// level.
TEST(MonsterJourney, TheBestiaryListsItsWolfWhoseTreatsRaiseItToItsLastLevel) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return bool(wolf()); }, kPatience))
        << "the bestiary is granted, with its wolf "
        << json::encode(journey.sandbox.savedPlayer(User::current()->id())["records"]["building"]["1.32"]);

    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("monsters/monster/name"), "Grey Wolf");
    client.frames(3);
    screen.shoot("bestiary_page");
    // The bear, which the city lacks, follows as an egg; a tap on it tells how eggs hatch.
    ASSERT_EQ(screen.childTexts("monsters").size(), 2U);
    EXPECT_EQ(screen.childTexts("monsters").back(), "Cave BearEgg Favourite");
    const Ref<rml::Element> egg = screen.find("monsters")->Children().back()->GetChildByIdPath({"monster"});
    screen.tap(egg);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), "Use this monster's item to hatch its egg.");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }, kPatience));
    ASSERT_FALSE(wolf()->isFavorite());
    screen.tap("favorite_tab");
    EXPECT_TRUE(screen.hasClass("favorite_tab", "selected"));
    client.advance(0.5);
    EXPECT_FALSE(screen.isVisible("monsters/monster/name")) << "no favourite yet";
    screen.tap("monster_tab");
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name"));
    screen.tap("monsters/favorite");
    ASSERT_TRUE(client.runUntil([] { return wolf()->isFavorite(); }, kPatience)) << "the sandbox marks it a favourite";
    EXPECT_TRUE(client.runUntil([&] { return screen.hasClass("monsters/favorite", "primary"); }, kPatience));
    // The favourites' tab lists the wolf now.
    screen.tap("favorite_tab");
    EXPECT_TRUE(showsSoon(client, screen, "monsters/monster/name"));
    screen.tap("monster_tab");
    EXPECT_TRUE(screen.hasClass("monster_tab", "selected"));
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name"));

    screen.tap("monsters/monster");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("monster_toggle_benefits_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    client.frames(3);
    screen.shoot("bestiary_wolf_benefits");
    EXPECT_EQ(screen.text("button_text"), "Add experience");
    // Its bar shows how far it is from its next level. A word tells how monsters grow, and what its last level gives
    // shows in a popup of its own over this one.
    EXPECT_TRUE(screen.isVisible("monster_xp"));
    EXPECT_EQ(screen.text("xp_text"), "0/100");
    EXPECT_EQ(screen.text("boost_value"), "+1%");
    screen.tap("more_intel_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("title"), "Raising monsters");
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }, kPatience));
    const auto benefitPopups = [&] {
        return std::ranges::count_if(screen.documents(), [](const std::string& name) {
            return name.ends_with("monster_toggle_benefits_popup.rml");
        });
    };
    screen.tap("max_benefits_btn");
    ASSERT_TRUE(client.runUntil([&] { return benefitPopups() == 2; }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Grey Wolf");
    EXPECT_EQ(screen.text("boost_value"), "+3%");
    EXPECT_FALSE(screen.isVisible("monster_info")) << "the last level's popup is about no one monster";
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return benefitPopups() == 1; }, kPatience));

    // Its experience store feeds it a treat.
    screen.tap("button_close");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_EQ(wolf()->total_xp(), 0);
    screen.tap("use");
    ASSERT_TRUE(client.runUntil([] { return wolf()->total_xp() == 50; }, kPatience)) << "the treat adds experience";

    // More treats raise it through its levels. The second level asks for nothing and opens by itself once its
    // experience is there; the third asks for the seal that the player holds; past the last the store says so.
    const auto level = [] { return wolf()->current_level(); };
    const auto xp = [] { return wolf()->total_xp(); };
    // One treat, used while one is held, else bought and used, each worth 50.
    const auto feed = [&] {
        const double before = xp();
        screen.tap(screen.isVisible("use_btn_mi_monster_xp_50") ? "use_btn_mi_monster_xp_50"
                                                                : "button_mi_monster_xp_50");
        return client.runUntil([&] { return xp() == before + 50; }, kPatience);
    };
    ASSERT_TRUE(feed());
    ASSERT_EQ(xp(), 100);
    ASSERT_EQ(level(), 1);
    // The second level asks for nothing: the next treat opens it instead of being eaten.
    screen.tap("use_btn_mi_monster_xp_50");
    ASSERT_TRUE(client.runUntil([&] { return level() == 2; }, kPatience)) << "the level is forced up";
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml")) << "a level that asks for nothing opens without a popup";
    EXPECT_EQ(xp(), 100) << "no treat went into a full bar";
    EXPECT_EQ(FavorItem::GetByUID("mi_monster_xp_50")->getCount(), 1);

    // The last treat held, then three bought, fill the bar to the third level.
    for (int treat = 0; treat < 4; ++treat)
        ASSERT_TRUE(feed()) << "treat " << treat;
    ASSERT_EQ(xp(), 300);
    EXPECT_EQ(FavorItem::GetByUID("mi_monster_xp_50")->getCount(), 0);

    // The third level waits for a seal. Without one, its popup leads to the gold store instead.
    const std::int64_t user = User::current()->id();
    const Value sealRecord = journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["4132"];
    ASSERT_TRUE(sealRecord.isPresent());
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"4132", {{"item_id", 4132}, {"item_count", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("mi_monster_seal")->getCount() == 0; }, kPatience));
    screen.tap("button_mi_monster_xp_50");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("gold_btn"); }, kPatience));
    EXPECT_EQ(screen.text("gold_btn"), localize("store_btn"));
    EXPECT_FALSE(screen.isVisible("accept")) << "no seal to spend";
    client.frames(3);
    screen.shoot("bestiary_wolf_no_seal");
    screen.tap("gold_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_NE(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    EXPECT_EQ(level(), 2);

    // With the seal held again, the popup spends it.
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"4132", sealRecord}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("mi_monster_seal")->getCount() == 1; }, kPatience));
    Popup::CloseAll();
    client.advance(0.5);
    if (!screen.isVisible("button_mi_monster_xp_50")) {
        closeAllNavDocuments();
        BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
        ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
        screen.tap("monsters/monster");
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("monster_toggle_benefits_popup.rml"); }, kPatience));
        screen.tap("button_close");
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    }
    screen.tap("button_mi_monster_xp_50");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Open the next level");
    EXPECT_EQ(screen.text("description"), "The next level needs 1 x Monster Seal.");
    client.frames(3);
    screen.shoot("bestiary_wolf_seal");
    EXPECT_EQ(level(), 2) << "nothing is sent before the seal is used";
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([&] { return level() == 3; }, kPatience)) << "the seal opens the level";
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    EXPECT_EQ(FavorItem::GetByUID("mi_monster_seal")->getCount(), 0);

    // Past the last level a treat is refused with a word on why, and nothing is bought.
    const double gold = Currency::GetByUID("cur_favor")->getCount();
    screen.tap("button_mi_monster_xp_50");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), "This monster is at its highest level.");
    client.advance(1);
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold);
    EXPECT_EQ(xp(), 300);

    // Where the server turns the newer benefits popup on, the wolf's row opens that one, full grown.
    Popup::CloseAll();
    closeAllNavDocuments();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"MonsterUnlockV2Feature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("MonsterUnlockV2Feature"); }, kPatience));
    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
    screen.tap("monsters/monster");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_toggle_benefits_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Grey Wolf");
    EXPECT_EQ(screen.text("button_text"), "Highest level");
    EXPECT_EQ(screen.text("xp_text"), "300/300");
}

/// A bear of the first rank grows to its second level only: with the experience for the third, a treat is refused with
/// a word that it needs a higher rank, and nothing is bought.
TEST(MonsterJourney, ABearAtItsRanksLastLevelIsToldItNeedsAHigherRank) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return bool(wolf()); }, kPatience));
    const auto bear = [] { return CityMonsterToggle::Get(City::current()->id(), 2); };
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"CityMonsterToggle",
          {{std::to_string(City::current()->id()) + ".2",
            {{"current_level", 2}, {"total_xp", 300}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return bear() && bear()->current_level() == 2; }, kPatience));
    EXPECT_TRUE(bear()->isLevelLockedByTier());

    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
    const auto bearRow = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> list = screen.find("monsters");
        for (std::size_t index = 0; list && index < list->GetNumChildren(); ++index) {
            const Ref<rml::Element> name = list->GetChild(index)->GetElementById("name");
            if (name && name->GetInnerText() == "Cave Bear")
                return list->GetChild(index)->GetElementById("monster");
        }
        return nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(bearRow()); }, kPatience)) << screen.text("monsters");
    screen.tap(bearRow());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("monster_toggle_benefits_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    screen.tap("button_close");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    const double gold = Currency::GetByUID("cur_favor")->getCount();
    const double treats = FavorItem::GetByUID("mi_monster_xp_50")->getCount();
    const std::string treat = treats > 0 ? "use_btn_mi_monster_xp_50" : "button_mi_monster_xp_50";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(treat); }, kPatience));
    screen.tap(treat);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), "This monster needs a higher rank before it can grow.");
    client.frames(3);
    screen.shoot("bestiary_bear_needs_rank");
    client.advance(1);
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), gold);
    EXPECT_EQ(FavorItem::GetByUID("mi_monster_xp_50")->getCount(), treats) << "no treat eaten";
    EXPECT_EQ(bear()->current_level(), 2);
    EXPECT_EQ(bear()->total_xp(), 300);
}

/// A bear held at the first rank stops at that rank's last level. The crate of its second rank, used from the
/// treasures, says that it raises the bear and does so; the bear's row in the bestiary, tapped from the city, then
/// feeds it on to its last level, which the first rank kept from it.
TEST(MonsterJourney, ASecondRankCrateRaisesTheBearWhichThenGrowsOnToItsLastLevel) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        screen.tap(id);
        client.advance(0.5);
    };
    ASSERT_TRUE(client.runUntil([] { return bool(wolf()); }, kPatience));
    const auto bear = [] { return CityMonsterToggle::Get(City::current()->id(), 2); };
    const auto crates = [] { return FavorItem::GetByUID("pi_bestiary_crate_bear_rank_2")->getCount(); };
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(
        user,
        {{"CityMonsterToggle",
          {{std::to_string(City::current()->id()) + ".2",
            {{"current_level", 2}, {"total_xp", 300}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}}}}},
         {"EmpireInventory", {{"414", {{"item_id", 414}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return bear() && bear()->current_level() == 2 && crates() == 1; }, kPatience));
    ASSERT_TRUE(bear()->isLevelLockedByTier()) << "the first rank holds the bear at its second level";

    press("nav_items");
    press("my_items_tab");
    press("treasures_tab_btn");
    const std::string use = "use_btn_pi_bestiary_crate_bear_rank_2";
    // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !screen.find(use); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    press(use);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("bestiary_crate_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Cave Bear Crate of the Second Rank");
    EXPECT_EQ(screen.text("description"), "The egg in this crate raises your Cave Bear to rank 2.");
    EXPECT_EQ(screen.text("ok"), "Raise");
    client.frames(3);
    screen.shoot("bestiary_crate_raises_rank");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return bear()->rank_tier() == 2 && crates() == 0; }, kPatience))
        << "the kingdom raises the bear";
    EXPECT_EQ(bear()->current_level(), 2) << "its level stays";
    EXPECT_EQ(bear()->total_xp(), 300);
    EXPECT_EQ(bear()->getMonsterRank()->uid(), "monster_toggle_bear_rank_2");
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("bestiary_crate_popup.rml"); }, kPatience));
    EXPECT_TRUE(std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.content.toMarkup().str().find("Your Cave Bear is of rank 2 now.") != std::string::npos;
    })) << "a toast tells the new rank";
    EXPECT_FALSE(bear()->isLevelLockedByTier());

    // The second rank's reward: its crate, in the rank's colours, opens at a tap and shows the rank received, and what
    // the bear gives at its level.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("bestiary_crate_chest.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "A crate for your Cave Bear");
    EXPECT_TRUE(screen.hasClass("chest", "chest_gold"));
    EXPECT_TRUE(screen.hasClass("particles", "sparks_gold"));
    client.frames(3);
    screen.shoot("bestiary_rank_chest");
    screen.tap("chest");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("bestiary_crate_rewards_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("bestiary_crate_chest.rml"));
    EXPECT_EQ(screen.text("title"), "Crate opened");
    EXPECT_EQ(screen.childTexts("rank_rows"), (std::vector<std::string>{"Cave BearRank 2x1"}));
    EXPECT_EQ(screen.text("tier_text"), "2 Cave Bear");
    EXPECT_EQ(screen.text("boost_value"), "+2%") << "the bear's second level";
    client.frames(3);
    screen.shoot("bestiary_rank_rewards");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("bestiary_crate_rewards_popup.rml"); }, kPatience));
    closeAllNavDocuments();

    // The bestiary, tapped in the city, lists the bear; its row's benefits lead to its treats, and the next one opens
    // the third level, which asks for no item.
    CityScene::GetInstance()->clickTarget(kBestiarySlot);
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
    ASSERT_EQ(screen.childTexts("monsters").size(), 2U);
    EXPECT_EQ(screen.childTexts("monsters").back(), "Cave BearLevel 2 Favourite");
    screen.tap(screen.find("monsters")->Children().back()->GetChildByIdPath({"monster"}));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("monster_toggle_benefits_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Cave Bear");
    screen.tap("button_close");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    const std::string treat = FavorItem::GetByUID("mi_monster_xp_50")->getCount() > 0 ? "use_btn_mi_monster_xp_50"
                                                                                      : "button_mi_monster_xp_50";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(treat); }, kPatience));
    screen.tap(treat);
    ASSERT_TRUE(client.runUntil([&] { return bear()->current_level() == 3; }, kPatience))
        << "the second rank lets the level open";
    EXPECT_FALSE(screen.isOpen("msg_popup.rml")) << "no word of a rank needed";
    EXPECT_EQ(bear()->total_xp(), 300);
}

/// A new city's den opens from its tap on the drake, which the player unlocks and raises a level; the wyvern, unlocked
/// beside it, is made the active beast in its place, and the drake's skills open from its page.
TEST(MonsterJourney, TheDenUnlocksAndRaisesItsBeastsAndMakesOneActive) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    // The den stands in the new city; a tap opens its page on the drake, which the sample names its default.
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kDenSlot)); }, kPatience));
    EXPECT_EQ(City::current()->getBuildingAtSlot(kDenSlot)->uid(), "building_u_dragon_den");
    CityScene::GetInstance()->clickTarget(kDenSlot);
    ASSERT_TRUE(showsSoon(client, screen, "beast_name")) << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(screen.isOpen("v_beast_main.rml"));
    EXPECT_EQ(screen.text("beast_name"), "Drake");
    EXPECT_EQ(screen.text("beast_state"), "Not yet unlocked");
    EXPECT_EQ(screen.text("beast_cost"), "Unlocking costs 500 Food, 200 Ore.");
    EXPECT_FALSE(screen.isVisible("skills_btn"));
    client.frames(3);
    screen.shoot("beast_den_locked");

    const double food = Currency::GetByUID("cur_food")->getCount();
    screen.tap("unlock_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(owned(kDrake)); }, kPatience)) << "the sandbox unlocks the drake";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("beast_state") == "Level 1, active"; }, kPatience))
        << screen.text("beast_state");
    EXPECT_LT(Currency::GetByUID("cur_food")->getCount(), food - 400) << "the city pays, while its farms go on";
    EXPECT_EQ(screen.text("beast_health"), "Health: 100 / 100");
    EXPECT_EQ(screen.text("beast_cost"), "The next level costs 800 Food, 400 Ore.");

    screen.tap("level_up_btn");
    ASSERT_TRUE(client.runUntil([] { return owned(kDrake)->getLevel() == 2; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("beast_health") == "Health: 120 / 120"; }, kPatience));
    EXPECT_EQ(screen.text("beast_power"), "Power: 60 (next level 90), rating 14 (next level 20)");
    EXPECT_EQ(screen.text("beast_points"), "Skill points to spend: 3");
    client.frames(3);
    screen.shoot("beast_den_drake");

    // The wyvern's row shows it; unlocked, it waits beside the active drake until it is made the active one.
    screen.tap("beast_wyvern");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("beast_name") == "Wyvern"; }, kPatience));
    screen.tap("unlock_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(owned(kWyvern)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("activate_btn"); }, kPatience));
    EXPECT_EQ(screen.text("beast_state"), "Level 1");
    EXPECT_FALSE(screen.isVisible("skills_btn")) << "the wyvern has no skill tree";
    screen.tap("activate_btn");
    ASSERT_TRUE(client.runUntil([] { return owned(kWyvern)->isActive() && !owned(kDrake)->isActive(); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("beast_state") == "Level 1, active"; }, kPatience));
    EXPECT_EQ(screen.text("beast_active_count"), "Active beasts: 1 of 1");

    // Before the kingdom lets several beasts march, a formation offers the active wyvern alone.
    for (int tries = 0; tries < 4 && screen.isOpen("v_beast_main.rml"); ++tries) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("v_beast_main.rml")) << strings::join(screen.documents(), ", ");
    ASSERT_NO_FATAL_FAILURE(openAttackFormation(client, screen));
    EXPECT_EQ(beastRows(screen), (std::vector<std::string>{"unit_row_10"}));
    ASSERT_NO_FATAL_FAILURE(leaveFormation(client, screen));

    // Where the kingdom lets several beasts stand in the city's defence and march beside it, and the player holds the
    // bonus that opens it, both beasts of the den may go: the formation lists the drake before the wyvern, as troop
    // kinds that differ in nothing else go by their ids, though the drake rests.
    const auto user = static_cast<std::int64_t>(User::current()->id());
    const Value since(serverTime() - 1);
    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort", {{"Global", {{"MultiBeastMarchFeature", since}, {"MultiBeastMarchV2Feature", since}}}}},
         {"empirebonus", {{std::to_string(user), {{"unlock_multi_beast_defense", 1}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return SyncedBeastUnit::IsMultiBeastOffenseEnabledByLocation(owned(kDrake)->getLocation()); }, kPatience));
    ASSERT_NO_FATAL_FAILURE(openAttackFormation(client, screen));
    EXPECT_EQ(beastRows(screen), (std::vector<std::string>{"unit_row_9", "unit_row_10"}));
    EXPECT_FALSE(owned(kDrake)->isActive());
    client.frames(3);
    screen.shoot("beast_den_both_march");
    ASSERT_NO_FATAL_FAILURE(leaveFormation(client, screen));

    // The den now opens on the choice of its beasts: both are ready to march, the wyvern alone active; the resting
    // drake is made active beside it, not in its place.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    CityScene::GetInstance()->clickTarget(kDenSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_beast_selection.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("v_beast_main.rml"));
    ASSERT_TRUE(showsSoon(client, screen, "beast_drake_activate"));
    EXPECT_EQ(screen.text("beast_drake_state"), "Level 2");
    EXPECT_EQ(screen.text("beast_wyvern_state"), "Level 1, active");
    EXPECT_EQ(screen.text("beast_drake_march"), "In the den, ready to march.");
    EXPECT_EQ(screen.text("beast_wyvern_march"), "In the den, ready to march.");
    EXPECT_FALSE(screen.isVisible("beast_wyvern_activate"));
    EXPECT_EQ(screen.text("beast_active_count"), "Active beasts: 1 of 2");
    screen.tap("beast_drake_activate");
    ASSERT_TRUE(client.runUntil([] { return owned(kDrake)->isActive(); }, kPatience));
    EXPECT_TRUE(owned(kWyvern)->isActive()) << "the wyvern stays active";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("beast_drake_state") == "Level 2, active"; }, kPatience));
    EXPECT_FALSE(screen.isVisible("beast_drake_activate"));
    EXPECT_EQ(screen.text("beast_active_count"), "Active beasts: 2 of 2");
    client.frames(3);
    screen.shoot("beast_den_selection");

    // Once the kingdom takes the gates back the den opens on its beasts again; both stay active as they were made,
    // and the den shows the first of them.
    for (int tries = 0; tries < 4 && screen.isOpen("v_beast_selection.rml"); ++tries) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("v_beast_selection.rml")) << strings::join(screen.documents(), ", ");
    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort", {{"Global", {{"MultiBeastMarchFeature", false}, {"MultiBeastMarchV2Feature", false}}}}},
         {"empirebonus", {{std::to_string(user), {{"unlock_multi_beast_defense", 0}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return !SyncedBeastUnit::IsMultiBeastOffenseEnabledByLocation(owned(kDrake)->getLocation()); },
        kPatience));
    CityScene::GetInstance()->clickTarget(kDenSlot);
    ASSERT_TRUE(showsSoon(client, screen, "beast_name")) << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("beast_active_count"), "Active beasts: 2 of 1");

    // The drake's skills open from its page.
    screen.tap("beast_drake");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("skills_btn"); }, kPatience));
    screen.tap("skills_btn");
    EXPECT_TRUE(client.runUntil(
        [] {
            const auto& live = NodeProgressionSceneController::Instances();
            const auto found = live.find("beast_drakebeast_skill_category_drake");
            return found != live.end() && found->second->getState() == NodeProgressionSceneController::STATE::OPENED;
        },
        kPatience))
        << "the drake's skill tree opens";
}

} // namespace
} // namespace veldrane
