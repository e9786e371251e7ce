/*
 * Holds one tile of the world map, with static helpers that interpret raw tile records and
 * instance methods that manage a live tile. A tile takes its place and data from its location id,
 * refers to its scene weakly, and passes tint and ownership questions to its delegate when it has
 * one. Visual effects go through one create and remove pair, which shares the effect object, its
 * node and a timer. Methods that need the scene lock it for the call and fall back to an empty
 * result, or skip that step, once it is gone.
 */
#include "game/world/WorldMapTile.h"

#include "framework/data/SyncedData.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

// The three expansion kinds share one name, so the name alone cannot tell them apart. An unlisted
// overlay gives an empty view, which differs from the "empty" returned for a tile with no object.
std::string_view WorldMapTile::TileTypes(int overlay) {
    using namespace WorldMapTileObject;
    switch (overlay) {
    case kObjectNone: return "empty";
    case kObjectCity: return "city";
    case kObjectPveCity: return "pve_city";
    case kObjectCreature: return "creature";
    case kObjectWonder: return "wonder";
    case kObjectArmy: return "army";
    case kObjectCustomResource: return "custom_resource";
    case kObjectMarket: return "market";
    case kObjectRuinControlPoint: return "ruin_control_point";
    case kObjectResourceTileExpansion:
    case kObjectMonumentTileExpansion:
    case kObjectGarrisonTileExpansion: return "tile_expansion";
    default: return {};
    }
}

namespace {

/// The resource tile that the record names outright, or else the one that its world-map object stands for.
const ResourceTileData* resourceDefinitionOf(const Fields& record) {
    if (const ResourceTileData* named = ResourceTileData::GetByUID(record.text("resource_tile_data_uid"_k)))
        return named;
    // An object id of 0 or less means no object and is not looked up. The result may be null, and
    // callers check for that.
    const WorldMapObjects* object =
        record.integer("object_id"_k) > 0 ? WorldMapObjects::Get(record.integer("object_id"_k)) : nullptr;
    return object ? ResourceTileData::GetByUID(object->ref_uid()) : nullptr;
}

} // namespace

// Returns empty fields when the level is not positive or no definition is found, so callers need
// not test for either beforehand.
Fields WorldMapTile::GetResourceData(const Fields& record) {
    const int level = record.integer("r_level"_k);
    if (level <= 0)
        return {};
    const ResourceTileData* definition = resourceDefinitionOf(record);
    return definition ? definition->levelData(level) : Fields();
}

std::string WorldMapTile::LocalizeTerrain(int terrainKind, int /*provinceId*/) {
    // Both ends of the range are valid kinds; a kind outside it gives an empty text, so no text
    // key is built for it.
    if (terrainKind < kWater || terrainKind > kBlock)
        return {};
    return localize("terrain_kind_" + std::to_string(terrainKind));
}

bool WorldMapTile::IsBlockedTileType(int placementType) {
    // Zero and negative types count as not blocked, as do water and plain. Other positive types
    // block.
    return placementType > 0 && placementType != kWater && placementType != kPlain;
}

bool WorldMapTile::TakesBuildings(int terrainKind) {
    // The range includes kPlain but stops before kBlock, and mountain is taken out separately
    // because it lies among the kinds otherwise allowed.
    return terrainKind >= kPlain && terrainKind < kBlock && terrainKind != kMountain;
}

// Uses the same level rule and definition lookup as GetResourceData, so a tile without a positive
// level is never loot.
bool WorldMapTile::IsLootTile(const Fields& record) {
    const int level = record.integer("r_level"_k);
    const ResourceTileData* definition = level > 0 ? resourceDefinitionOf(record) : nullptr;
    return definition && definition->isLootTile(level);
}

// Passes the location through its id and back, then builds the key from the same three parts, in
// the same order, as getTileKey. Keys made from a raw record and from a live tile therefore agree.
std::string WorldMapTile::GetTileKey(const Value& tile) {
    const LocationParts at = WorldMapLocation::PartsFromId(WorldMapLocation::IdFromLocation(tile));
    return SyncedData::MakeKey(at.province_id, at.chunk_id, at.tile_id);
}

WorldMapTile::WorldMapTile(WorldMapLocation::Id id, Weak<WorldSceneBase> owner)
    : locationId(id), province_id(WorldMapLocation::PartsFromId(id).province_id),
      chunk_id(WorldMapLocation::PartsFromId(id).chunk_id), tile_id(WorldMapLocation::PartsFromId(id).tile_id),
      data(WorldMapTileData::Create(id)), scene(std::move(owner)) {}

WorldMapTile::~WorldMapTile() = default;

// The raw pointer does not keep the controller alive, as the scene is locked only during this
// call. Test it for null and do not store it.
WorldController* WorldMapTile::getDataSource() const {
    const Ref<WorldSceneBase> owner = scene.lock();
    return owner ? owner->controller.get() : nullptr;
}

bool WorldMapTile::inWonderArea() const {
    return isTileInWonderArea(TileLocation{province_id, chunk_id, tile_id});
}

void WorldMapTile::setTint(const ColorB& color, bool force) {
    if (!force && tint == color)
        return;
    // The colour is remembered even without a delegate. A delegate set later has not received it,
    // and repeating the same colour reaches it only with `force`.
    tint = color;
    if (delegate)
        delegate->setTint(*this, color);
}

void WorldMapTile::createTileEffect(const std::string& effectFile, int /*index*/) {
    // Removal comes before the checks, so an empty file name simply clears the current effect. It
    // also cancels a timer left by an earlier timed effect, which would otherwise end the new one
    // too soon.
    removeTileEffect();
    if (!node || effectFile.empty())
        return;
    _effect = make<SceneObject>(SceneObjectData{.mesh = effectFile});
    effectNode = _effect->getNode();
    if (effectNode)
        node->addChild(effectNode);
}

void WorldMapTile::createTileEffectFor(const std::string& effectFile, double seconds) {
    createTileEffect(effectFile);
    // The timer must be set after createTileEffect, because that call cancels whatever timer is
    // held.
    _effectTimer = make<ZRTimer>(seconds, guard([this] { removeTileEffect(); }));
}

std::string WorldMapTile::tileEffectFile() const {
    return _effect ? _effect->getMesh() : std::string();
}

void WorldMapTile::removeTileEffect() {
    _effectTimer.cancel();
    // The node is detached from the tile before the references are dropped; otherwise the tile's
    // node would still have it as a child.
    if (effectNode)
        effectNode->removeFromParent();
    effectNode.reset();
    _effect.reset();
}

// Holds one callback per key, and a second call with that key replaces the first. If the assets
// are already loaded the callback runs at once, so late callers do not miss the event. An empty
// function turns the key off, since empty entries are skipped.
void WorldMapTile::setLoadAssetCallback(const std::string& key, std::function<void(WorldMapTile&)> callback) {
    _loadAssetCallbacks[key] = std::move(callback);
    if (isLoaded && _loadAssetCallbacks[key])
        _loadAssetCallbacks[key](*this);
}

void WorldMapTile::runLoadAssetCallbacks() {
    for (const auto& [key, callback] : _loadAssetCallbacks) {
        if (callback)
            callback(*this);
    }
}

bool WorldMapTile::isInteractable() const {
    return !WorldTileDelegate::IsPeripheralTileForLargePve(*this) ||
           WorldMapTile::IsBlockedTileType(MapObjectPlacementData::GetDataIdByBlockTile(data));
}

std::string WorldMapTile::getTileKey() const {
    return SyncedData::MakeKey(province_id, chunk_id, tile_id);
}

// Gives a default vector once the scene is gone, which a caller cannot tell apart from a real
// position of the same value.
Vector3f WorldMapTile::getWorldPosition() const {
    const Ref<WorldSceneBase> owner = scene.lock();
    return owner ? owner->locationToWorld(locationId) : Vector3f{};
}

void WorldMapTile::markDirty() {
    // The tile's own flag is set even when the scene no longer exists; only the scene's notice is
    // skipped.
    dirty = true;
    if (const Ref<WorldSceneBase> owner = scene.lock())
        owner->markTileDirty(locationId);
}

// The delegate's answer takes precedence over the tile's own data, as it does in getOwnerUserId,
// so change the two together.
int WorldMapTile::getOwnerAllianceId() const {
    return delegate ? delegate->getOwnerAllianceId(*this) : data.alliance_id();
}

std::int64_t WorldMapTile::getOwnerUserId() const {
    return delegate ? delegate->getOwnerUserId(*this) : data.user_id();
}

} // namespace veldrane
