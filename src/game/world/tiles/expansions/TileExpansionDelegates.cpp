/*
 * Draws player-built expansions on world map tiles from the "tile_expansion" row of the tile's
 * record. A load resolves that row into a uid, level and action, rebuilds the building when uid or
 * level differ from what is shown, and then reapplies construction, repair, owner and border
 * state. The delegates stay stateless: the building lives in the tile's `objects`, where later
 * calls find it again. The base class runs this sequence, and its hooks let resource expansions
 * add a self-renewing progress bar and monuments limit which tile draws. Garrisons instead extend
 * touch handling, tinting the friendly tiles within their radius until a touch listener undoes it.
 */
#include "game/world/tiles/expansions/TileExpansionDelegates.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/world/LevelPlaque.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kRenderBuilding = "expansion.renderBuilding";
constexpr std::string_view kResourceTimer = "expansion.resourceTimer";

/// The render building of a tile, and the sprites of its level plaque, which live and go together.
struct ExpansionBuilding final : Object {
    Ref<RenderBuildingBase> building;
    // `createRenderBuilding` hands the address of this member to the building, so it sits in the
    // same heap object rather than in a local of that method.
    LevelSprites levelSprites;
};

// Empty when no building is drawn on the tile; the callers test for that before they touch the
// building.
Ref<ExpansionBuilding> expansionOf(const WorldMapTile& tile) {
    const auto found = tile.objects.find(kRenderBuilding);
    return found == tile.objects.end() ? Ref<ExpansionBuilding>() : found->second.as<ExpansionBuilding>();
}

Fields expansionRecord(const WorldMapTile& tile) {
    return tile.data.row("tile_expansion"_k);
}

/// Writes numbers in place of numeric texts in the tile's record, which the tile shares with its world.
void toNumbers(const WorldMapTile& tile, std::initializer_list<Key> keys, bool inExpansion) {
    Value record = inExpansion ? tile.data.field("tile_expansion"_k) : tile.data.values();
    if (!record.isTable())
        return;
    for (const Key key : keys) {
        // A key that is absent stays absent instead of becoming 0, and a text that does not parse
        // as a number is left as it was.
        if (const std::optional<double> number = record[key].optionalNumber(); record[key].isPresent() && number)
            record.set(key, *number);
    }
}

// Serves both as the first draw of the bar and as its own timer callback. It cancels the pending
// timer, draws, and starts a new one, so calling it again never leaves two running. Any failed
// check below ends the chain until `finishIfNotConstructing` starts it anew.
void refreshResourceBar(WorldMapTile& tile) {
    WorldTileDelegate::cancelTimer(tile, kResourceTimer);
    const Fields record = tile.data;
    if (!expansionOf(tile) || !record.row("tile_expansion"_k).exists() ||
        !record.field("r_generating_resources"_k).isTable() || record.field("r_generating_resources"_k).empty() ||
        !WorldTileDelegate::findChild(tile, TileConstants::kHealthFrameOverlayName))
        return;
    // The amount is computed from the controller's current record on each pass, not from the
    // record tested above.
    const std::optional<double> progress = ResourceTileExpansionDelegate::GetProgress(tile);
    if (!progress)
        return;
    WorldTileDelegate::updateHealthBar(tile, *progress, TileConstants::kVecResourceTileExpansionTimerScale.x);
    // One shot of a second, not a repeating timer: each pass must get through the checks again
    // before another is scheduled.
    WorldTileDelegate::startTimer(tile, std::string(kResourceTimer), 1, false, refreshResourceBar);
}

} // namespace

// Null when the delegate has no sheet or the sheet lacks the uid, so every caller has to check the
// result.
const TileExpansion* BaseTileExpansionDelegate::getStaticData(std::string_view uid) const {
    const StaticClass* sheet = getStaticDataClass();
    const StaticData* definition = sheet ? sheet->GetByUID(uid) : nullptr;
    return definition ? definition->as<TileExpansion>() : nullptr;
}

// In whole tiles. Without an expansion row or a known definition it falls back to 1 by 1, so
// callers can multiply by the tile size without a check.
std::pair<int, int> BaseTileExpansionDelegate::getTileDimensions(const WorldMapTile& tile) const {
    const Fields expansion = expansionRecord(tile);
    const TileExpansion* definition =
        expansion.exists() ? getStaticData(expansion.text("tile_expansion_uid"_k)) : nullptr;
    return definition ? std::pair{definition->tile_width(), definition->tile_height()} : std::pair{1, 1};
}

// Empty means that no building belongs on this tile now. `loadResource` and
// `isTileObjectInfoUnchanged` both ask here, so when the feature gate closes, a building already
// shown counts as changed and the next load removes it.
std::optional<BaseTileExpansionDelegate::Detail>
BaseTileExpansionDelegate::getExpansionDetail(const WorldMapTile& tile) const {
    // A delegate with an empty gate name is treated as switched off, not as ungated.
    const std::string_view gate = getFeatureGate();
    if (gate.empty() || !GameFeatureProvince::isActive(gate))
        return std::nullopt;
    const Fields expansion = expansionRecord(tile);
    if (!tile.data.exists() || !expansion.exists())
        return std::nullopt;
    const std::string uid = expansion.text("tile_expansion_uid"_k);
    if (!getStaticData(uid)) {
        log::error("Could not find expansion: %s", uid);
        return std::nullopt;
    }
    if (!checkTileAndChunkIds(tile, expansion))
        return std::nullopt;
    return Detail{uid, expansion.integer("level"_k), expansion.text("action"_k)};
}

// Compares uid and level alone. Action, repair state and owner may differ, because `loadResource`
// reapplies those on every load without a rebuild.
bool BaseTileExpansionDelegate::isTileObjectInfoUnchanged(const WorldMapTile& tile) const {
    const Ref<ExpansionBuilding> shown = expansionOf(tile);
    const std::optional<Detail> detail = getExpansionDetail(tile);
    return shown && detail && shown->building->getLevel() == detail->level && shown->building->getUID() == detail->uid;
}

// The order matters: `load` makes layer nodes only while the tile is not loaded, so the unload
// comes first, and the terrain is laid once the layers exist.
void BaseTileExpansionDelegate::reset(WorldMapTile& tile, const Province* province) const {
    unload(tile);
    load(tile);
    _setBaseTerrain(tile);
    (void)province;
}

void BaseTileExpansionDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    const std::optional<Detail> detail = getExpansionDetail(tile);
    // With nothing to draw, the reset drops any earlier building and leaves base terrain.
    if (!detail) {
        reset(tile, province);
        return;
    }
    // For example, a building shown at level 3 is kept while the record says level 3 of the same
    // uid; at level 4 the tile is reset and the building made anew.
    if (!isTileObjectInfoUnchanged(tile)) {
        reset(tile, province);
        createRenderBuilding(tile, *detail);
    }
    // Numeric texts in the record become numbers here, before the steps below use it.
    safeTile(tile);
    // Looked up again because `createRenderBuilding` makes nothing when the definition or the
    // sprite layer is missing.
    const Ref<ExpansionBuilding> shown = expansionOf(tile);
    if (!shown)
        return;
    RenderBuildingBase& building = *shown->building;
    if (const Ref<scenegraph::Node> levels = getLevelOverlayNode(tile))
        levels->setVisible(true);
    building.inBuildAction = detail->action == "build";
    // The "ends" flag marks work in progress; a running "destroy" passes true to
    // `setConstructing`, any other action false. Without the flag, construction visuals left from
    // an earlier load are taken off and the finished-building hook runs.
    if (expansionRecord(tile).flag("ends"_k)) {
        building.setConstructing(detail->action == "destroy", false);
    } else {
        building.removeConstruction();
        finishIfNotConstructing(tile);
    }
    // All three states are written each time, since a kept building still carries those of the
    // last load. Values 0, 1 and 2 switch on active, disabled and repairing; any other value
    // switches all three off.
    const int repair = tile.data.integer("repair_state"_k);
    building.setState(STATE_ACTIVE, repair == 0);
    building.setState(STATE_DISABLED, repair == 1);
    building.setState(STATE_REPAIRING, repair == 2);
    handleOccupierAndPeaceShield(tile);
    _checkBorders(tile, province);
    // The name is drawn as the player's own only if the tile is the player's and is not held to be
    // a foreign enemy.
    const bool foreign = isForeignEnemy(tile);
    addEmpireName(tile, nullptr, !foreign && isOwner(tile));
}

void BaseTileExpansionDelegate::createRenderBuilding(WorldMapTile& tile, const Detail& detail) const {
    const TileExpansion* definition = getStaticData(detail.uid);
    const Ref<scenegraph::Node> layer = getSpriteLowerLayerNode(tile);
    const Ref<scenegraph::Node> levels = getLevelOverlayNode(tile);
    if (!definition || !layer)
        return;
    const auto shown = make<ExpansionBuilding>();
    shown->building = make<RenderBuildingBase>(&CompositeBuildingView::Create, TileConstants::kVecEmpty);
    shown->building->StaticDataClass = getStaticDataClass();
    if (levels)
        levels->setVisible(true);
    shown->building->setBuildingAsset(detail.uid, definition->getTileAsset(detail.level), detail.level, levels,
                                      &shown->levelSprites);
    // This entry keeps the building alive after the method returns and is what `expansionOf`
    // finds.
    tile.objects[std::string(kRenderBuilding)] = shown;
    if (const Ref<scenegraph::Node> view = shown->building->getViewImpl()) {
        layer->addChild(view);
        tile.transientNodes.push_back(view);
    }
    // `setTint` reaches only a building that exists at the time, so a tint set earlier is carried
    // over to the new one.
    if (tile.tint)
        shown->building->setTint(*tile.tint);
}

// Does nothing on a second call, so a delegate swap followed by an unload is fine. Construction
// and states are undone and the view detached while the building is still loaded; the local
// reference keeps it alive past the erase.
void BaseTileExpansionDelegate::clearExpansion(WorldMapTile& tile) const {
    const Ref<ExpansionBuilding> shown = expansionOf(tile);
    if (!shown)
        return;
    shown->building->removeConstruction();
    for (const std::string_view state : {STATE_ACTIVE, STATE_DISABLED, STATE_REPAIRING})
        shown->building->removeState(state);
    if (const Ref<scenegraph::Node> view = shown->building->getViewImpl())
        view->removeFromParent();
    shown->building->unload();
    tile.objects.erase(std::string(kRenderBuilding));
}

void BaseTileExpansionDelegate::unload(WorldMapTile& tile) const {
    clearExpansion(tile);
    WorldTileDelegate::unload(tile);
}

void BaseTileExpansionDelegate::preDelegateSwap(WorldMapTile& tile) const {
    clearExpansion(tile);
}

// Accepts every tile by default; monuments override it.
bool BaseTileExpansionDelegate::checkTileAndChunkIds(const WorldMapTile&, const Fields&) const {
    return true;
}

void BaseTileExpansionDelegate::finishIfNotConstructing(WorldMapTile&) const {}

void BaseTileExpansionDelegate::handleOccupierAndPeaceShield(WorldMapTile&) const {}

// These keys lie in the expansion row, hence the `true`. The resource override converts keys of
// the tile's own record and then calls this one.
void BaseTileExpansionDelegate::safeTile(WorldMapTile& tile) const {
    toNumbers(tile, {"level"_k, "alliance_id"_k, "alliance_group_id"_k}, true);
}

// This and the owner getters below read the expansion row, not the tile's own record, which need
// not name the owner.
std::string BaseTileExpansionDelegate::getOwnerEmpireName(const WorldMapTile& tile) const {
    return expansionRecord(tile).text("empire_name"_k);
}

std::int64_t BaseTileExpansionDelegate::getOwnerUserId(const WorldMapTile& tile) const {
    return expansionRecord(tile).integer64("user_id"_k);
}

int BaseTileExpansionDelegate::getOwnerEmpireId(const WorldMapTile& tile) const {
    return expansionRecord(tile).integer("empire_id"_k);
}

int BaseTileExpansionDelegate::getOwnerAllianceId(const WorldMapTile& tile) const {
    return expansionRecord(tile).integer("alliance_id"_k);
}

int BaseTileExpansionDelegate::getOwnerAllianceGroupId(const WorldMapTile& tile) const {
    return expansionRecord(tile).integer("alliance_group_id"_k);
}

std::string BaseTileExpansionDelegate::getOwnerAllianceTag(const WorldMapTile& tile) const {
    return expansionRecord(tile).text("alliance_tag"_k);
}

std::string BaseTileExpansionDelegate::getOwnerAllianceGroupTag(const WorldMapTile& tile) const {
    return expansionRecord(tile).text("alliance_group_tag"_k);
}

ColorB BaseTileExpansionDelegate::getOwnerEmpireNameTextColor(const WorldMapTile&) const {
    return WorldTileDelegateVariant::GetInstance().kColorMyExpansion;
}

// The ratio is ignored: on resource expansions the bar shows a stored amount, so a low value does
// not change its colour.
ColorB BaseTileExpansionDelegate::getHealthBarColor(double) const {
    return TileConstants::kColorHealthBarHigh;
}

void BaseTileExpansionDelegate::setTint(WorldMapTile& tile, const ColorB& color) const {
    WorldTileDelegate::setTint(tile, color);
    if (const Ref<ExpansionBuilding> shown = expansionOf(tile))
        shown->building->setTint(color);
}

// Resource expansions.

const StaticClass* ResourceTileExpansionDelegate::getStaticDataClass() const {
    return &ResourceTileExpansion::Class();
}

// Filled share from 0 to 1, or empty without a controller, an expansion row or a known amount. An
// amount of 250 with capacity 1000 gives 0.25, and 1200 is clamped to 1.
std::optional<double> ResourceTileExpansionDelegate::GetProgress(const WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return std::nullopt;
    const WorldMapTileData record = controller->getTileData(tile.locationId);
    if (!record.row("tile_expansion"_k).exists())
        return std::nullopt;
    const double capacity = TileExpansionUtils::GetResourceCapacityFromTile(record);
    const std::optional<double> amount = TileExpansionUtils::GetResourceAmountFromTile(record);
    if (!amount)
        return std::nullopt;
    // Avoids dividing by zero: without capacity, any positive amount counts as full and none as
    // empty.
    if (capacity <= 0)
        return *amount > 0 ? 1.0 : 0.0;
    return std::clamp(*amount / capacity, 0.0, 1.0);
}

void ResourceTileExpansionDelegate::finishIfNotConstructing(WorldMapTile& tile) const {
    // The bar's nodes have to exist first, as `refreshResourceBar` gives up when the frame node is
    // not found.
    setupHealthBar(tile, TileConstants::kVecResourceTileExpansionTimerNodeOffset,
                   TileConstants::kVecResourceTileExpansionTimerFrameOffset);
    refreshResourceBar(tile);
}

// The two marks are independent: the occupier's needs a controller that reports a player as owner,
// while the shield depends on the truce expiry alone.
void ResourceTileExpansionDelegate::handleOccupierAndPeaceShield(WorldMapTile& tile) const {
    WorldController* controller = tile.getDataSource();
    if (controller && controller->isOwnedByPlayer(tile.data))
        SetOverlayState(tile);
    if (WorldUtils::HasPeaceShield(tile.data.number("r_truce_expire_ts"_k)))
        UpdateTileShieldDelegate(tile);
}

void ResourceTileExpansionDelegate::safeTile(WorldMapTile& tile) const {
    toNumbers(tile,
              {"r_amount"_k, "r_gather_start_time"_k, "r_gather_duration"_k, "r_regen_start_time"_k,
               "r_regen_duration"_k, "army_load"_k},
              false);
    BaseTileExpansionDelegate::safeTile(tile);
}

void ResourceTileExpansionDelegate::setEmpty(WorldMapTile& tile) const {
    // The refresh keeps rescheduling itself, so it is cancelled before the tile is emptied;
    // `unload` does the same.
    cancelTimer(tile, kResourceTimer);
    if (const Ref<ExpansionBuilding> shown = expansionOf(tile))
        shown->building->setEmptySlot();
    WorldTileDelegate::setEmpty(tile);
}

void ResourceTileExpansionDelegate::unload(WorldMapTile& tile) const {
    cancelTimer(tile, kResourceTimer);
    BaseTileExpansionDelegate::unload(tile);
}

// Monuments.

const StaticClass* MonumentTileExpansionDelegate::getStaticDataClass() const {
    return &MonumentTileExpansion::Class();
}

// Several tiles may carry the same expansion row, but only the one whose own ids it names draws
// the monument. If the row names chunk 12, tile 40, then tile 41 of that chunk gets no detail and
// stays terrain.
bool MonumentTileExpansionDelegate::checkTileAndChunkIds(const WorldMapTile& tile, const Fields& expansion) const {
    return tile.chunk_id == expansion.integer("chunk_id"_k) && tile.tile_id == expansion.integer("tile_id"_k);
}

// A definition 2 tiles wide and 3 high gives 2 times the tile width by 3 times the tile height.
Vector3f MonumentTileExpansionDelegate::getDimensions(const WorldMapTile& tile) const {
    const auto [width, height] = getTileDimensions(tile);
    return {width * WorldMapTile::TILE_WIDTH, height * WorldMapTile::TILE_HEIGHT, 0};
}

// Garrisons.

const StaticClass* GarrisonTileExpansionDelegate::getStaticDataClass() const {
    return &GarrisonTileExpansion::Class();
}

Vector3f GarrisonTileExpansionDelegate::getDimensions(const WorldMapTile& tile) const {
    const auto [width, height] = getTileDimensions(tile);
    return {width * WorldMapTile::TILE_WIDTH, height * WorldMapTile::TILE_HEIGHT, 0};
}

void GarrisonTileExpansionDelegate::onTouch(WorldMapTile& tile) const {
    WorldTileDelegate::onTouch(tile);
    // A garrison that is disabled or under repair highlights nothing.
    if (tile.data.integer("repair_state"_k) != 0)
        return;
    const Fields expansion = expansionRecord(tile);
    const std::string uid = expansion.text("tile_expansion_uid"_k);
    const TileExpansion* definition = getStaticData(uid);
    if (!definition) {
        log::warning("Expansion design data does not exist for uid %s", uid);
        return;
    }
    const int level = expansion.integer("level"_k);
    const WorldUtils::ProvinceCoords at = WorldUtils::getProvinceCoordsFromIDs(tile.chunk_id, tile.tile_id);
    // The cast drops any fraction, so a radius of 0.6 becomes 0 and is refused below.
    const int radius = static_cast<int>(definition->getEffectRadius(level));
    if (radius <= 0) {
        log::warning("Garrison doesn't have a valid radius.");
        return;
    }
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    WorldController* controller = tile.getDataSource();
    if (!scene || !controller)
        return;
    // Holds ids rather than a tile reference, so that a tile is looked up afresh when its tint is
    // put back.
    struct Tinted {
        LocationParts at;
        std::optional<ColorB> before;
    };
    std::vector<Tinted> tinted;
    const int alliance = getOwnerAllianceId(tile);
    const std::int64_t owner = getOwnerUserId(tile);
    for (const WorldUtils::ProvinceCoords& place : WorldUtils::GetTilesInRadius(at.x, at.y, at.offset, radius)) {
        const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(place.x, place.y, place.offset);
        const Ref<WorldMapTile> other = scene->getWorldTileById(tile.province_id, ids.chunk_id, ids.tile_id);
        // Skips places for which the scene has no tile, and tile types that the garrison does not
        // affect at this level.
        if (!other || !definition->isTileTypeAffected(level, other->data.overlay()))
            continue;
        // The test for a positive id keeps two tiles without an alliance, both 0, from matching
        // each other.
        const bool sameAlliance = alliance > 0 && alliance == other->getOwnerAllianceId();
        // The garrison's tile record names no owner, so its owner is also compared as each delegate reads it.
        const bool sameOwner =
            controller->isOwnedBySamePlayer(other->data, tile.data) || (owner > 0 && owner == other->getOwnerUserId());
        if (!sameAlliance && !sameOwner)
            continue;
        // The earlier tint is recorded before the next line overwrites it with gold.
        tinted.push_back({{other->province_id, other->chunk_id, other->tile_id}, other->tint});
        other->setTint(TileConstants::kColorGold, true);
    }
    // The scene is captured weakly because it holds this listener; a strong reference would make
    // it keep itself alive. The list is copied, as the local one ends with this call.
    scene->addTileTouchListener([weakScene = Weak<WorldSceneBase>(scene), tinted] {
        const Ref<WorldSceneBase> shown = weakScene.lock();
        if (!shown)
            return;
        // Tiles that can no longer be found are passed over, and one that had no tint before goes
        // back to white.
        for (const Tinted& entry : tinted) {
            const Ref<WorldMapTile> other =
                shown->getWorldTileById(entry.at.province_id, entry.at.chunk_id, entry.at.tile_id);
            // A tile that something else has tinted since keeps that tint.
            if (other && other->tint == TileConstants::kColorGold)
                other->setTint(entry.before.value_or(TileConstants::kColorWhite), true);
        }
    });
}

} // namespace veldrane
