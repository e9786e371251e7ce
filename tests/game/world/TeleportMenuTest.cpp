/*
 * Opens the teleport confirmation menu on the live world map and follows a press on its buttons to
 * the request, the listeners and the popups or toasts. The fixture enters the map as a player
 * would, from the city scene, and answers the first chunk request with no tiles. A test then syncs
 * the items or favor it needs, opens the menu and presses a node by name. The scripted server
 * shows what was sent and decides how it ends, while heard keeps the order of the listener calls.
 * Records must be synced before the menu opens, since its item, price and label are read from the
 * menu as opened.
 */
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/Teleportation.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr int kAdvancedTeleport = 3401;
constexpr TileLocation kDestination{1, 2, 40};

class TeleportMenuTest : public testing::Test {
protected:
    // Order matters: the player's records and the app delegate come before the scenes, and the
    // scene button is tapped once the default scene has had 1.1 seconds. The chunk request is
    // answered with an empty list, so that no tile of the map lies under the chosen destination.
    TeleportMenuTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        screen.tap("nav_scene");
        client.advance(2);
        world = WorldScene::GetInstance();
        client.server().next("map/get_overlay_info").answer({{"chunks", Value::list()}});
        client.advance(1);
        TeleportationHelper& teleports = TeleportationHelper::GetInstance();
        teleports.addTeleportRequestedListener("test", [this] { heard.push_back("requested"); });
        teleports.addTeleportRequestFailedListener("test", [this] { heard.push_back("failed"); });
        teleports.addTeleportEndListener("test", [this] { heard.push_back("done"); });
    }

    static void hold(int itemId, int count) {
        syncRecord("EmpireInventory", std::to_string(itemId), {{"item_id", itemId}, {"item_count", count}});
    }

    // Runs half a second after opening so that the menu's nodes can be looked up. Callers check
    // the result, as it comes from whatever menu is current at that moment.
    Ref<TeleportMenuRenderer> open() {
        TeleportMenuRenderer::OpenAt(kDestination);
        client.advance(0.5);
        return WorldRadialMenu::current().as<TeleportMenuRenderer>();
    }

    Ref<scenegraph::Node> node(std::string_view name) const { return world->menuLayer()->findNamedSubNode(name); }

    /// Presses where the node shows, as the world map hands presses to the open menu, and lets the menu close.
    void pressOn(std::string_view name) {
        // The named node must exist, since its position is read without a check. That position is
        // in window points, while a cursor carries device ones, hence the conversion before the
        // press is handed over.
        input::Cursor press;
        press.phase = input::CursorPhase::Up;
        press.changedLocation = ZRGraphics::windowToDevice(node(name)->getScreenPosition(*world->getCamera()));
        world->onCursorPress(press);
        client.advance(0.5);
    }

    // The client is declared first because the screen is built from it. Members are destroyed in
    // reverse order, so the scene reference and the screen go before the client they depend on.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<WorldScene> world;
    std::vector<std::string> heard;
};

TEST_F(TeleportMenuTest, AHeldTeleportIsSentAndListenersHearBeforeTheAnswerAndOfTheFailure) {
    hold(kAdvancedTeleport, 1);
    const Ref<TeleportMenuRenderer> menu = open();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->data());
    EXPECT_EQ(menu->data()->item_id, kAdvancedTeleport);
    EXPECT_FALSE(menu->data()->buy);
    EXPECT_EQ(menu->getTeleportCommand(), "use_target_teleport");
    ASSERT_TRUE(node("btn_confirm_radial_Image1"));
    // Either a prefab or a plain sprite may mark the tile, so one of the two names is enough.
    EXPECT_TRUE(node("world_placement_tile_1x1.qdpf") || node("tile_valid")) << "the placement marker stands there";
    EXPECT_EQ(node("confirm_cost").as<scenegraph::TextNode>()->getText(), "1x");

    pressOn("btn_confirm_radial_Image1");
    EXPECT_FALSE(WorldRadialMenu::IsMenuOpen());
    EXPECT_FALSE(node("btn_confirm_radial_Image1")) << "the menu's nodes are gone";
    // The menu is closed and its nodes are gone before the request is answered, so nothing that
    // handles the answer may count on the menu still being open.
    ScriptedRequest& request = client.server().next("inventory/use_target_teleport");
    EXPECT_EQ(request.params["province_id"].integer(), kDestination.province_id);
    EXPECT_EQ(request.params["chunk_id"].integer(), kDestination.chunk_id);
    EXPECT_EQ(request.params["tile_id"].integer(), kDestination.tile_id);
    EXPECT_EQ(request.params["item_id"].integer(), kAdvancedTeleport);
    EXPECT_EQ(heard, std::vector<std::string>{"requested"}) << "before any answer";
    // The refusal's name also reaches the log, so it is allowed there before the request fails.
    client.allowLog("error_invalid_teleport_destination");
    request.fail("error_invalid_teleport_destination");
    client.advance(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"requested", "failed"}));
    EXPECT_TRUE(Toasts::getToasts().empty());
}

/// The coordinates name the chosen tile where a ring menu names a tile: just under it, beneath the half-transparent
/// city, and clear of the buttons, not several rows further down where they would seem to name another tile.
TEST_F(TeleportMenuTest, TheCoordinatesHangJustUnderTheChosenTileClearOfTheButtons) {
    hold(kAdvancedTeleport, 1);
    ASSERT_TRUE(open());
    const auto coordinates = node("coordinates_node").as<scenegraph::TextNode>();
    ASSERT_TRUE(coordinates);
    EXPECT_EQ(coordinates->getText(),
              WorldUtils::getCoordinateString(kDestination.province_id, kDestination.chunk_id, kDestination.tile_id));
    // World y grows upwards, so "under the tile" means a smaller y. The two bounds keep the label
    // within one tile height below the tile's own position.
    const Vector3f tile = world->locationToWorld(
        WorldMapLocation::IdFromParts(kDestination.province_id, kDestination.chunk_id, kDestination.tile_id));
    const Vector3f at = coordinates->getWorldPosition();
    EXPECT_NEAR(at.x, tile.x, 1);
    EXPECT_LT(at.y, tile.y);
    EXPECT_GT(at.y, tile.y - WorldMapTile::TILE_HEIGHT);
    // Each button stands wholly below the coordinates' line.
    const double line = coordinates->getTextSize().h * coordinates->getWorldMatrix().yAxis().y;
    for (const std::string_view name : {"btn_cancel_radial_Image1", "btn_confirm_radial_Image1"}) {
        const Ref<scenegraph::SpriteNode> button = node(name).as<scenegraph::SpriteNode>();
        ASSERT_TRUE(button && button->getSprite()) << name;
        const double half = button->getSprite()->getDimensions().h * button->getWorldMatrix().yAxis().y / 2;
        EXPECT_LT(button->getWorldPosition().y + half, at.y - line / 2) << name;
    }
}

TEST_F(TeleportMenuTest, ArmiesOutStopTheTeleportWithAToast) {
    hold(kAdvancedTeleport, 1);
    // One advancing army of city 1 is enough to block the move. The check comes before the
    // listeners are told, so heard stays empty as well as the server.
    syncRecord("army", "1.1", {{"type", "attack"}, {"state", "advancing"}, {"city_id", 1}});
    open();
    pressOn("btn_confirm_radial_Image1");
    EXPECT_EQ(client.server().count("inventory/use_target_teleport"), 0);
    EXPECT_TRUE(screen.isOpen("v_error_toast.rml"));
    EXPECT_TRUE(heard.empty());
}

TEST_F(TeleportMenuTest, ACancelOrAPressElsewhereSendsNothing) {
    hold(kAdvancedTeleport, 1);
    open();
    pressOn("btn_cancel_radial_Image1");
    EXPECT_FALSE(WorldRadialMenu::IsMenuOpen());
    open();
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    // A point near the corner of the screen, away from both buttons: the press closes the menu
    // just as cancel does.
    press.changedLocation = {1, 1};
    world->onCursorPress(press);
    client.advance(0.5);
    EXPECT_FALSE(WorldRadialMenu::IsMenuOpen());
    EXPECT_EQ(client.server().count("inventory/use_target_teleport"), 0);
}

TEST_F(TeleportMenuTest, WithoutATeleportTheMenuOffersToBuyOneOrTheStore) {
    // No teleport is held here, so the menu falls back on favor. With 2000 favor against a price
    // of 2000 it still offers to buy.
    syncRecord("user", "1", {{"favor", 2000}});
    Ref<TeleportMenuRenderer> menu = open();
    ASSERT_TRUE(menu && menu->data());
    EXPECT_TRUE(menu->data()->buy) << "exactly the price is enough";
    EXPECT_EQ(node("confirm_cost").as<scenegraph::TextNode>()->getText(), "2000");
    // The first menu is closed so that the next open() reads the new amount of favor.
    WorldRadialMenu::CloseMenu({}, true);

    // One favor short: the menu carries no item data and shows the cost in red, and confirming
    // sends no teleport.
    syncRecord("user", "1", {{"favor", 1999}});
    menu = open();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->data());
    EXPECT_EQ(node("confirm_cost").as<scenegraph::TextNode>()->getColor(), (ColorB{255, 0, 0, 255}));
    pressOn("btn_confirm_radial_Image1");
    EXPECT_EQ(client.server().count("inventory/use_target_teleport"), 0);
}

TEST_F(TeleportMenuTest, ANoTeamRefusalInASuccessIsAFailureAndASuccessToastsAfterTheAnswer) {
    // Two are held, as the menu is confirmed twice below.
    hold(kAdvancedTeleport, 2);
    open();
    pressOn("btn_confirm_radial_Image1");
    // The request itself succeeds, but an error_msg in the answer counts as a refusal: listeners
    // hear "failed", not "done", and a popup explains it.
    client.server()
        .next("inventory/use_target_teleport")
        .answer({{"error_msg", "battle_arena_teleport_no_team_selected"}});
    client.advance(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"requested", "failed"}));
    EXPECT_TRUE(screen.isOpen("msg_popup.rml"));
    // The popup is dismissed before the menu is opened for the second attempt.
    screen.pressBack();
    client.advance(0.5);

    heard.clear();
    open();
    pressOn("btn_confirm_radial_Image1");
    EXPECT_TRUE(Toasts::getToasts().empty()) << "no toast before the server has moved the city";
    // The second argument carries the synced records, here the city's new place at the chosen
    // tile. The toast and "done" follow only from this answer.
    client.server()
        .next("inventory/use_target_teleport")
        .answer({}, {{"city", {{"1", {{"map", {{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 40}}}}}}}});
    client.advance(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"requested", "done"}));
    EXPECT_FALSE(Toasts::getToasts().empty());
}

TEST_F(TeleportMenuTest, ABeginnerTeleportAbroadAsksTheProvincesStatusFirst) {
    // The destination province is open, so the refusal below comes from the status answer and not
    // from the province record.
    syncRecord("Province", "2", {{"status", Province::kStatusOpen}, {"isolation_id", 1}});
    hold(3403, 1);
    TeleportMenuRenderer::OpenAt({2, 2, 40}, FavorItem::Get(3403));
    client.advance(0.5);
    const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isBeginnerTeleportToDifferentProvince());
    pressOn("btn_confirm_radial_Image1");
    // Leaving the home province is allowed but entering the new one is not. One refusal is enough:
    // a popup opens and the teleport request is never sent.
    client.server()
        .next("game_events/beginner_teleport_province_status")
        .answer({{"beginner_teleport_out_allowed", true}, {"beginner_teleport_allowed", false}});
    client.advance(0.5);
    EXPECT_TRUE(screen.isOpen("ok_popup.rml"));
    EXPECT_EQ(client.server().count("inventory/use_target_teleport"), 0);
}

} // namespace
} // namespace veldrane
