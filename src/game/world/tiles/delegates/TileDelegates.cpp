/*
 * Picks the delegate that draws a tile and supplies the shared drawing of objects that stand on
 * one. getDelegate tests the tile in a fixed order and returns a shared instance, so whatever
 * belongs to one tile is kept in the WorldMapTile passed to the methods. loadResource draws the
 * ground through its base class, then asks the overridable objectImage, objectName and objectLevel
 * what to put on top. The wonder delegate changes the first two and keeps the rest.
 */
#include "game/world/tiles/delegates/TileDelegates.h"

#include "framework/data/SheetConstants.h"
#include "game/alliance/war/TerritoryBuildingDelegate.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/ArmyTileDelegates.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "game/world/tiles/delegates/MarketTileDelegate.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "game/world/tiles/expansions/TileExpansionDelegates.h"
#include "game/world/tiles/resources/ResourceTileDelegates.h"

namespace veldrane {

namespace {

using namespace WorldMapTileObject;

} // namespace

void MapObjectTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    BasicTileDelegate::loadResource(tile, province);
    // The base call has already drawn the ground; the art, name and level of a large PvE object
    // belong to its origin tile, or they would be repeated on each tile it covers.
    if (IsPeripheralTileForLargePve(tile))
        return;
    const std::string image = objectImage(tile);
    if (image.empty())
        return;
    addOverlay(tile, false, image, TileConstants::kObjectOffset, 1, {}, {}, "object");
    if (const std::string name = objectName(tile); !name.empty())
        addTextOverlay(tile, name, TileConstants::kNameOffset, getOwnerEmpireNameTextColor(tile), "small", "name");
    addLevelText(tile, objectLevel(tile));
}

std::string MapObjectTileDelegate::objectImage(const WorldMapTile& tile) const {
    if (const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id()); object && !object->image().empty())
        return object->image();
    // An object without art of its own still shows a generic icon, while a tile whose overlay is
    // kObjectNone stays empty.
    return tile.data.overlay() > kObjectNone ? "wm_pve_icon.png" : std::string();
}

std::string WonderTileDelegate::objectImage(const WorldMapTile& tile) const {
    if (const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id()); object && !object->image().empty())
        return object->image();
    // Unlike in the base class, the other tiles of the wonder's area get no generic icon.
    return tile.data.overlay() == kObjectWonder ? "province_wonder_icon.png" : std::string();
}

std::string WonderTileDelegate::objectName(const WorldMapTile& tile) const {
    if (tile.data.overlay() != kObjectWonder)
        return {};
    // A tile whose province_id is 0 falls back on the province in its record's location.
    const Ref<Province> province =
        Province::Get(tile.province_id != 0 ? tile.province_id : tile.data.location().province_id);
    return province ? province->wonderName() : std::string();
}

int MapObjectTileDelegate::objectLevel(const WorldMapTile& tile) const {
    // Presence decides, not the value: a c_level of 0 is returned as 0 and hides both the combat
    // object's level and the plain level field.
    if (tile.data.has("c_level"_k))
        return tile.data.integer("c_level"_k);
    const WorldMapCombatObjects* combat = WorldMapObjects::GetCombatObject(tile.data.object_id());
    return combat ? combat->level() : tile.data.integer("level"_k);
}

std::string MapObjectTileDelegate::objectName(const WorldMapTile& tile) const {
    return getOwnerEmpireName(tile);
}

namespace TileDelegateFactory {

const WorldTileDelegate& getDelegate(const WorldMapTile& tile) {
    const WorldMapTileData& data = tile.data;
    const int overlay = data.overlay();
    const WorldMapTileData::Type type = WorldMapTileData::GetTileType(data);
    if (type == WorldMapTileData::Type::City)
        return CityTileDelegate::GetInstance();
    // These overlays win over the resource type tested below, so an expansion on a resource tile
    // keeps its own delegate.
    switch (overlay) {
    case kObjectCreature: return CreatureTileDelegate::GetInstance();
    case kObjectCustomResource: return CustomResourceTileDelegate::GetInstance();
    case kObjectMonumentTileExpansion: return MonumentTileExpansionDelegate::GetInstance();
    case kObjectGarrisonTileExpansion: return GarrisonTileExpansionDelegate::GetInstance();
    case kObjectAllianceTerritory: return TerritoryBuildingDelegate::GetInstance();
    case kObjectRuinControlPoint: return RuinControlPointDelegate::GetInstance();
    case kObjectResourceTileExpansion: return ResourceTileExpansionDelegate::GetInstance();
    default: break;
    }
    if (type == WorldMapTileData::Type::Resource)
        return ResourceTileDelegate::GetInstance();
    if (overlay == kObjectArmy)
        return ArmyTileDelegate::GetInstance();
    // Just the wonder and bare tiles are taken here; a market or dig site in the area falls
    // through to its own test below.
    if (tile.inWonderArea() && (overlay == kObjectNone || overlay == kObjectWonder)) {
        WorldController* controller = tile.getDataSource();
        // Water in the area is left to the later tests. Without a controller the terrain cannot be
        // asked for, and the tile counts as land.
        if (!controller || controller->getTileTerrain(tile.locationId).kind != WorldMapTile::kWater)
            return WonderTileDelegate::GetInstance();
    }
    if (WorldUtils::IsDigSite(overlay))
        return DiggingSiteDelegate::GetInstance();
    if (overlay == kObjectMarket)
        return MarketTileDelegate::GetInstance();
    if (overlay == kObjectPveCity)
        return PveCityTileDelegate::GetInstance();
    // Last before the plain tile, so a private objective is looked up once no other test has
    // claimed the tile; the flag on the record turns the lookup off.
    if (data.exists() && !data.flag("ignore_private_tile_obj"_k)) {
        if (const Ref<UserPrivateTile> privateTile = WorldMapTileData::GetPrivateTile(data)) {
            if (privateTile->isRTCType())
                return PrivateTileRtcDelegate::GetInstance();
            return PrivateTilePveCityDelegate::GetInstance();
        }
    }
    return BasicTileDelegate::GetInstance();
}

} // namespace TileDelegateFactory

} // namespace veldrane
