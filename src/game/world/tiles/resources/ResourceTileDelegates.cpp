/*
 * Draws the two kinds of resource tile and answers the player's actions on them. Both loadResource
 * methods clear the tile first, then build it up from the base terrain through art, borders and
 * plaque to the occupier's marks and the effects of the level. Plain tiles take their art from the
 * sheet constants by terrain and level, custom ones from their world-map object. The name plate
 * and the countdown work through objects and nodes stored on the tile under fixed names, which
 * later calls look up again.
 */
#include "game/world/tiles/resources/ResourceTileDelegates.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/resources/ResourceTilesPopupUtil.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <fmt/core.h>

#include <cmath>

namespace veldrane {

namespace {

constexpr double kLevelOffsetX = 5;
constexpr double kLevelOffsetY = 0;
// The timer is started and cancelled under this name, so all the calls must use the same one.
constexpr std::string_view kDespawnTimer = "despawnTimer";
constexpr std::string_view kCountdown = "despawn_timer_text";
// _loadCityPrefabNameplate stores the plate under this name and _updateNameplate finds it by it.
constexpr std::string_view kNameplateObject = "nameplate_obj";
constexpr std::string_view kNameplateNode = "nameplate_node";
/// The name's share of the plate prefab's text scale.
constexpr double kNameplateTextScale = 0.5;

// A key with no entry gives an empty text, which the callers take as no art.
std::string art(const std::string& key) {
    return SheetConstants::Get("WORLDART", key, "");
}

/// The level's effects while someone holds the tile, or while nobody does; anything but a list is none.
Value effectsOf(const Fields& level, bool owned) {
    const Value effects = level.field(owned ? "effects_occupied"_k : "effects_unoccupied"_k);
    return effects.isTable() ? effects : Value::list();
}

/// The measures of the plain tiles' name plate, taken from the first one drawn.
struct PlainNameplateCache final : Singleton<PlainNameplateCache> {
    WorldSceneUtils::NameplateCache cache;
};
// Kept apart from the plain tiles' cache, so that the measures of one kind of plate do not reach
// the other.
struct CustomNameplateCache final : Singleton<CustomNameplateCache> {
    WorldSceneUtils::NameplateCache cache;
};

/// The tile's name on a prefab plate under the text layer, in the prefab's own colours.
void showPrefabName(WorldMapTile& tile, WorldSceneUtils::NameplateCache& cache) {
    const std::string name = ResourceTileData::getDisplayName(tile).value_or("");
    // The name is captured by value because the callback may outlive this call. The cache is
    // captured by reference, so it must live at least as long as the callback; both callers pass
    // one held by a singleton.
    CustomResourceTileDelegateVariant::_loadCityPrefabNameplate(tile, [name, &cache](WorldMapTile& shown) {
        const auto& variant = WorldTileDelegateVariant::GetInstance();
        CustomResourceTileDelegateVariant::_updateNameplate(
            shown, WorldTileDelegate::getOverlayUnderTextNode(shown), name, std::nullopt,
            variant.kResourceTilePrefabNameplateScale, variant.kResourceTilePrefabNameplateYShift, cache);
    });
}

} // namespace

ResourceTileDelegate::Assets ResourceTileDelegate::GetAssets(WorldController& controller,
                                                             WorldMapLocation::Id locationId) {
    const WorldMapTileData record = controller.getTileData(locationId);
    const TileTerrain terrain = controller.getTileTerrain(locationId);
    // Water drawn with any texture but the standard one shares a single set of art, whatever its
    // exact texture.
    const bool odd_water = terrain.kind == WorldMapTile::kWater && terrain.texture != art("TILE_WATER");
    const std::string base = odd_water ? "TILE_RESOURCE_WATER" : fmt::format("TILE_RESOURCE_{}", terrain.kind);
    Assets assets{art(base), art(base + "_ICON")};
    // Art made for the level wins over the general art, and the icon stays the general one. For
    // level 5 the key ends in "_lv5"; when the sheet lacks it, the art found above stands. The key
    // is built from the terrain kind, so it is tried for odd water too.
    if (const std::string levelled = art(fmt::format("TILE_RESOURCE_{}_lv{}", terrain.kind, record.r_level()));
        !levelled.empty())
        assets.art = levelled;
    return assets;
}

void ResourceTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    // Clearing comes before any drawing, since a tile may be loaded again while it still shows its
    // former content.
    setEmpty(tile);
    _setBaseTerrain(tile);
    WorldController* controller = tile.getDataSource();
    // Without a data source the tile shows its base terrain and nothing more.
    if (!controller)
        return;
    const Assets assets = GetAssets(*controller, tile.locationId);
    if (!assets.art.empty()) {
        setTerrainOverlay(tile, assets.art);
        // The overlay node may be missing even after art was set, hence the check.
        if (tile.terrain_overlay_node)
            tile.terrain_overlay_node->setAutomationId(fmt::format(
                "worldmap.resource.{}.{}", controller->getTileTerrain(tile.locationId).kind, tile.data.r_level()));
    }
    if (!assets.icon.empty())
        addOverlay(tile, false, assets.icon, TileConstants::kVecTileSubImage, 0.5);
    _checkBorders(tile, province);
    if (WorldTileDelegateVariant::GetInstance().kResourceTilesUsePrefabNmeplates)
        showPrefabName(tile, PlainNameplateCache::GetInstance().cache);
    else
        addLevelText(tile, tile.data.r_level(), kLevelOffsetX, kLevelOffsetY);
    // True when anyone holds the tile, not just the person playing. It picks both the marks below
    // and which list of effects the level gives.
    const bool owned = controller->isOwnedByPlayer(tile.data);
    if (owned) {
        SetOverlayState(tile);
        if (WorldUtils::HasPeaceShield(tile.data.number("r_truce_expire_ts"_k)))
            UpdateTileShieldDelegate(tile);
    }
    // A tile with no data for its level is drawn without effects.
    if (const std::optional<Fields> level = ResourceTileData::GetLevelData(tile.data.object_id(), tile.data.r_level()))
        AddEffects(tile, effectsOf(*level, owned));
}

void CustomResourceTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    setEmpty(tile);
    _setBaseTerrain(tile);
    const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
    // All the art comes from this object, so a tile without one keeps only its bare terrain.
    if (!object) {
        log::error("Object Data doesn't exist for %s", tile.data.object_id());
        return;
    }
    setTerrainOverlay(tile, object->tile_image());
    if (const std::string sub = object->tile_sub_image(); !sub.empty())
        addOverlay(tile, false, sub, TileConstants::kVecTileSubImage, 0.5);
    _checkBorders(tile, province);
    // The emblem field alone marks a gift tile. Such a tile carries the emblem in place of a level
    // plaque or name plate.
    const bool gift = tile.data.has("r_alliance_emblem"_k);
    if (gift)
        addAllianceEmblem(tile, WorldTileDelegateVariant::GetInstance().kGiftTileAllianceEmblemOffsetCustomResource);
    // An object that is no resource tile is finished here: what follows concerns levels,
    // occupation and the countdown.
    if (!WorldMapTileData::IsResourceTile(tile.data))
        return;
    WorldController* controller = tile.getDataSource();
    const bool owned = controller && controller->isOwnedByPlayer(tile.data);
    // Filled only on the way to the level plaque. While it is empty, no level effects are added at
    // the end.
    std::optional<Fields> level;
    if (!gift && !tile.data.flag("hide_level"_k) &&
        WorldTileDelegateVariant::GetInstance().kCustomResourceTilesUsePrefabNmeplates) {
        showPrefabName(tile, CustomNameplateCache::GetInstance().cache);
    } else if (!gift && !tile.data.flag("hide_level"_k)) {
        const ResourceTileData* definition = ResourceTileData::GetByUID(object->ref_uid());
        level = definition ? definition->getLevelData(tile.data.r_level()) : std::nullopt;
        // The level's own flag hides just the number; its effects are still added below. The
        // tile's flag, checked earlier, skips the lookup as well.
        if (level && !level->flag("hide_level"_k))
            addLevelText(tile, tile.data.r_level(), kLevelOffsetX, kLevelOffsetY);
    }
    // The shield needs both an occupier and a truce that still runs; at the very second the truce
    // expires it is no longer drawn.
    if (owned && serverTime() < tile.data.number("r_truce_expire_ts"_k))
        UpdateTileShieldDelegate(tile);
    CustomResourceTileDelegateVariant::UpdateOccupyState(tile);
    if (level)
        AddEffects(tile, effectsOf(*level, owned));
    const Ref<Province> info = Province::getProvinceInfo(tile.province_id);
    // The countdown needs a known province that is a super wonder, and the feature switched on.
    if (info && info->isSuperWonder() && GameFeatureProvince::isActive("GCPResourceTileTimerFeature")) {
        // The health bar's frame carries the countdown text. It has to be set up before the first
        // refresh, because refreshCountdown cancels the timer when it finds no frame.
        setupHealthBar(tile, TileConstants::kVecMarketHealthOffset, TileConstants::kVecMarketHealthFrameOffset);
        updateHealthBar(tile, 0, TileConstants::kGoldTileTimerFrameScale.x);
        startTimer(tile, std::string(kDespawnTimer), 1, true, CustomResourceTileDelegateVariant::refreshCountdown);
        // The direct call puts the text up as part of this load, without relying on the timer.
        CustomResourceTileDelegateVariant::refreshCountdown(tile);
    }
}

void CustomResourceTileDelegate::setEmpty(WorldMapTile& tile) const {
    // The countdown stops before the nodes it writes to are cleared. As loadResource calls this
    // first, a reload ends the old countdown before it may start a new one.
    cancelTimer(tile, kDespawnTimer);
    WorldTileDelegate::setEmpty(tile);
}

void CustomResourceTileDelegate::unload(WorldMapTile& tile) const {
    // A tile can be unloaded without being emptied first, so the timer is cancelled here too.
    cancelTimer(tile, kDespawnTimer);
    WorldTileDelegate::unload(tile);
}

void ResourceTileDelegate::Info(WorldMapTile& tile) const {
    ResourceTilesPopupUtil::Open(tile);
}

void CustomResourceTileDelegate::Attack(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedAttack(tile);
}

void CustomResourceTileDelegate::Gather(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceOccupy(tile);
}

void CustomResourceTileDelegate::Info(WorldMapTile& tile) const {
    WorldController* controller = tile.getDataSource();
    // This asks about the person playing, unlike the ownership check in loadResource. Without a
    // controller the profile command is used.
    if (controller && controller->isOwnedByCurrentPlayer(tile.data))
        ResourceTilesPopupUtil::Open(tile);
    else
        WorldPopupCommands::onClickedProfile(tile);
}

void CustomResourceTileDelegate::Recall(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceRecall(tile);
}

void CustomResourceTileDelegate::Scout(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedScout(tile);
}

namespace CustomResourceTileDelegateVariant {

void refreshCountdown(WorldMapTile& tile) {
    const Ref<scenegraph::Node> frame = WorldTileDelegate::findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (!frame) {
        WorldTileDelegate::cancelTimer(tile, kDespawnTimer);
        return;
    }
    // Server time is rounded down and the result never falls below zero. With an expiry of 1000, a
    // time of 990.7 gives 10 seconds, and 1003.2 gives 0.
    const double remaining = std::max(0.0, tile.data.number("r_custom_expire_ts"_k) - std::floor(serverTime()));
    // The blank is a placeholder; the time is written into the node just below. Dividing by the
    // frame's scale cancels what the text inherits from its parent: at a frame scale of 2 the text
    // gets 0.25, which shows as 0.5.
    WorldTileDelegate::addTextOverlay(tile, " ", TileConstants::kGoldTileTimerOffset, TileConstants::kColorWhite,
                                      "small", frame, std::string(kCountdown), 0.5 / frame->getScale().x, 0.5, "timer");
    if (const Ref<scenegraph::TextNode> text =
            WorldTileDelegate::findChild(tile, kCountdown).as<scenegraph::TextNode>()) {
        text->setText(NumberFormatter::formatTimer(remaining));
        text->setColor(TileConstants::kColorWhite);
    }
}

void UpdateOccupyState(WorldMapTile& tile) {
    WorldTileDelegate::SetOverlayState(tile);
}

void _loadCityPrefabNameplate(WorldMapTile& tile, std::function<void(WorldMapTile&)> onLoadedCB) {
    WorldTileDelegate::loadPrefab(tile, WorldTileDelegateVariant::GetInstance().kResourceTilePrefabNmeplateName,
                                  std::string(kNameplateObject), std::string(kNameplateNode),
                                  {.ignore_prefab_rotation = true},
                                  [onLoadedCB](WorldMapTile& shown, const Ref<SceneObject>&) {
                                      // An empty callback is allowed, for a caller that only wants
                                      // the plate loaded.
                                      if (onLoadedCB)
                                          onLoadedCB(shown);
                                  });
}

void _updateNameplate(WorldMapTile& tile, const Ref<scenegraph::Node>& parent, const std::string& text,
                      std::optional<ColorB> bgColor, double scale, double yShift,
                      WorldSceneUtils::NameplateCache& nameplate_cache) {
    const Ref<SceneObject> object = WorldTileDelegate::findObject(tile, kNameplateObject);
    // Nothing happens until the prefab object is on the tile, so this belongs in or after the
    // callback of _loadCityPrefabNameplate.
    if (!object || !parent)
        return;
    const Ref<scenegraph::Node> node = object->getNode();
    node->setScale({scale, scale, scale});
    // The node moves only when it hangs elsewhere, so repeated updates do not detach it. The local
    // reference keeps it alive between the removal and the adding.
    if (node->getParent() != parent.get()) {
        node->removeFromParent();
        parent->addChild(node);
    }
    tile.transientNodes.push_back(node);
    // The node is scaled and placed even when the prefab is absent; only the text then goes
    // unwritten.
    if (const Ref<scenegraph::Node> prefab = object->getPrefab())
        WorldSceneUtils::UpdateSimpleNameplate(*prefab, text, bgColor, scale, yShift, kNameplateTextScale,
                                               nameplate_cache);
}

} // namespace CustomResourceTileDelegateVariant

} // namespace veldrane
