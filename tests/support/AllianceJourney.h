#pragma once

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cstdlib>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <optional>

namespace veldrane {

inline constexpr double kPatience = 60;

inline constexpr double kDay = 24 * 60 * 60;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(TestClient& client, const std::string& name) {
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// Opens, from the alliance's menu, the details of the Shared Harvest study in the alliance's research.
inline bool openSharedHarvestDetails(Journey& journey) {
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    for (const char* id : {"research_button", "research_a_harvest", "details_btn"}) {
        if (!showsSoon(journey.client, journey.screen, id))
            return false;
        journey.screen.tap(id);
    }
    return journey.client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }, kPatience);
}

/// A place of the province as the sandbox lays it out: chunks of 16 by 16 tiles, three chunks to a row.
struct MapPoint {
    int x = 0;
    int y = 0;
};

inline constexpr int kChunkSide = 16;

inline constexpr int kChunkColumns = 3;

inline MapPoint pointOf(const TileLocation& place) {
    const int chunk = place.chunk_id - 1;
    const int tile = place.tile_id - 1;
    return {(chunk % kChunkColumns) * kChunkSide + tile % kChunkSide,
            (chunk / kChunkColumns) * kChunkSide + tile / kChunkSide};
}

inline std::optional<TileLocation> placeOf(int province, MapPoint point) {
    if (point.x < 0 || point.y < 0 || point.x >= kChunkSide * kChunkColumns || point.y >= kChunkSide * kChunkColumns)
        return std::nullopt;
    return TileLocation{province, (point.y / kChunkSide) * kChunkColumns + point.x / kChunkSide + 1,
                        (point.y % kChunkSide) * kChunkSide + point.x % kChunkSide + 1};
}

inline int reach(MapPoint one, MapPoint other) {
    return std::max(std::abs(one.x - other.x), std::abs(one.y - other.y));
}

/// Land on which something may be built: empty, and neither water, mountain nor impassable.
inline bool isOpenLand(const TileLocation& place) {
    WorldController* world = WorldScene::GetInstance()->controller.get();
    if (!world)
        return false;
    // A tile whose chunk has not come yet reads as empty land.
    if (!WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id))
        return false;
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id);
    const int terrain = world->getTileTerrain(id).kind;
    return WorldMapTileData::GetTileType(world->getTileData(id)) == WorldMapTileData::Type::None &&
           (terrain == 2 || terrain == 3 || terrain == 5 || terrain == 6);
}

/// The open tile nearest the city, whose square of `width` tiles eastward and southward is open land too, within
/// `within` tiles of `centre`, and clear of the province's wonder.
inline std::optional<TileLocation> openPlaceNear(const TileLocation& centre, int width, int within,
                                                 const std::vector<TileLocation>& avoid = {}, int margin = 0) {
    const MapPoint middle = pointOf(centre);
    std::vector<MapPoint> wonders;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Wonder)
            wonders.push_back(pointOf(tile->data.location()));
    for (int ring = 1; ring <= within; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const MapPoint anchor{middle.x + dx, middle.y + dy};
                bool open = reach(anchor, middle) == ring;
                for (int oy = -margin; open && oy < width + margin; ++oy)
                    for (int ox = -margin; open && ox < width + margin; ++ox) {
                        const MapPoint point{anchor.x + ox, anchor.y + oy};
                        const std::optional<TileLocation> place = placeOf(centre.province_id, point);
                        open =
                            place && isOpenLand(*place) &&
                            std::ranges::none_of(wonders, [&](MapPoint wonder) { return reach(wonder, point) <= 4; }) &&
                            std::ranges::none_of(
                                avoid, [&](const TileLocation& taken) { return reach(pointOf(taken), point) <= 2; });
                    }
                if (open)
                    return placeOf(centre.province_id, anchor);
            }
    return std::nullopt;
}

/// Brings the tile into view, taps it, and places the building from the free tile's popup.
/// What the build popup said of the land that the kind would claim, and how many tiles the map showed claimed.
struct Reach {
    std::string text;
    std::size_t claimed = 0;
    bool valid = false;
    /// What the watchtower's row said meanwhile: the reach shown is no land of the alliance's to build in.
    std::string towerNote;
};

[[nodiscard]] inline bool placeTerritory(Journey& journey, const TileLocation& place, const std::string& uid,
                                         Reach& reach, std::string_view shownBy = "name") {
    TestClient& client = journey.client;
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    if (!client.runUntil(
            [&] { return bool(world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id)); }))
        return false;
    client.advance(0.5);
    tapTile(client, *world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id));
    if (!showsSoon(client, journey.screen, "territory_btn"))
        return false;
    shoot(client, "alliance_territory_tile_" + uid);
    journey.screen.tap("territory_btn");
    if (!showsSoon(client, journey.screen, "kind_" + uid + "/build"))
        return false;
    // A tap on the kind shows on the map, behind the popup, the land that it would claim from the tile.
    journey.screen.tap("kind_" + uid + "/" + std::string(shownBy));
    if (!showsSoon(client, journey.screen, "kind_" + uid + "/reach"))
        return false;
    reach = {.text = journey.screen.text("kind_" + uid + "/reach"),
             .claimed = TerritoryManager::GetInstance().getHighlight().size(),
             .valid = TerritoryManager::GetInstance().isHighlightingValid(),
             .towerNote = journey.screen.text("kind_territory_tower/note")};
    shoot(client, "alliance_territory_" + uid);
    journey.screen.tap("kind_" + uid + "/build");
    return client.runUntil(
        [&] {
            return AllianceTerritoryBuilding::CountForBuilding(uid) == 1 &&
                   !journey.screen.isOpen("territory_build_popup.rml");
        },
        kPatience);
}

} // namespace veldrane
