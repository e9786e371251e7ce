#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/Teleportation.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr int kLeaderTeleport = 3404;

void shoot(TestClient& client, const std::string& name) {
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

TileLocation cityPlace() {
    return City::current()->map().value_or(TileLocation{});
}

/// The leader's teleport opens its menu by the leader's city, and confirming moves the city there, with the map's
/// listeners told before the answer and once the city stands at its new place.
TEST(TeleportJourneyTest, TheLeadersTeleportShowsItsMenuAndMovesTheCityNextToTheLeader) {
    Journey leader;
    ASSERT_TRUE(leader.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Wayfarers"}, {"tag", "WAY"}}});
    ASSERT_TRUE(leader.client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));

    Journey follower(leader.sandbox);
    ASSERT_TRUE(follower.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "join_or_apply_alliance_by_tag", .params = {{"tag", "WAY"}}});
    ASSERT_TRUE(follower.client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    const TileLocation before = cityPlace();

    std::vector<std::string> heard;
    TeleportationHelper::GetInstance().addTeleportRequestedListener("journey", [&] { heard.push_back("requested"); });
    TeleportationHelper::GetInstance().addTeleportEndListener("journey", [&] { heard.push_back("done"); });

    // When the kingdom fails to say where the leader's neighbourhood has room, nothing opens and the teleport is kept
    // for the next try.
    const auto held = [] { return FavorItem::Get(std::to_string(kLeaderTeleport))->getCount(); };
    const double teleports = held();
    ASSERT_GE(teleports, 1);
    const auto asked = [&] {
        return std::ranges::count(follower.sandbox.requests(), "alliance/get_closest_empty_tile_from_leader");
    };
    follower.sandbox.fail({.match = "alliance/get_closest_empty_tile_from_leader", .status = 500, .count = 1});
    ItemUse::requestUse(kLeaderTeleport, false);
    ASSERT_TRUE(follower.client.runUntil([&] { return asked() == 1 && follower.client.isQuiet(); }, kPatience));
    EXPECT_FALSE(WorldRadialMenu::current()) << "no placement menu";
    EXPECT_EQ(held(), teleports);
    Popup::CloseAll();
    follower.client.frames(2);

    ItemUse::requestUse(kLeaderTeleport, false);
    ASSERT_TRUE(follower.client.runUntil(
        [] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" &&
                   WorldRadialMenu::current().as<TeleportMenuRenderer>() &&
                   WorldScene::GetInstance()->menuLayer()->findNamedSubNode("confirm_cost");
        },
        kPatience));
    const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
    ASSERT_TRUE(menu->data());
    const TileLocation target = menu->data()->tile;
    EXPECT_EQ(menu->data()->item_id, kLeaderTeleport);
    shoot(follower.client, "teleport_menu");

    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<scenegraph::Node> confirm = world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
    ASSERT_TRUE(confirm);
    // The map has come up at the tile, so the menu stands near the middle of the screen.
    const PointF at = confirm->getScreenPosition(*world->getCamera());
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    EXPECT_GT(at.x, window.w / 4);
    EXPECT_LT(at.x, window.w * 3 / 4);
    EXPECT_GT(at.y, window.h / 4);
    EXPECT_LT(at.y, window.h * 3 / 4);
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    press.changedLocation = ZRGraphics::windowToDevice(confirm->getScreenPosition(*world->getCamera()));
    world->onCursorPress(press);
    ASSERT_TRUE(follower.client.runUntil([&] { return cityPlace() == target; }, kPatience));
    EXPECT_NE(cityPlace(), before);
    EXPECT_EQ(heard, (std::vector<std::string>{"requested", "done"}));

    // The map draws the city at its new place, and its old place empty, without a pan to fetch them again.
    const auto shown = [&](const TileLocation& at) {
        const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
        return tile ? std::optional(tile->data) : std::nullopt;
    };
    const auto isOwnCity = [&](const TileLocation& at) {
        const std::optional<WorldMapTileData> tile = shown(at);
        return tile && WorldMapTileData::GetTileType(*tile) == WorldMapTileData::Type::City &&
               tile->user_id() == User::current()->id();
    };
    ASSERT_TRUE(follower.client.runUntil([&] { return isOwnCity(target); }, kPatience));
    EXPECT_FALSE(isOwnCity(before));
    shoot(follower.client, "teleport_moved");
}

/// Opens the realm overview from the world map, taps the province there and enters it from its bar: the world map
/// comes up at the province's wonder. False when any of it does not come.
bool enterFromTheRealm(Journey& journey, int provinceId) {
    journey.screen.tap("nav_scene");
    if (!journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience))
        return false;
    journey.screen.tap("realm_btn");
    const auto overview = [] {
        const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Province" && scene &&
                       !scene->provinceEntries().empty()
                   ? scene
                   : Ref<ProvinceScene>();
    };
    if (!journey.client.runUntil([&] { return bool(overview()); }, kPatience))
        return false;
    const Ref<ProvinceScene> scene = overview();
    scene->scrollToProvince(provinceId, false);
    journey.client.advance(0.5);
    const ProvinceScene::Entry* entry = scene->getProvinceNodeInfo(provinceId);
    if (!entry || !entry->node)
        return false;
    input::Cursor tap;
    tap.phase = input::CursorPhase::Up;
    tap.changedLocation = ZRGraphics::windowToDevice(entry->node->getScreenPosition(*scene->getCamera()));
    tap.locations = {tap.changedLocation};
    scene->onCursorPress(tap);
    scene->onCursorUp(tap);
    if (!journey.client.runUntil(
            [&] {
                return scene->enterBar() && scene->enterBar()->IsShown() && journey.screen.isVisible("enter_btn") &&
                       !journey.screen.hasClass("enter_btn", "disabled");
            },
            kPatience))
        return false;
    journey.screen.tap("enter_btn");
    const Ref<Province> province = Province::Get(provinceId);
    return province &&
           journey.client.runUntil(
               [&] {
                   const Ref<WorldScene> world = WorldScene::GetInstance();
                   return SceneManager::GetInstance().getActiveSceneName() == "Field" && world &&
                          world->getWorldTileById(provinceId, province->wonder_chunk_id(), province->wonder_tile_id());
               },
               kPatience);
}

/// The empty tile of the province nearest to its wonder, of those that the map shows and that would take a city.
Ref<WorldMapTile> freeTileOf(Journey& journey, int provinceId) {
    const Ref<Province> province = Province::Get(provinceId);
    const WorldUtils::ProvinceCoords wonder =
        WorldUtils::getProvinceCoordsFromIDs(province->wonder_chunk_id(), province->wonder_tile_id());
    Ref<WorldMapTile> found;
    int nearest = 0;
    (void)journey.client.runUntil(
        [&] {
            for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
                const TileLocation at = tile->data.location();
                if (at.province_id != provinceId ||
                    WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None || !takesBuildings(*tile))
                    continue;
                const WorldUtils::ProvinceCoords here = WorldUtils::getProvinceCoordsFromIDs(at.chunk_id, at.tile_id);
                const int distance = std::max(std::abs(here.x - wonder.x), std::abs(here.y - wonder.y));
                if (!found || distance < nearest) {
                    found = tile;
                    nearest = distance;
                }
            }
            return found != nullptr;
        },
        kPatience);
    return found;
}

/// Taps the tile, its Teleport and the placement menu's confirm. False when the menu does not open.
bool confirmTeleportTo(Journey& journey, const WorldMapTile& tile) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const TileLocation at = tile.data.location();
    world->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    journey.client.advance(0.5);
    tapTile(journey.client, tile);
    if (!journey.client.runUntil([&] { return journey.screen.isVisible("teleport_btn"); }, kPatience))
        return false;
    journey.screen.tap("teleport_btn");
    if (!journey.client.runUntil(
            [&] {
                return WorldRadialMenu::current().as<TeleportMenuRenderer>() &&
                       world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
            },
            kPatience))
        return false;
    const Ref<scenegraph::Node> confirm = world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    press.changedLocation = ZRGraphics::windowToDevice(confirm->getScreenPosition(*world->getCamera()));
    world->onCursorPress(press);
    return true;
}

/// The realm's arena stands open to a visit at any hour, but lets cities in only while its contention runs: before,
/// the kingdom refuses the teleport; during it, the arena asks for a side first, and its notice leads to the gold
/// store. The city stays where it was.
TEST(TeleportJourneyTest, TheArenaTakesNoCityOutsideItsContentionAndAsksForASideDuringIt) {
    constexpr int kArena = 8;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::Get(kArena) && Province::Get(kArena)->isBattleArena(); },
                                        kPatience));
    const Ref<Province> arena = Province::Get(kArena);
    // The kingdom's day starts out of the contention; where it does not, the day moves on past its end.
    if (arena->hasContentionStarted()) {
        journey.sandbox.advanceClockPast(arena->number("sovereign_contention_end"_k));
        ASSERT_TRUE(journey.client.runUntil([&] { return !Province::Get(kArena)->hasContentionStarted(); }, kPatience));
    }
    const TileLocation home = cityPlace();

    ASSERT_TRUE(enterFromTheRealm(journey, kArena)) << "the arena's map from its bar in the realm overview";
    const Ref<WorldMapTile> tile = freeTileOf(journey, kArena);
    ASSERT_TRUE(tile) << "the arena's map has open land";
    // The arena is no ordinary wonder's realm: its land wears the outer ground of the great wonders.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile->terrainNode && tile->terrainNode->getSprite() &&
               tile->terrainNode->getSprite()->getTextureName().starts_with("world_tile_outer_");
    })) << (tile->terrainNode && tile->terrainNode->getSprite() ? tile->terrainNode->getSprite()->getTextureName()
                                                                : std::string("no terrain"));
    shoot(journey.client, "arena_map");
    ASSERT_TRUE(confirmTeleportTo(journey, *tile));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("description"), "Your city cannot move there.");
    shoot(journey.client, "arena_closed");
    journey.screen.tap("ok");
    EXPECT_EQ(cityPlace(), home);

    // At midnight the contention starts: the same tile asks for a side, and the notice's button opens the gold store.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return Province::Get(kArena)->number("sovereign_contention_start"_k) > serverTime(); }, kPatience));
    journey.sandbox.advanceClockPast(Province::Get(kArena)->number("sovereign_contention_start"_k));
    ASSERT_TRUE(journey.client.runUntil([&] { return Province::Get(kArena)->hasContentionStarted(); }, kPatience));
    ASSERT_TRUE(confirmTeleportTo(journey, *tile));
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.isOpen("msg_popup.rml") && journey.screen.isVisible("button_0"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "No side chosen");
    EXPECT_EQ(journey.screen.text("description"), "Choose a side in the arena's event before you enter it.");
    shoot(journey.client, "arena_no_side");
    journey.screen.tap("button_0");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(cityPlace(), home);
}

/// A young empire's city goes into the realm's ancient kingdom, whose map it enters from the realm overview, with the
/// teleport that its player holds; there the oath of the old crown makes that kingdom its home, and says so.
TEST(TeleportJourneyTest, AnOathBindsTheCityToTheAncientKingdomThatItMovedInto) {
    constexpr int kAncient = 5;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(
        [] { return Province::Get(kAncient) && Province::Get(kAncient)->isAncient() && Empire::current(); },
        kPatience));
    const int home = Empire::current()->home_province_id();
    ASSERT_NE(home, kAncient);

    ASSERT_TRUE(enterFromTheRealm(journey, kAncient)) << "the ancient kingdom's map from its bar";
    const Ref<WorldMapTile> tile = freeTileOf(journey, kAncient);
    ASSERT_TRUE(tile) << "the ancient kingdom's map has open land";
    const TileLocation target = tile->data.location();
    ASSERT_TRUE(confirmTeleportTo(journey, *tile));
    ASSERT_TRUE(journey.client.runUntil([&] { return cityPlace() == target; }, kPatience));
    EXPECT_EQ(Empire::current()->home_province_id(), home) << "a teleport moves the city, not its home";
    shoot(journey.client, "ancient_kingdom_city");

    // The oath is used from the player's items: a warning first, then the kingdom's word.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4125", {{"item_id", 4125}, {"item_count", 1}}}}}});
    const auto oaths = [] { return FavorItem::GetByUID("pi_ancient_kingdom_bind")->getCount(); };
    ASSERT_TRUE(journey.client.runUntil([&] { return oaths() == 1; }, kPatience));
    for (const char* id : {"nav_items", "my_items_tab", "combat_tab"}) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    const std::string use = "use_btn_pi_ancient_kingdom_bind";
    // The list makes cells only for the rows in view: the player scrolls to the oath.
    for (int drag = 0; drag < 20 && !journey.screen.find(use); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    journey.screen.tap(use);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }, kPatience)) << "the warning";
    journey.screen.tap("ok");
    std::string told;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            for (const Toast& toast : Toasts::getToasts())
                if (const std::string text = toast.content.toMarkup().str();
                    text.find("is your home now") != std::string::npos)
                    told = text;
            return told.find("Ironreach is your home now") != std::string::npos;
        },
        kPatience))
        << "the toast names the new home, not the old one: " << told;
    EXPECT_TRUE(journey.client.runUntil([] { return Empire::current()->home_province_id() == kAncient; }, kPatience));
    EXPECT_EQ(oaths(), 0);
    shoot(journey.client, "ancient_kingdom_bound");
}

} // namespace
} // namespace veldrane
