#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/Teleportation.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/Layer.h"
#include "support/Journey.h"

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
                   WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode("confirm_cost");
        },
        kPatience));
    const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
    ASSERT_TRUE(menu->data());
    const TileLocation target = menu->data()->tile;
    EXPECT_EQ(menu->data()->item_id, kLeaderTeleport);
    shoot(follower.client, "teleport_menu");

    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<scenegraph::Node> confirm = world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1");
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

} // namespace
} // namespace veldrane
