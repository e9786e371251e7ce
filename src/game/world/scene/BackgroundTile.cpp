/*
 * Draws one cell of a province's background: a terrain sprite under the given node, with the art
 * of placed map objects as children of that sprite. The constructor derives province and cell from
 * the location id, greys the terrain where needed, then adds the art. Tinting reaches the terrain
 * and the art kept in _blockNodes. Unloading drops the nodes, so tinting or adding art must not
 * follow it.
 */
#include "game/world/scene/BackgroundTile.h"

#include "framework/engine/ZRGraphics.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {

namespace {

// False as well without a current city, so every province then counts as foreign and is drawn
// grey.
bool cityIsIn(int provinceId) {
    const Ref<City> city = City::current();
    return city && city->isInThisProvince(provinceId);
}

} // namespace

BackgroundTile::BackgroundTile(WorldSceneBase& scene, WorldMapLocation::Id backgroundLocationId,
                               Ref<scenegraph::Node> node)
    : _tileNode(std::move(node)), _terrainNode(make<scenegraph::SpriteNode>()) {
    _tileNode->addChild(_terrainNode);
    const int province = WorldUtils::getProvinceIdFromBackgroundLocation(backgroundLocationId);
    const Ref<Province> record = Province::getProvinceInfo(province);
    _terrainNode->setSprite(scene.getRegionSpriteForLocation(backgroundLocationId));
    const WorldUtils::XY cell = WorldUtils::getSubProvinceXYFromBackgroundLocation(backgroundLocationId);
    // Without a province record the default size applies. Cells count from zero: with 4 columns,
    // cell.x 3 is inside and 4 is greyed.
    const int columns = record ? record->chunk_width() : WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH;
    const int rows = record ? record->chunk_height() : WorldUtils::DEFAULT_PROVINCE_CHUNK_HEIGHT;
    if (!cityIsIn(province) || cell.x >= columns || cell.y >= rows)
        setTint(TileConstants::kColorGrey);
    // Must be set before the call below, which looks up the placement data by it.
    province_id = province;
    setMapObjectPlacementByBackgroundLocationId(backgroundLocationId);
}

// Appends to _blockNodes without clearing it, so a second call for the same cell would stack the
// art twice.
void BackgroundTile::setMapObjectPlacementByBackgroundLocationId(WorldMapLocation::Id backgroundLocationId) {
    const MapObjectPlacementData* placement = MapObjectPlacementData::GetByProvinceId(province_id);
    if (!placement)
        return;
    const Ref<Province> record = Province::getProvinceInfo(province_id);
    const WorldUtils::XY cell = WorldUtils::getSubProvinceXYFromBackgroundLocation(backgroundLocationId);
    const double width = WorldSceneVariant::BACKGROUND_TILE_WIDTH;
    const double height = WorldSceneVariant::BACKGROUND_TILE_HEIGHT;
    const double centreX = cell.x * width + width / 2;
    const double centreY = cell.y * height + height / 2;
    const bool foreign = !cityIsIn(province_id);
    for (const Fields& level : placement->rows("levels"_k)) {
        if (level.text("image_name"_k).empty() || level.integer("terrain_type"_k) == WorldMapTile::kWater)
            continue;
        const MapObjectPlacementData::Origin anchor =
            MapObjectPlacementData::GetLevelChunkAndTileId(level, record.get());
        const WorldMapLocation::Id location =
            WorldMapLocation::IdFromParts(province_id, anchor.chunk_id, anchor.tile_id);
        const auto [inX, inY] = WorldUtils::getSubProvinceXYFromLocation(location);
        // With a width of 1000, say, inX 2500 falls in column 2. floor takes -0.5 to -1, where a
        // bare cast would put it in column 0.
        if (static_cast<int>(std::floor(inX / width)) != cell.x || static_cast<int>(std::floor(inY / height)) != cell.y)
            continue;
        const WorldUtils::ProvinceCoords coords = WorldUtils::getProvinceCoordsFromIDs(anchor.chunk_id, anchor.tile_id);
        const double anchorX = coords.x * WorldMapTile::TILE_WIDTH;
        const double anchorY = coords.y * WorldMapTile::TILE_HEIGHT;
        const auto sprite = make<scenegraph::Sprite>(level.text("image_name"_k));
        const SizeF size = sprite->getDimensions() / ZRGraphics::getTextureScale();
        sprite->setDimensions(size);
        // Positions are of the image's middle, relative to the cell's middle. A 200 by 100 image
        // whose anchor lies 50 right of the centre and 30 further along the province's y gets x
        // 100 + 50 = 150 and y -50 - 30 = -80, so its left edge is at 50 and its top at -30.
        const auto node = make<scenegraph::SpriteNode>(sprite);
        // The anchor tile is the image's top left corner, and the province's y runs opposite to the scene's.
        node->setPosition({size.w / 2 + (anchorX - centreX), -size.h / 2 + (centreY - anchorY), 0});
        _terrainNode->addChild(node);
        _blockNodes.push_back(node);
        if (foreign)
            node->setColor(TileConstants::kColorGrey);
    }
}

void BackgroundTile::setTint(const ColorB& tint) {
    _terrainNode->setColor(tint);
    for (const Ref<scenegraph::SpriteNode>& node : _blockNodes)
        node->setColor(tint);
}

// The null checks let this run a second time without effect.
void BackgroundTile::unload() {
    for (const Ref<scenegraph::SpriteNode>& node : _blockNodes)
        node->removeFromParent();
    _blockNodes.clear();
    if (_terrainNode)
        _terrainNode->removeFromParent();
    if (_tileNode)
        _tileNode->removeFromParent();
    _terrainNode.reset();
    _tileNode.reset();
}

} // namespace veldrane
