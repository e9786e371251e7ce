#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/TerritoryBuildingDelegate.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/Layer.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
/// The alliance research whose levels allow the territory buildings.
constexpr int kHomesteads = 3003;

void shoot(TestClient& client, const std::string& name) {
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

bool onTheMap() {
    return WorldScene::GetInstance() && SceneManager::GetInstance().getActiveSceneName() == "Field";
}

/// The free tile of plain land in that province nearest the middle of the view, once the map is over `around`; null
/// while none has come.
Ref<WorldMapTile> freePlainNear(const TileLocation& around, int atLeast) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<WorldMapTile> centre = world->getWorldTileById(around.province_id, around.chunk_id, around.tile_id);
    if (!centre)
        return nullptr;
    const Vector3f middle = centre->getWorldPosition();
    Ref<WorldMapTile> found;
    double best = 0;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        const TileLocation place = tile->data.location();
        if (place.province_id != around.province_id ||
            WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None ||
            world->controller->getTileTerrain(id).kind != WorldMapTile::kPlain)
            continue;
        const Vector3f at = tile->getWorldPosition();
        const double distance = (at.x - middle.x) * (at.x - middle.x) + (at.y - middle.y) * (at.y - middle.y);
        const double tiles = distance / (WorldMapTile::TILE_WIDTH * WorldMapTile::TILE_WIDTH);
        if (tiles >= atLeast * atLeast && (!found || distance < best)) {
            found = tile;
            best = distance;
        }
    }
    return found;
}

/// Taps the tile, as a player does, once the map has come up over it.
void tapOnTheMap(TestClient& client, const TileLocation& place) {
    WorldScene::GetInstance()->moveMapToTile(place);
    client.advance(0.5);
    tapTile(client, *WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id));
    client.advance(1);
}

/// A city that a teleport has taken into the neighbouring province sees its alliance's banner at home on land of a
/// province not its own: the map tints that tile grey and hands the tint to the banner drawn there, which, drawn as a
/// prefab, keeps its own colours.
TEST(ForeignTerritoryJourney, TheAlliancesBannerAtHomeStandsOnForeignLandOnceTheCityHasMovedToAnotherProvince) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Wanderers"}, {"tag", "WAN"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    // Its first donation to the homesteads lets the alliance place one building of each kind.
    NetController::GetInstance().netRequest({.controller = "allianceresearch",
                                             .action = "donate",
                                             .params = {{"research_id", kHomesteads}, {"uid", "cur_wood"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceScreens::CanPlaceTerritory(); }, kPatience));
    Popup::CloseAll();

    // The founder raises a banner on free land near the city.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(onTheMap, kPatience));
    const TileLocation city = *City::current()->map();
    WorldScene::OpenTo(city);
    ASSERT_TRUE(client.runUntil([&] { return bool(freePlainNear(city, 2)); }, kPatience));
    const TileLocation banner = freePlainNear(city, 2)->data.location();
    tapOnTheMap(client, banner);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("territory_btn"); }, kPatience));
    screen.tap("territory_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("kind_territory_banner/build"); }, kPatience));
    screen.tap("kind_territory_banner/build");
    ASSERT_TRUE(client.runUntil([] { return AllianceTerritoryBuilding::CountForBuilding("territory_banner") == 1; },
                                kPatience));
    const auto bannerTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(banner.province_id, banner.chunk_id, banner.tile_id);
    };
    ASSERT_TRUE(client.runUntil(
        [&] { return bannerTile() && dynamic_cast<const TerritoryBuildingDelegate*>(bannerTile()->delegate); },
        kPatience));
    EXPECT_NE(bannerTile()->tint, TileConstants::kColorGrey) << "at home the banner keeps its colours";
    journey.sandbox.advanceClock(61);

    // While the city is young, a teleport takes it to free land of the other province.
    Popup::CloseAll();
    const TileLocation across{2, 1, 120};
    WorldScene::OpenTo(across);
    ASSERT_TRUE(client.runUntil([&] { return bool(freePlainNear(across, 0)); }, kPatience));
    const TileLocation target = freePlainNear(across, 0)->data.location();
    tapOnTheMap(client, target);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("teleport_btn"); }, kPatience));
    screen.tap("teleport_btn");
    const auto confirm = [] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return WorldRadialMenu::current().as<TeleportMenuRenderer>()
                   ? world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1")
                   : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(confirm()); }, kPatience));
    client.advance(0.5);
    input::Input::GetInstance().tap(
        ZRGraphics::windowToDevice(confirm()->getScreenPosition(*WorldScene::GetInstance()->getCamera())));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isOpen(CommonPopups::kYesNoPopup) || City::current()->map() == target; }, kPatience));
    if (screen.isOpen(CommonPopups::kYesNoPopup))
        screen.tap("yes");
    ASSERT_TRUE(client.runUntil([&] { return City::current()->map() == target; }, kPatience));

    // Back at the banner, the map draws it on land of another province.
    Popup::CloseAll();
    WorldScene::OpenTo(banner);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return bannerTile() && dynamic_cast<const TerritoryBuildingDelegate*>(bannerTile()->delegate) &&
                   bannerTile()->tint == TileConstants::kColorGrey;
        },
        kPatience))
        << "the banner's tile from the other province";
    EXPECT_TRUE(bannerTile()->territory["renderBuilding"_k].isPresent()) << "the banner is drawn";
    shoot(client, "foreign_territory_banner");
}

} // namespace
} // namespace veldrane
