/*
 * Builds and tears down what a tile shows for a territory building. Loading first clears what an
 * earlier load left, then checks the tile's territory record, and on the anchor tile alone creates
 * the render building, the name plate and the army mark. What is made is stored on the tile
 * itself, so the methods keep no state of their own and find it again through the tile. The plate
 * is filled later, when its prefab reports that it has loaded, from the record as it stands then.
 * Starting text sizes and colours are shared by the plates through one run-wide cache.
 */
#include "game/alliance/war/TerritoryBuildingDelegate.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "game/cityscene/buildings/views/PrefabBuildingView.h"
#include "game/military/marches/Army.h"
#include "game/world/LevelPlaque.h"
#include "game/world/WorldMapTile.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

namespace veldrane {

namespace {

// These two keys are slots in tile.territory, which holds what was made for the tile; the received
// record is read from tile.data instead.
constexpr Key kRenderBuilding = "renderBuilding"_k;
constexpr Key kNameplateNode = "nameplate_node"_k;
// Key into tile.objects, where the plate's scene object stays until unload erases it.
constexpr std::string_view kNameplateObject = "territory.nameplate";

/// The render building of a tile, and the sprites of its level plaque, which live and go together.
struct TerritoryRenderBuilding final : Object {
    // Used without a null check by clearRenderBuilding and setTint, so it must be set before the
    // holder is stored in the tile.
    Ref<RenderBuildingBase> building;
    // The building is handed a pointer to this member, so the sprites must not be a local of the
    // method that creates the building.
    LevelSprites levelSprites;
};

/// What every territory name plate starts from, read off the first one that loads and kept for the run.
struct NameplateCache {
    // False until the first plate has been read; later plates then skip the reading and use the
    // stored values.
    bool values_updated = false;
    // A default here survives only where the first plate lacks the node to read from.
    Vector3f initial_top_text_size{1, 1, 1};
    ColorB initial_top_text_color{255, 255, 255, 255};
    Vector3f initial_bottom_text_size{1, 1, 1};
    ColorB initial_bottom_text_color{255, 255, 255, 255};
    ColorB initial_top_bg_color = TerritoryBuildingDelegate::kPrefabNameplateDarkBackgroundColor;
    // The font sizes are not read off the plate: cacheInitialValues leaves them alone, so 22 goes
    // into each update of the top text.
    double top_text_font_size = 22;
    double bottom_text_font_size = 16;
};

// Fetches the row on each call, so a caller sees the record as it is at that moment. The row may
// not exist, which checkDefinition tests.
Fields territoryOf(const WorldMapTile& tile) {
    return tile.data.row("territory"_k);
}

// Null when no building was created: the tile is not the anchor, its sprite layer was missing, or
// the building has been cleared.
Ref<TerritoryRenderBuilding> renderBuildingOf(const WorldMapTile& tile) {
    return tile.territory[kRenderBuilding].as<TerritoryRenderBuilding>();
}

// Null when the sheet lacks the id, so checkDefinition has to pass before a caller dereferences
// the result.
const TerritoryBuilding* definitionOf(const Fields& territory) {
    return TerritoryBuilding::Get(territory.integer("definition_id"_k));
}

/// Writes numbers in place of what the server sent, which the tile shares with its world; what cannot be read is 0.
void readNumbers(const Fields& territory) {
    // This is a handle on the record's own table, not a copy, so what is set here is what
    // territory returns afterwards.
    Value record = territory.values();
    for (const Key key : {"level"_k, "alliance_id"_k, "alliance_group_id"_k})
        record.set(key, record[key].optionalNumber().value_or(0));
}

/// False, with the error, for a tile without territory or whose building the sheet does not know.
bool checkDefinition(const WorldMapTile& tile, const Fields& territory) {
    // The record is tested before the definition, because the definition id is read from it; each
    // failure logs its own message.
    if (!territory.exists()) {
        log::error("No tile building data for tile:%s", tile.data.values().toString());
        return false;
    }
    if (!definitionOf(territory)) {
        log::error("Could not find building: %s", territory.field("definition_id"_k).toString());
        return false;
    }
    return true;
}

// Null before loadNameplate has stored the node and again after unload, which is how a late update
// notices that there is no plate to fill.
Ref<scenegraph::Node> nameplateNodeOf(const WorldMapTile& tile) {
    return tile.territory[kNameplateNode].as<scenegraph::Node>();
}

// Null both when the emblem class is not there and when it lacks the id; updateNameplate treats
// the two alike.
const StaticData* emblemOf(const Fields& territory) {
    const StaticClass* emblems = StaticData::FindClass("AllianceStaticEmblem");
    return emblems ? emblems->Get(territory.integer("static_emblem_id"_k)) : nullptr;
}

// Has to read the plate before the top text is updated, because the update takes these values as
// its starting size and colour.
void cacheInitialValues(const scenegraph::Node& nameplate, NameplateCache& cache) {
    if (const Ref<scenegraph::Node> top = nameplate.findNamedSubNode("top_text")) {
        cache.initial_top_text_size = top->getScale();
        cache.initial_top_text_color = top->getColor();
    }
    if (const Ref<scenegraph::Node> bottom = nameplate.findNamedSubNode("level_text")) {
        cache.initial_bottom_text_size = bottom->getScale();
        cache.initial_bottom_text_color = bottom->getColor();
    }
}

// A plate without the named node is left as it is.
void showSubNode(const scenegraph::Node& nameplate, std::string_view name, bool visible) {
    if (const Ref<scenegraph::Node> node = nameplate.findNamedSubNode(name))
        node->setVisible(visible);
}

} // namespace

void TerritoryBuildingDelegate::clearRenderBuilding(WorldMapTile& tile) {
    // This reference keeps the building alive to the end of the method, past the emptying of the
    // slot.
    const Ref<TerritoryRenderBuilding> shown = renderBuildingOf(tile);
    if (!shown)
        return;
    // The view was hung in the tile's sprite layer by createRenderBuilding, so it is detached here
    // explicitly.
    if (const Ref<scenegraph::Node> view = shown->building->getViewImpl())
        view->removeFromParent();
    // The level plaque stands in the tile's own level layer, which outlives the building.
    shown->building->removeLevelText();
    shown->building->unload();
    // With the slot empty a second call returns at once, so unload may follow preDelegateSwap.
    tile.territory.set(kRenderBuilding, Value());
}

// Node slot and scene object are dropped together. A plate that finishes loading afterwards finds
// the slot empty and is not filled.
void TerritoryBuildingDelegate::unload(WorldMapTile& tile) const {
    clearRenderBuilding(tile);
    tile.territory.set(kNameplateNode, Value());
    tile.objects.erase(std::string(kNameplateObject));
    WorldTileDelegate::unload(tile);
}

// Takes away the building only; the plate and the base delegate's part stay until unload.
void TerritoryBuildingDelegate::preDelegateSwap(WorldMapTile& tile) const {
    clearRenderBuilding(tile);
}

// Begins with unload, so loading the same tile again replaces the building and plate and does not
// stack a second set on the first.
void TerritoryBuildingDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    unload(tile);
    load(tile);
    // Done before the record is checked, so a tile with a missing or unknown building still gets
    // its ground.
    _setBaseTerrain(tile);
    const Fields territory = territoryOf(tile);
    if (!checkDefinition(tile, territory))
        return;
    // Must come before the level is read below and before the owner queries, which read the same
    // fields.
    readNumbers(territory);
    // A building that covers several tiles is drawn once, on its anchor.
    if (tile.chunk_id != territory.integer("chunk_id"_k) || tile.tile_id != territory.integer("tile_id"_k))
        return;
    // Only the anchor gets here. If the record names chunk 5, tile 10, then tile 11 of that chunk,
    // carrying the same record, has already returned with terrain but no building, plate or mark.
    // The dereference relies on checkDefinition having passed.
    const TerritoryBuilding& definition = *definitionOf(territory);
    if (const Ref<scenegraph::Node> levels = getLevelOverlayNode(tile))
        levels->setVisible(true);
    createRenderBuilding(tile, definition, territory.integer("level"_k));
    // Null when the tile had no lower sprite layer; the name, the plate and the mark below are
    // still added.
    if (const Ref<TerritoryRenderBuilding> shown = renderBuildingOf(tile)) {
        shown->building->startAnimationForState(ChooseState(tile, definition), true);
        // The tile holds its scene weakly, so the particle context is passed on only while the
        // scene is there.
        if (const Ref<WorldSceneBase> scene = tile.scene.lock())
            shown->building->setParticleContext(scene->getParticleContext());
    }
    _checkBorders(tile, province);
    // Worked out first so that isOwner is not even asked for a foreign enemy's building.
    const bool foreign = isForeignEnemy(tile);
    addEmpireName(tile, nullptr, !foreign && isOwner(tile));
    loadNameplate(tile);
    markOccupation(tile);
}

void TerritoryBuildingDelegate::createRenderBuilding(WorldMapTile& tile, const TerritoryBuilding& definition,
                                                     int level) {
    // Without the layer nothing is stored in the tile, and renderBuildingOf keeps returning null.
    const Ref<scenegraph::Node> layer = getSpriteLowerLayerNode(tile);
    if (!layer)
        return;
    // The width sets both scale and vertical offset: width 1 gives scale 1 and offset 0, width 3
    // gives scale 3 and offset 32 * 2 = 64.
    const auto width = static_cast<double>(definition.tile_width());
    const auto shown = make<TerritoryRenderBuilding>();
    shown->building = make<RenderBuildingBase>(&PrefabBuildingView::Create, Vector3f{0, 32 * (width - 1), 0},
                                               std::nullopt, Vector3f{width, width, 1});
    // Names the sheet class that the uid passed to setBuildingAsset belongs to, so it is set
    // before that call.
    shown->building->StaticDataClass = &TerritoryBuilding::Class();
    // Storing the holder in the tile keeps it, and the sprite list whose address is passed below,
    // alive after this method returns.
    tile.territory.set(kRenderBuilding, shown);
    if (const Ref<scenegraph::Node> view = shown->building->getViewImpl()) {
        layer->addChild(view);
        tile.transientNodes.push_back(view);
    }
    shown->levelSprites.clear();
    shown->building->setBuildingAsset(definition.uid(), definition.getTileAsset(level), level,
                                      getLevelOverlayNode(tile), &shown->levelSprites);
    // A tint given to the tile earlier could not reach a building that did not exist yet, so it is
    // applied to the new one here.
    if (tile.tint)
        shown->building->setTint(*tile.tint);
}

// The order of the tests is the priority: destroyed beats everything, then construction, then
// damage or repair, then power. A damaged building is thus shown as damaged even while it is
// powered.
std::string_view TerritoryBuildingDelegate::ChooseState(const WorldMapTile& tile, const TerritoryBuilding& definition) {
    const Fields territory = territoryOf(tile);
    // The drain record lies beside the territory record in the tile's data, not inside it.
    const AllianceTerritoryBuilding::Drain drain = TerritoryBuildingUtils::GetDrainInfo(tile.data.field("drain"_k));
    const bool completed = territory.number("completed_ts"_k) > 0;
    // A level that the sheet lacks has no durability, so such a building is never drawn as hurt.
    const bool durable = definition.levelData(territory.integer("level"_k)).number("durability"_k) > 0;
    // With amount 80 of total 100, a rate of -5 gives repairing and a rate of 5 gives damaged; at
    // rate 0 the building is hurt but falls through to the power states.
    const bool hurt = completed && durable && drain.amount < drain.total;
    // A powered stamp of 50 with a depowered stamp of 0 counts as powered; once the second stamp
    // is set as well, it does not.
    const bool powered = completed && territory.number("powered_ts"_k) > 0 && territory.number("depowered_ts"_k) == 0;
    if (territory.number("destroyed_ts"_k) > 0)
        return State::DESTROYED;
    if (!completed)
        return State::CONSTRUCTION;
    if (hurt && drain.rate < 0)
        return State::REPAIRING;
    if (hurt && drain.rate > 0)
        return State::DAMAGED;
    if (powered)
        return State::POWERED;
    // Answered from the border cache as last rebuilt. Land of any alliance counts, not just that
    // of the building's owner.
    const bool inTerritory = TerritoryManager::GetInstance().isOwned(tile.province_id, territory.integer("chunk_id"_k),
                                                                     territory.integer("tile_id"_k));
    // A building that powers itself is shown as starting up only while its tile is not yet owned
    // land; on owned land it is plainly unpowered.
    if (definition.self_powered() && !inTerritory)
        return State::POWERING_ON;
    return State::UNPOWERED;
}

// Only starts the load. The node is stored right after creation, and updateNameplate does the rest
// from the callback.
void TerritoryBuildingDelegate::loadNameplate(WorldMapTile& tile) {
    const Ref<scenegraph::Node> parent = getOverlayUnderTextNode(tile);
    if (!parent)
        return;
    // The callback holds the tile by reference and may come much later, hence the tile's guard
    // around it.
    const auto object = make<SceneObject>(SceneObjectData{
        .mesh = std::string(kPrefabNameplateName),
        .scale = {kPrefabNameplateScale, kPrefabNameplateScale, kPrefabNameplateScale},
        .loaded_callback = tile.guard([&tile](const Ref<scenegraph::Node>&) { updateNameplate(tile); })});
    parent->addChild(object->getNode());
    tile.transientNodes.push_back(object->getNode());
    tile.objects[std::string(kNameplateObject)] = object;
    // updateNameplate looks the plate up here and returns at once if the slot is empty.
    tile.territory.set(kNameplateNode, object->getNode());
}

// Repeats the checks made in loadResource, because the tile may have been unloaded or its record
// changed before the prefab arrived.
void TerritoryBuildingDelegate::updateNameplate(WorldMapTile& tile) {
    const Ref<scenegraph::Node> nameplate = nameplateNodeOf(tile);
    if (!nameplate)
        return;
    const Fields territory = territoryOf(tile);
    if (!checkDefinition(tile, territory))
        return;
    const TerritoryBuilding& definition = *definitionOf(territory);
    // Without an emblem the update stops before anything on the plate is touched.
    const StaticData* emblem = emblemOf(territory);
    if (!emblem) {
        log::error("No alliance emblem for tile:%s", tile.data.values().toString());
        return;
    }
    // The world image is preferred; the plain image is used when it is absent or empty.
    const std::string image = emblem->nonEmptyText("world_image"_k).value_or(emblem->text("image"_k));
    // Despite the node's name, the text put here is the building's display name, not its level.
    if (const Ref<scenegraph::TextNode> level = nameplate->findNamedSubNode("level_text").as<scenegraph::TextNode>()) {
        level->setVisible(true);
        level->setText(localize(definition.text("display_name"_k)));
    }
    // Only the bar is hidden. Its parent is switched on, so that other things hanging there can
    // show.
    if (const Ref<scenegraph::Node> bar = nameplate->findNamedSubNode("health_bar")) {
        bar->setVisible(false);
        if (scenegraph::Node* holder = bar->getParent())
            holder->setVisible(true);
    }
    showSubNode(*nameplate, "despawn_countdown", false);
    // Both nodes are needed for the owner's name. A plate lacking either keeps the changes made
    // above but gets no name, icon or position.
    if (!nameplate->findNamedSubNode("top_bg_container") || !nameplate->findNamedSubNode("top_text")) {
        log::error("Could not find top_bg_container or top_textfor: %s", territory.field("definition_id"_k).toString());
        return;
    }
    const AllianceController& alliance = AllianceController::GetInstance();
    const auto owner = static_cast<TerritoryVISMap::AllianceId>(territory.integer64("alliance_id"_k));
    // The player's own alliance takes the friend colour and every other owner the enemy colour,
    // from the same source as the territory map.
    const TerritoryVISMap::Texel texel = owner == static_cast<TerritoryVISMap::AllianceId>(alliance.getAllianceId())
                                             ? TerritoryVISMap::colorForFriendAlliance(owner)
                                             : TerritoryVISMap::colorForEnemyAlliance(owner);
    // Only the first three channels of the texel are used; alpha is fixed at 255.
    const ColorB tint{double(texel[0]), double(texel[1]), double(texel[2]), 255};
    NameplateCache& cache = Runtime::get<NameplateCache>();
    // The first plate to get this far fills the cache. Plates that stopped above, for want of an
    // emblem or a node, leave it unfilled for the next one.
    if (!cache.values_updated) {
        cache = NameplateCache{};
        cache.values_updated = true;
        cacheInitialValues(*nameplate, cache);
    }
    // Tag "ABC" and name "North" give "[ABC] North".
    const std::string name = "[" + territory.text("alliance_tag"_k) + "] " + territory.text("alliance_name"_k);
    const double shift =
        WorldSceneUtils::UpdatePrefabNameplateText(*nameplate,
                                                   {.background_node = "top_bg_container",
                                                    .background = "top_nameplate_bg",
                                                    .text_node = "top_text",
                                                    .initial_text_size = cache.initial_top_text_size,
                                                    .font_size = cache.top_text_font_size,
                                                    .tint = tint,
                                                    .initial_text_color = cache.initial_top_text_color,
                                                    .minimum_length_scale = kPrefabNameplateTextNodeMinimumLengthScale},
                                                   name);
    if (const Ref<scenegraph::SpriteNode> icon = nameplate->findNamedSubNode("icon_node").as<scenegraph::SpriteNode>())
        icon->setSprite(make<scenegraph::Sprite>(WorldTileDelegate::ServerArtName(image)));
    const scenegraph::Node* parent = nameplate->getParent();
    // No parent, or a parent scaled to 0, counts as scale 1, so the division below has a usable
    // divisor.
    const double parentScale = parent && parent->getScale().y != 0 ? parent->getScale().y : 1;
    // Moves the plate back by half the shift returned above, in plate scale: a shift of 40 gives x
    // = -0.5 * 40 * 0.25 = -5. Dividing by the parent's scale keeps the drop constant: at parent
    // scale 2, y is -18 / 2 = -9.
    nameplate->setPosition({-0.5 * shift * kPrefabNameplateScale, kPrefabNameplateYShift / parentScale, 0});
}

void TerritoryBuildingDelegate::markOccupation(WorldMapTile& tile) {
    const Fields territory = territoryOf(tile);
    const int chunk = territory.integer("chunk_id"_k);
    const int tileId = territory.integer("tile_id"_k);
    // Any of the player's armies at work there marks it, whichever order the armies come in.
    bool occupied = false;
    // Province, chunk and tile must all match and the army must be BUSY; one in another state with
    // the same destination does not count.
    for (const Ref<Army>& army : Army::GetAll())
        if (army->integer("dest_province_id"_k) == tile.province_id && army->integer("dest_chunk_id"_k) == chunk &&
            army->integer("dest_tile_id"_k) == tileId && army->state() == Army::State::BUSY)
            occupied = true;
    // Without such an army neither overlay nor tint is touched.
    if (!occupied)
        return;
    addOverlay(tile, true, SheetConstants::Get("WORLDART", "OVERLAY_OCCUPY_YOU", ""), TileConstants::kVecOccupyYou, 1);
    tile.setTint(TileConstants::kColorLightRed);
}

// Once readNumbers has run on the tile, an id that could not be read comes back as 0.
int TerritoryBuildingDelegate::getOwnerAllianceId(const WorldMapTile& tile) const {
    return territoryOf(tile).integer("alliance_id"_k);
}

int TerritoryBuildingDelegate::getOwnerAllianceGroupId(const WorldMapTile& tile) const {
    return territoryOf(tile).integer("alliance_group_id"_k);
}

std::string TerritoryBuildingDelegate::getOwnerAllianceTag(const WorldMapTile& tile) const {
    return territoryOf(tile).text("alliance_tag"_k);
}

std::string TerritoryBuildingDelegate::getOwnerAllianceGroupTag(const WorldMapTile& tile) const {
    return territoryOf(tile).text("alliance_group_tag"_k);
}

// The same colour whoever owns the building.
ColorB TerritoryBuildingDelegate::getOwnerEmpireNameTextColor(const WorldMapTile&) const {
    return WorldTileDelegateVariant::GetInstance().kColorMyExpansion;
}

// The ratio is ignored; the plate keeps its health bar hidden in any case.
ColorB TerritoryBuildingDelegate::getHealthBarColor(double) const {
    return TileConstants::kColorHealthBarHigh;
}

// The render building is kept apart from the base delegate's part, so it is tinted separately;
// where none is stored, the base call is all that happens.
void TerritoryBuildingDelegate::setTint(WorldMapTile& tile, const ColorB& color) const {
    WorldTileDelegate::setTint(tile, color);
    if (const Ref<TerritoryRenderBuilding> shown = renderBuildingOf(tile))
        shown->building->setTint(color);
}

} // namespace veldrane
