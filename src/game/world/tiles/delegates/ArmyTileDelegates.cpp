/*
 * Draws two kinds of tile that an army stands on: a camp, and a dig site with animated diggers.
 * Each load clears the tile, lays terrain and overlay, and ends with what depends on the holder,
 * which the tile's controller tells. Both use MarkOccupation, which picks one mark from the
 * viewer's relation to the holder and tints the tile. Without a controller there are no diggers,
 * mark or tint.
 */
#include "game/world/tiles/delegates/ArmyTileDelegates.h"

#include "base/Log.h"
#include "base/Random.h"
#include "framework/data/SheetConstants.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

std::string art(std::string_view key) {
    return SheetConstants::Get("WORLDART", key, "");
}

void addDigger(WorldMapTile& tile, const std::string& file, const Vector3f& at, double scale) {
    const Ref<scenegraph::Node> parent = WorldTileDelegate::getOverlayUnderTextNode(tile);
    if (!parent)
        return;
    const auto animated = make<scenegraph::AnimatedSprite>();
    animated->addAnimation("overlay", file);
    animated->setFrameRate(15);
    animated->play("overlay");
    const auto node = make<scenegraph::SpriteNode>(animated);
    node->setPosition(at);
    node->setScale({scale, scale, 1.0});
    node->setSortOrder(9900);
    parent->addChild(node);
    tile.transientNodes.push_back(node);
}

} // namespace

void MarkOccupation(WorldMapTile& tile, bool missingArmyIsError) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return;
    std::string mark;
    Vector3f at = TileConstants::kVecOccupyOther;
    // The order of the tests decides the mark: a foreign enemy comes first, then the viewer's own
    // tile, then an alliance member's, and whoever is left counts as an enemy. Only the viewer's
    // own mark moves to kVecOccupyYou.
    if (WorldTileDelegate::isForeignEnemy(tile)) {
        mark = "OVERLAY_OCCUPY_INVADER";
    } else if (controller->isOwnedByCurrentPlayer(tile.data)) {
        if (controller->validateArmy(tile.data.integer("army_id"_k))) {
            mark = "OVERLAY_OCCUPY_YOU";
            at = TileConstants::kVecOccupyYou;
        } else if (missingArmyIsError) {
            log::error("couldn't find the army(%s) in synceddata at %s", tile.data.field("army_id"_k), tile.tile_id);
        } else {
            log::info("couldn't find the army(%s) in synceddata at %s", tile.data.field("army_id"_k), tile.tile_id);
        }
    } else if (WorldTileDelegate::IsOwnerAllianceMember(tile.data.alliance_id())) {
        mark = "OVERLAY_OCCUPY_ALLY";
    } else {
        mark = "OVERLAY_OCCUPY_ENEMY";
    }
    if (!mark.empty())
        WorldTileDelegate::addOverlay(tile, true, art(mark), at, 1);
    // Set whichever branch ran, so an own tile whose army is missing is tinted though it has no
    // mark.
    tile.setTint(TileConstants::kColorLightRed);
}

void ArmyTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    setEmpty(tile);
    _setBaseTerrain(tile);
    WorldController* controller = tile.getDataSource();
    const bool own = controller && controller->isOwnedByCurrentPlayer(tile.data);
    // Only the viewer's own army is checked; if the records lack it, the camp is left out and a
    // line is logged. Without a controller own is false, so the camp is drawn.
    if (own && !controller->validateArmy(tile.data.integer("army_id"_k)))
        log::info("couldn't find the army(%s) in synceddata at %s", tile.data.field("army_id"_k), tile.tile_id);
    else
        setTerrainOverlay(tile, art("TILE_ENCAMPED"));
    _checkBorders(tile, province);
    if (WorldMapTileData::IsResourceTile(tile.data)) {
        addLevelText(tile, tile.data.r_level(), LEVEL_PLAQUE_OFFSET_X, LEVEL_PLAQUE_OFFSET_Y);
        // This asks for a holder of some kind, not for the viewer alone, so tiles of allies and
        // enemies are marked too.
        if (controller && controller->isOwnedByPlayer(tile.data))
            MarkOccupation(tile, false);
    }
    if (tile.terrain_overlay_node)
        tile.terrain_overlay_node->setAutomationId(
            fmt::format("worldmap.encampment.{}", getAutomationIdOwnerType(tile)));
}

void DiggingSiteDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    WorldController* controller = tile.getDataSource();
    const TileTerrain terrain = controller ? controller->getTileTerrain(tile.locationId) : TileTerrain{};
    setEmpty(tile);
    const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
    const bool own = controller && controller->isOwnedByCurrentPlayer(tile.data);
    if (WorldUtils::IsReservedDigSite(tile.data.overlay()) && !own) {
        // Another player's reserved site looks like water.
        if (terrain.kind != WorldMapTile::kWater)
            log::critical("DiggingSiteDelegate %s explicitly set terrain to '%s' instead of the expected '%s'",
                          tile.locationId, WorldMapTile::kWater, terrain.kind);
        // The texture is the tile's own, but the kind is forced to water; a mismatch is logged and
        // does not stop the drawing.
        setTerrain(tile, terrain.texture, WorldMapTile::kWater);
        setTerrainOverlay(tile, art("TILE_WATER"));
        // Leaving here skips the borders, diggers and mark, which would give the site away.
        return;
    }
    _setBaseTerrain(tile);
    if (object)
        setTerrainOverlay(tile, object->tile_image());
    _checkBorders(tile, province);
    // A reserved site that gets this far is the viewer's own: it keeps its terrain and borders but
    // has no diggers or mark.
    if (WorldUtils::IsReservedDigSite(tile.data.overlay()) || !controller || !controller->isOwnedByPlayer(tile.data))
        return;
    Random& dice = Random::GetInstance();
    // The random part gives each digger its own tiny depth: a draw of 0.5 makes z 0.000015.
    addDigger(tile, "civilian_mining.xml", {15, 4, 0.00001 + dice.number() * 0.00001}, 1.0);
    addDigger(tile, "civilian_digging.xml", {-5, 6, 0.00001 + dice.number() * 0.00001}, 1.0);
    MarkOccupation(tile, true);
    if (serverTime() < tile.data.number("r_truce_expire_ts"_k))
        UpdateTileShieldDelegate(tile);
}

} // namespace veldrane
