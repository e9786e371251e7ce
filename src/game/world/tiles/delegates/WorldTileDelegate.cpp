/*
 * Builds, fills, empties and tears down the scene nodes of a map tile, and holds the drawing
 * helpers that delegates share. loadResource calls load for a new tile or setEmpty for one already
 * built, then sets the ground and border tint; further art goes through addOverlay and
 * addTextOverlay. State lives in the WorldMapTile: unnamed nodes go to transientNodes and vanish
 * at setEmpty, while named ones go to childNodes and, the character apart, are reused until
 * unload. The layer nodes exist between load and unload, and addOverlay draws nothing without
 * them.
 */
#include "game/world/tiles/delegates/WorldTileDelegate.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/world/LevelPlaque.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/TileTextConstantsVariant.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veldrane {

namespace {

using Layer = WorldTileDelegate::Layer;

// load makes one node for each entry. A layer left out here would have no node, so getLayerNode
// would return null and art meant for that layer would be dropped.
constexpr std::array kLayers{Layer::SpriteLower, Layer::TileOverlay, Layer::Level,    Layer::NameBackground,
                             Layer::UnderText,   Layer::Text,        Layer::OverText, Layer::Army};

/// The layers of a tile's label, drawn above every tile's art, and the tile's army, which stands over its label.
constexpr bool isLabelLayer(Layer layer) {
    return layer == Layer::Level || layer == Layer::NameBackground || layer == Layer::UnderText ||
           layer == Layer::Text || layer == Layer::OverText || layer == Layer::Army;
}

// Key in tile.objects for a terrain overlay that is a prefab; a plain image has no entry under it.
constexpr std::string_view kOverlayObject = "terrain_overlay";
constexpr std::string_view kCharacterNode = "character";

bool isPrefab(std::string_view image) {
    return image.find(".qdpf") != std::string_view::npos;
}

Ref<scenegraph::Sprite> spriteFor(WorldMapTile& tile, const std::string& image) {
    if (const Ref<WorldSceneBase> scene = tile.scene.lock())
        return scene->getSharedSprite(image);
    return make<scenegraph::Sprite>(image);
}

} // namespace

// Rebuilds the nodes with the bare ground and border tint; the object on the tile is not drawn
// again until loadResource runs. unload has to come first, as load returns at once while isLoaded
// is set.
void WorldTileDelegate::reloadTile(WorldMapTile& tile, const Province* province) const {
    unload(tile);
    load(tile);
    _setBaseTerrain(tile);
    _checkBorders(tile, province);
}

// Builds three separate roots: node for the art, labelNode for the label and army, terrainNode for
// the ground. Each gets the same position and order, so code that moves or tints a tile must treat
// all three.
void WorldTileDelegate::load(WorldMapTile& tile) {
    if (tile.isLoaded)
        return;
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    tile.node = make<scenegraph::Node>();
    tile.node->setPosition(tile.getWorldPosition());
    // Southern tiles stand in front of northern ones.
    tile.node->setSortOrder(-tile.getWorldPosition().y);
    tile.labelNode = make<scenegraph::Node>();
    tile.labelNode->setPosition(tile.getWorldPosition());
    tile.labelNode->setSortOrder(-tile.getWorldPosition().y);
    for (const Layer layer : kLayers) {
        const auto child = make<scenegraph::Node>();
        child->setSortOrder(static_cast<int>(layer));
        (isLabelLayer(layer) ? tile.labelNode : tile.node)->addChild(child);
    }
    // Found by searching the children just added, so this has to follow the loop.
    tile.tile_overlay = getLayerNode(tile, Layer::TileOverlay);
    tile.terrainNode = make<scenegraph::SpriteNode>();
    tile.terrainNode->setPosition(tile.getWorldPosition());
    // Their ground too: where two tiles share an edge, the southern one lies on top whichever was loaded first.
    tile.terrainNode->setSortOrder(-tile.getWorldPosition().y);
    if (scene)
        scene->attachTileNodes(tile);
    // The tile keeps its tint across an unload; its new nodes take it.
    if (tile.tint)
        tile.setTint(*tile.tint, true);
    // Set before the callbacks run, so a callback that asks for the tile to be loaded finds it
    // ready and does not build the nodes twice.
    tile.isLoaded = true;
    tile.runLoadAssetCallbacks();
}

Ref<scenegraph::Node> WorldTileDelegate::getLayerNode(WorldMapTile& tile, Layer layer) {
    const Ref<scenegraph::Node>& holder = isLabelLayer(layer) ? tile.labelNode : tile.node;
    if (!holder)
        return {};
    // Each layer's node keeps the layer's number as its order among its siblings.
    const auto& children = holder->getChildren();
    const auto found = std::ranges::find_if(
        children, [&](const Ref<scenegraph::Node>& child) { return child->getSortOrder() == static_cast<int>(layer); });
    return found == children.end() ? Ref<scenegraph::Node>() : *found;
}

void WorldTileDelegate::_setBaseTerrain(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return;
    const TileTerrain terrain = controller->getTileTerrain(tile.locationId);
    setTerrain(tile, terrain.texture, terrain.kind);
}

// Greys a tile outside the current city's province if its delegate agrees. With no current city,
// every province counts as foreign.
void WorldTileDelegate::_checkBorders(WorldMapTile& tile, const Province* province) {
    const Ref<City> city = City::current();
    const bool foreign = !city || !city->isInThisProvince(tile.province_id);
    // Just the grey is lifted again, by comparing the tint with it: the light red that
    // SetOverlayState gives an occupied tile stays. Without a province a grey tile stays grey.
    if (foreign && tile.delegate && tile.delegate->shouldGrayForeignProvince(tile))
        tile.setTint(TileConstants::kColorGrey);
    else if (province && tile.tint && *tile.tint == TileConstants::kColorGrey)
        tile.setTint(TileConstants::kColorWhite);
}

void WorldTileDelegate::setTerrain(WorldMapTile& tile, const std::string& texture, std::optional<int> kind) {
    if (!tile.terrainNode)
        return;
    if (kind)
        tile.childNodes.erase("terrain_kind_" + std::to_string(*kind));
    tile.terrainNode->setSprite(texture.empty() ? Ref<scenegraph::Sprite>() : spriteFor(tile, texture));
}

void WorldTileDelegate::setTerrainOverlay(WorldMapTile& tile, const std::string& image) {
    setTerrainOverlay(tile, image, {});
}

// A plain image is drawn at once and ready is called before this returns. A prefab calls ready
// from its load callback, so callers must cope with both. When nothing can be drawn, ready is not
// called.
void WorldTileDelegate::setTerrainOverlay(WorldMapTile& tile, const std::string& image,
                                          std::function<void(const Ref<scenegraph::Node>&)> ready) {
    if (tile.terrain_overlay_node)
        tile.terrain_overlay_node->removeFromParent();
    tile.terrain_overlay_node.reset();
    tile.objects.erase(std::string(kOverlayObject));
    if (!isPrefab(image)) {
        // Within the TileOverlay layer, -1 puts the overlay beneath the stickers at -0.5, the glow
        // at -0.25 and the name plate at 0.
        tile.terrain_overlay_node = addOverlay(tile, false, image, {}, 1, -1);
        if (ready && tile.terrain_overlay_node)
            ready(tile.terrain_overlay_node);
        return;
    }
    const Ref<scenegraph::Node> parent = getTileOverlayNode(tile);
    if (!parent)
        return;
    const auto object = make<SceneObject>(
        SceneObjectData{.mesh = image, .loaded_callback = tile.guard([ready](const Ref<scenegraph::Node>& prefab) {
                            if (ready && prefab)
                                ready(prefab);
                        })});
    object->getNode()->setSortOrder(-1);
    parent->addChild(object->getNode());
    tile.terrain_overlay_node = object->getNode();
    tile.objects[std::string(kOverlayObject)] = object;
}

// Returns the overlay in place if it is a prefab made from this very file, so a caller can tell
// whether it has to be replaced. A plain image or another prefab gives null.
Ref<SceneObject> WorldTileDelegate::getTerrainOverlayObject(const WorldMapTile& tile, std::string_view image) {
    const auto found = tile.objects.find(kOverlayObject);
    if (found == tile.objects.end())
        return {};
    const Ref<SceneObject> object = found->second.as<SceneObject>();
    return object && object->getMesh() == image ? object : Ref<SceneObject>();
}

void WorldTileDelegate::addBlockTileArt(WorldMapTile& tile) {
    setTerrain(tile, SheetConstants::Get("WORLDART", "TILE_BLOCK_1", ""));
}

void WorldTileDelegate::addBiome(WorldMapTile& tile, const std::string& texture, const Vector3f& position,
                                 double scale) {
    const Ref<scenegraph::SpriteNode> biome = addOverlay(tile, false, texture, position, scale, -0.5);
    if (biome)
        tile.transientNodes.push_back(biome);
}

// Draws an image in the layer over the text or in the one for tile art. A named call reuses the
// node of that name, which keeps its first layer, and also its old order and tint when none are
// given. An unnamed call makes a new node each time. An empty image returns null and leaves an
// earlier node of that name as it was.
Ref<scenegraph::SpriteNode> WorldTileDelegate::addOverlay(WorldMapTile& tile, bool overlay, const std::string& image,
                                                          const Vector3f& position, double scale,
                                                          std::optional<double> sortOrder, std::optional<ColorB> tint,
                                                          const std::string& name) {
    const Ref<scenegraph::Node> parent = getLayerNode(tile, overlay ? Layer::OverText : Layer::TileOverlay);
    if (!parent || image.empty())
        return {};
    Ref<scenegraph::SpriteNode> node;
    if (!name.empty()) {
        if (const auto found = tile.childNodes.find(name); found != tile.childNodes.end())
            node = found->second.as<scenegraph::SpriteNode>();
    }
    if (!node) {
        node = make<scenegraph::SpriteNode>();
        parent->addChild(node);
        if (name.empty())
            tile.transientNodes.push_back(node);
        else
            tile.childNodes[name] = node;
    }
    node->setSprite(spriteFor(tile, image));
    node->setPosition(position);
    node->setScale({scale, scale, 1});
    if (sortOrder)
        node->setSortOrder(*sortOrder);
    if (tint)
        node->setColor(*tint);
    return node;
}

double WorldTileDelegate::addTextOverlay(WorldMapTile& tile, const std::string& text, const Vector3f& position,
                                         const ColorB& color, std::string_view size, const std::string& name) {
    return addTextOverlay(tile, text, position, color, size, {}, name);
}

// Returns the measured width of the text, which addEmpireName needs for its plate, or 0 when there
// is no node to draw under. A named text is reused as in addOverlay, but an empty text is still
// set, which blanks the node.
double WorldTileDelegate::addTextOverlay(WorldMapTile& tile, const std::string& text, const Vector3f& position,
                                         const ColorB& color, std::string_view size,
                                         const Ref<scenegraph::Node>& parentNode, const std::string& name,
                                         double xScale, double yScale, std::string_view font) {
    const Ref<scenegraph::Node> parent = parentNode ? parentNode : getLayerNode(tile, Layer::Text);
    if (!parent)
        return 0;
    Ref<scenegraph::TextNode> node;
    if (!name.empty()) {
        if (const Ref<scenegraph::Node> found = findChild(tile, name))
            node = found.as<scenegraph::TextNode>();
    }
    if (!node) {
        node = make<scenegraph::TextNode>();
        node->setName(name);
        parent->addChild(node);
        if (name.empty())
            tile.transientNodes.push_back(node);
        else
            tile.childNodes[name] = node;
    }
    // Names of other players come as they typed them: they are shown as text and never read as markup.
    node->setText(text);
    node->setFont(font.empty() ? TileConstants::kFontFace : font,
                  size == "medium" ? TileConstants::kFontMedium : TileConstants::kFontSmall);
    node->setColor(color);
    node->setPosition(position);
    node->setScale({xScale, yScale, 1});
    return node->getTextSize().w;
}

// Adds a plaque at the standard place, shifted by the offsets. It is filled before it is attached,
// so a level below 1 or a missing scene leaves nothing on the tile.
void WorldTileDelegate::addLevelText(WorldMapTile& tile, int level, double xOffset, double yOffset,
                                     std::optional<ColorB> plaqueColor) {
    const Ref<scenegraph::Node> parent = getLayerNode(tile, Layer::Level);
    if (!parent)
        return;
    const auto plaque = make<scenegraph::SpriteNode>();
    if (!populateLevelText(tile, *plaque, level))
        return;
    plaque->setPosition({TileConstants::kLevelSpritePos.x + xOffset, TileConstants::kLevelSpritePos.y + yOffset, 0});
    if (plaqueColor)
        plaque->setColor(*plaqueColor);
    parent->addChild(plaque);
    tile.transientNodes.push_back(plaque);
}

// Puts the plate and its digits on a node that the caller owns. The size is chosen from the level
// once and used for both, so that the digits fit the plate. On false the node is untouched.
bool WorldTileDelegate::populateLevelText(WorldMapTile& tile, scenegraph::SpriteNode& node, int level) {
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    if (!scene || level < 1)
        return false;
    const PlaqueParams params = WorldUtils::GetLevelParams();
    const PlaqueSize size = WorldUtils::GetPlaqueSizeForLevel(level);
    const Ref<scenegraph::Sprite> plate = WorldUtils::GetPlaqueSprite(size, params, scene->levelSprites());
    if (!plate)
        return false;
    node.setSprite(plate);
    WorldUtils::AddPlaqueLevelDigits(WorldUtils::PopulatePlaqueSpriteDigits(size, level, params, scene->levelSprites()),
                                     node, params, size);
    return true;
}

// Returns the object without waiting for its file to load. The object is filed under objectName
// and its node under nodeName, but the node gets no parent here, so placing it in the scene is up
// to the caller.
Ref<SceneObject> WorldTileDelegate::loadPrefab(WorldMapTile& tile, const std::string& file,
                                               const std::string& objectName, const std::string& nodeName,
                                               TilePrefabOptions options,
                                               std::function<void(WorldMapTile&, const Ref<SceneObject>&)> loaded) {
    const auto object = make<SceneObject>(SceneObjectData{
        .mesh = file, .loaded_callback = tile.guard([&tile, objectName, loaded](const Ref<scenegraph::Node>& prefab) {
            // Looked up by name when the load ends rather than captured: if the entry is gone by
            // then, loaded is not called, and if it was replaced, loaded gets the object that now
            // has the name.
            const Ref<SceneObject> kept = findObject(tile, objectName);
            if (prefab && kept && loaded)
                loaded(tile, kept);
        })});
    if (!options.ignore_prefab_rotation) {
        if (const std::optional<Quaternion> turn = WorldSceneUtils::PrefabRotation())
            object->getNode()->setRotation(*turn);
    }
    tile.objects[objectName] = object;
    registerChild(tile, nodeName, object->getNode());
    return object;
}

Ref<SceneObject> WorldTileDelegate::findObject(const WorldMapTile& tile, std::string_view name) {
    const auto found = tile.objects.find(name);
    return found == tile.objects.end() ? Ref<SceneObject>() : found->second.as<SceneObject>();
}

// Both parts are named, so a repeated call moves them instead of adding a second bar. Order 2 puts
// the fill above the frame at 1, and updateHealthBar finds the fill by its name.
void WorldTileDelegate::setupHealthBar(WorldMapTile& tile, const Vector3f& barOffset, const Vector3f& frameOffset) {
    addOverlay(tile, true, "wm_healthbar_frame.png", frameOffset, 1, 1, {}, "health_frame_overlay");
    addOverlay(tile, true, "wm_healthbar_fill.png", barOffset, 1, 2, {}, "health_overlay");
}

void WorldTileDelegate::updateHealthBar(WorldMapTile& tile, double ratio, double scale) {
    const auto found = tile.childNodes.find("health_overlay");
    if (found == tile.childNodes.end())
        return;
    // A ratio of 0.4 at scale 0.5 gives the fill a width factor of 0.2 and a height factor of 0.5;
    // a ratio of 1.3 is drawn as full. The colour follows the clamped ratio, not the width.
    const double clamped = std::clamp(ratio, 0.0, 1.0);
    found->second->setScale({clamped * scale, scale, 1});
    found->second->setColor(tile.delegate ? tile.delegate->getHealthBarColor(clamped) : TileConstants::kColorWhite);
}

// The base step of a delegate's loading: a tile already built keeps its nodes and is just emptied.
// Emptying comes first, so that an occupation's red is gone before _checkBorders settles the tint.
void WorldTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    else
        setEmpty(tile);
    _setBaseTerrain(tile);
    _checkBorders(tile, province);
}

void WorldTileDelegate::setEmpty(WorldMapTile& tile) const {
    // Each delegate ends its own timers here; some, such as a city's defence, run on across loads.
    tile.removeTileEffect();
    // An occupation's tint goes with its mark; the load that draws the mark again tints the tile again.
    if (tile.tint == TileConstants::kColorLightRed)
        tile.setTint(TileConstants::kColorWhite);
    // Named children other than the character stay and are reused by the next load, so a delegate
    // that no longer wants one must remove it itself.
    for (const Ref<scenegraph::Node>& node : tile.transientNodes)
        node->removeFromParent();
    tile.transientNodes.clear();
    if (tile.terrain_overlay_node) {
        tile.terrain_overlay_node->removeFromParent();
        tile.terrain_overlay_node.reset();
    }
    tile.objects.erase(std::string(kOverlayObject));
    // AddCharaterNode files the character by name so that it can be replaced, yet it goes with the
    // load it was drawn for and is cleared here like a transient node.
    if (const Ref<scenegraph::Node> character = findChild(tile, kCharacterNode)) {
        character->removeFromParent();
        tile.childNodes.erase(std::string(kCharacterNode));
    }
}

void WorldTileDelegate::unload(WorldMapTile& tile) const {
    // Icon work queued for the tile must not run once it is gone.
    TileOverlayManager::GetInstance().removeOverlayUpdates(tile.getTileKey());
    // Runs the delegate's own cleanup while its nodes still exist, so it has to come before the
    // roots are dropped.
    setEmpty(tile);
    // setEmpty may leave timers running for the next load; here they must end, since their
    // callbacks would meet a tile without nodes.
    tile.cancelTimers();
    for (const auto& [name, node] : tile.childNodes)
        node->removeFromParent();
    tile.childNodes.clear();
    if (tile.node)
        tile.node->removeFromParent();
    if (tile.labelNode)
        tile.labelNode->removeFromParent();
    if (tile.terrainNode)
        tile.terrainNode->removeFromParent();
    tile.node.reset();
    tile.labelNode.reset();
    tile.terrainNode.reset();
    tile.tile_overlay.reset();
    tile.objects.clear();
    tile.removeTileEffect();
    tile.isLoaded = false;
}

void WorldTileDelegate::unloadAssets(WorldMapTile& tile) const {
    setEmpty(tile);
}

// A full unload rather than setEmpty, because named children survive setEmpty and the next
// delegate could otherwise pick up a node of the same name with the old order and tint.
void WorldTileDelegate::preDelegateSwap(WorldMapTile& tile) const {
    unload(tile);
}

bool WorldTileDelegate::isTileObjectInfoUnchanged(const WorldMapTile&) const {
    return true;
}

bool WorldTileDelegate::shouldGrayForeignProvince(const WorldMapTile&) const {
    return true;
}

Vector3f WorldTileDelegate::getDimensions(const WorldMapTile&) const {
    return {WorldMapTile::TILE_WIDTH, WorldMapTile::TILE_HEIGHT, 0};
}

std::string WorldTileDelegate::getOwnerEmpireName(const WorldMapTile& tile) const {
    return tile.data.text("empire_name"_k);
}

std::int64_t WorldTileDelegate::getOwnerUserId(const WorldMapTile& tile) const {
    return tile.data.user_id();
}

int WorldTileDelegate::getOwnerEmpireId(const WorldMapTile& tile) const {
    return tile.data.empire_id();
}

int WorldTileDelegate::getOwnerAllianceId(const WorldMapTile& tile) const {
    return tile.data.alliance_id();
}

int WorldTileDelegate::getOwnerAllianceGroupId(const WorldMapTile& tile) const {
    return tile.data.integer("alliance_group_id"_k);
}

std::string WorldTileDelegate::getOwnerAllianceTag(const WorldMapTile& tile) const {
    return tile.data.text("alliance_tag"_k);
}

std::string WorldTileDelegate::getOwnerAllianceGroupTag(const WorldMapTile& tile) const {
    return tile.data.text("alliance_group_tag"_k);
}

// The player's own tile is tested first, since it can carry the alliance's id as well and would
// otherwise be coloured as an ally's.
ColorB WorldTileDelegate::getOwnerEmpireNameTextColor(const WorldMapTile& tile) const {
    if (isOwner(tile))
        return TileConstants::kColorSelfName;
    if (IsOwnerAllianceMember(getOwnerAllianceId(tile)))
        return TileConstants::kColorAllyName;
    return TileConstants::kColorEnemyName;
}

// The bounds belong to the lower band: exactly 0.5 is medium and exactly 0.25 is low.
ColorB WorldTileDelegate::getHealthBarColor(double ratio) const {
    return ratio > 0.5 ? TileConstants::kColorHealthBarHigh
                       : (ratio > 0.25 ? TileConstants::kColorHealthBarMedium : TileConstants::kColorHealthBarLow);
}

// The glow is named, so playing it again changes the one node rather than stacking another.
// Stopping it when none is shown does nothing.
void WorldTileDelegate::glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const {
    if (play)
        addOverlay(tile, false, image, {}, 1, -0.25, TileConstants::kColorGlow, "glow");
    else if (const auto found = tile.childNodes.find("glow"); found != tile.childNodes.end()) {
        found->second->removeFromParent();
        tile.childNodes.erase(found);
    }
}

void WorldTileDelegate::onTouch(WorldMapTile&) const {}

// None of the three roots is the parent of another, so each has to be coloured, and one that is
// missing is skipped.
void WorldTileDelegate::setTint(WorldMapTile& tile, const ColorB& color) const {
    if (tile.terrainNode)
        tile.terrainNode->setColor(color);
    if (tile.node)
        tile.node->setColor(color);
    if (tile.labelNode)
        tile.labelNode->setColor(color);
}

void WorldTileDelegate::Attack(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedAttack(tile);
}
void WorldTileDelegate::Rally(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedWar(tile);
}
void WorldTileDelegate::Info(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedProfile(tile);
}
void WorldTileDelegate::EnterCity(WorldMapTile& tile) const {
    WorldPopupCommands::onEnterCity(tile.data.city_id());
}
void WorldTileDelegate::BuffCity(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedProfile(tile);
}
void WorldTileDelegate::Reinforce(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedReinforceCity(tile);
}
void WorldTileDelegate::Scout(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedScout(tile);
}
void WorldTileDelegate::BattleMark(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedBattleMark(tile);
}
void WorldTileDelegate::HeroAttack(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedHeroAttack(tile);
}
void WorldTileDelegate::Recall(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceRecall(tile);
}
void WorldTileDelegate::Gather(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceOccupy(tile);
}

// Records that the tile's defender is under attack and from which side, then marks the tile dirty;
// nothing is drawn here. A tile with no creature, PvE city, market, city or private objective is
// left as it was.
void WorldTileDelegate::PlayAttack(WorldMapTile& tile, std::optional<Vector2f> towardsAttacker) {
    using namespace WorldMapTileObject;
    int overlay = tile.data.overlay();
    // The player's own objective stands on a tile that shows nothing to others: a real-time one is fought as a
    // creature, any other as a PvE city.
    if (overlay == kObjectNone && !tile.data.flag("ignore_private_tile_obj"_k))
        if (const Ref<UserPrivateTile> objective = WorldMapTileData::GetPrivateTile(tile.data))
            overlay = objective->isRTCType() ? kObjectCreature : kObjectPveCity;
    // Stored even when the side is unknown, so that an empty value replaces the direction of an
    // earlier attack.
    const Value direction = towardsAttacker ? Value{{"x", towardsAttacker->x}, {"y", towardsAttacker->y}} : Value();
    if (overlay == kObjectCreature || overlay == kObjectPveCity || overlay == kObjectMarket) {
        Value& kind = overlay == kObjectPveCity ? tile.pve_city : tile.creature;
        kind.set("mode", WorldMapTile::kCreatureDefending);
        kind.set("dirVector", direction);
    } else if (overlay == kObjectCity) {
        tile.combat.set("mode", WorldMapTile::kCreatureDefending);
        // A city takes an angle in radians instead of a vector: an attacker towards (1, 0) gives
        // 0, and one towards (0, 1) gives about 1.57.
        tile.combat.set("rot", towardsAttacker ? Value(std::atan2(towardsAttacker->y, towardsAttacker->x)) : Value());
    } else {
        return;
    }
    tile.markDirty();
}

bool WorldTileDelegate::isOwner(const WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    return controller && controller->isOwnedByCurrentPlayer(tile.data);
}

bool WorldTileDelegate::isForeignEnemy(const WorldMapTile& tile) {
    return tile.data.flag("is_invader"_k);
}

std::string_view WorldTileDelegate::getAutomationIdOwnerType(const WorldMapTile& tile) {
    if (isOwner(tile))
        return "self";
    return IsOwnerAllianceMember(tile.data.alliance_id()) ? "ally" : "enemy";
}

// An id of 0 must not match, or a player whose own alliance id is 0 would count as the ally of
// tiles that belong to no alliance.
bool WorldTileDelegate::IsOwnerAllianceMember(int allianceId) {
    return allianceId > 0 && allianceId == PlayerContext::allianceId();
}

// True for the tiles of a large PvE object apart from its origin. With an origin id of 512, tile
// 513 is peripheral and tile 512 is not; an origin id of 0 makes no tile peripheral.
bool WorldTileDelegate::IsPeripheralTileForLargePve(const WorldMapTile& tile) {
    return tile.data.integer("large_pve_origin_id"_k) > 0 &&
           tile.data.integer("large_pve_origin_id"_k) != tile.data.tile_id();
}

// A name from the server is used as a file name, so one that isSafeName refuses is logged and
// comes back empty. addOverlay and AddEffects both skip an empty name.
std::string WorldTileDelegate::ServerArtName(std::string_view name) {
    if (name.empty())
        return {};
    if (!platform::files::isSafeName(name)) {
        log::warning("Art name from the server is not a plain file name: %s", name);
        return {};
    }
    return std::string(name);
}

Ref<scenegraph::Node> WorldTileDelegate::findChild(const WorldMapTile& tile, std::string_view name) {
    const auto found = tile.childNodes.find(name);
    return found == tile.childNodes.end() ? Ref<scenegraph::Node>() : found->second;
}

// Files the node and no more. It neither attaches it to a parent nor detaches a node already filed
// under the name, which the caller must do first.
void WorldTileDelegate::registerChild(WorldMapTile& tile, std::string name, const Ref<scenegraph::Node>& node) {
    tile.childNodes[std::move(name)] = node;
}

// The timer is kept by name on the tile, where hasTimer and cancelTimer look for it. The callback
// refers to the tile itself, so it goes through tile.guard, as the prefab callbacks do.
void WorldTileDelegate::startTimer(WorldMapTile& tile, const std::string& name, double seconds, bool repeats,
                                   std::function<void(WorldMapTile&)> fire) {
    tile.timers[name] = make<ZRTimer>(seconds, repeats, tile.guard([&tile, fire] { fire(tile); }));
}

void WorldTileDelegate::cancelTimer(WorldMapTile& tile, std::string_view name) {
    if (const auto found = tile.timers.find(name); found != tile.timers.end()) {
        found->second.cancel();
        tile.timers.erase(found);
    }
}

bool WorldTileDelegate::hasTimer(const WorldMapTile& tile, std::string_view name) {
    const auto found = tile.timers.find(name);
    // An entry alone proves nothing: startTimer does not remove it when the timer fires, so one
    // that has run out may still be listed.
    return found != tile.timers.end() && found->second.isActive();
}

Ref<scenegraph::Node> WorldTileDelegate::getNameBackgroundOverlayNode(WorldMapTile& tile) {
    if (const Ref<scenegraph::Node> plate = findChild(tile, TileConstants::kNameBackgroundOverlayCreatureName))
        return plate;
    return findChild(tile, TileConstants::kNameBackgroundOverlayName);
}

// A tile has one character: a new one replaces the old under the same name. An empty resource
// returns before that and leaves the old one in place. loop matters for .xml animations alone.
Ref<scenegraph::Node> WorldTileDelegate::AddCharaterNode(WorldMapTile& tile, const std::string& resource,
                                                         const std::string& color, const Vector3f& offset, double scale,
                                                         const std::string& /*format*/, bool loop) {
    const Ref<scenegraph::Node> parent = getTileOverlayNode(tile);
    if (!parent || resource.empty())
        return {};
    if (const Ref<scenegraph::Node> old = findChild(tile, kCharacterNode))
        old->removeFromParent();
    Ref<scenegraph::Drawable> drawable;
    if (resource.ends_with(".xml")) {
        const auto animated = make<scenegraph::AnimatedSprite>();
        animated->addAnimation("overlay", resource);
        animated->setLoop(loop);
        animated->play();
        drawable = animated;
    } else {
        drawable = spriteFor(tile, resource);
    }
    const auto node = make<scenegraph::SpriteNode>(drawable);
    node->setName(std::string(kCharacterNode));
    node->setPosition(offset);
    node->setScale({scale, scale, 1});
    if (const std::optional<ColorB> tint = GetMeshColor(color))
        node->setColor(*tint);
    parent->addChild(node);
    tile.childNodes[std::string(kCharacterNode)] = node;
    return node;
}

// The actor is filed in neither childNodes nor transientNodes, so setEmpty does not remove it; the
// caller has to hold it and detach it. When the actor has no mesh the result is null.
Ref<scenegraph::AnimatedMeshActor> WorldTileDelegate::InitCharacterMeshNode(WorldMapTile& tile, const std::string& mesh,
                                                                            const Vector3f& offset, double scale) {
    const Ref<scenegraph::Node> parent = getTileOverlayNode(tile);
    if (!parent || mesh.empty())
        return {};
    const auto actor = make<scenegraph::AnimatedMeshActor>("characterMeshNode", mesh);
    if (!actor->hasMesh())
        return {};
    actor->setPosition(offset);
    actor->setScale({scale, scale, scale});
    parent->addChild(actor);
    return actor;
}

// Reads three or four numbers parted by commas, with alpha 255 when it is left out. The text 300,
// 128, -5 becomes 255, 128, 0, 255. Two numbers, five, or a part that is no number give no colour
// at all.
std::optional<ColorB> WorldTileDelegate::GetMeshColor(std::string_view color) {
    const std::vector<std::string> parts = strings::split(color, ",");
    if (parts.size() < 3 || parts.size() > 4)
        return std::nullopt;
    std::array<double, 4> bytes{0, 0, 0, 255};
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const std::optional<double> value = Value(strings::trim(parts[index])).optionalNumber();
        if (!value)
            return std::nullopt;
        bytes[index] = std::clamp(*value, 0.0, 255.0);
    }
    return ColorB{bytes[0], bytes[1], bytes[2], bytes[3]};
}

void WorldTileDelegate::SetMeshColor(scenegraph::Node& node, std::string_view color) {
    if (const std::optional<ColorB> resolved = GetMeshColor(color))
        node.setColor(*resolved);
}

void WorldTileDelegate::setProgram(scenegraph::Node& node) {
    if (auto* mesh = dynamic_cast<scenegraph::MeshActor*>(&node))
        mesh->programs().main = "world_tile.prog";
}

void WorldTileDelegate::AddEffects(WorldMapTile& tile, const Value& effects) {
    int slot = 0;
    for (const Value& effect : effects.items()) {
        // The slot number rises only for names that pass: in a list of a good name, a number and
        // another good name, the two names take slots 0 and 1.
        if (const std::string file = ServerArtName(effect.isText() ? effect.view() : ""); !file.empty())
            tile.createTileEffect(file, slot++);
    }
}

// Order 5000 keeps the icon above the emblem at 1002 and the shield at 900 in the same layer.
// Because it is named, a new icon takes the old one's place.
void WorldTileDelegate::loadTileTopPrefab(WorldMapTile& tile, const std::string& icon) {
    addOverlay(tile, true, icon, {0, 48, 0}, 0.5, 5000, {}, "tile_top_icon");
}

// The shield is unnamed, so setEmpty removes it and each load that needs it has to add it again;
// two calls in between would stack two.
void WorldTileDelegate::UpdateTileShieldDelegate(WorldMapTile& tile) {
    addOverlay(tile, true, SheetConstants::Get("WORLDART", "OVERLAY_SHIELD", "wm_shield.png"),
               TileConstants::kVecProtectionTop, 1, 900);
}

// Marks who holds an occupied tile. The order counts: the invader flag wins over ownership, and
// the player's own tile is sorted out before the alliance test. A tile that no player owns gets
// neither mark nor tint.
void WorldTileDelegate::SetOverlayState(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller || !controller->isOwnedByPlayer(tile.data))
        return;
    std::string mark;
    Vector3f at = TileConstants::kVecOccupyOther;
    if (isForeignEnemy(tile)) {
        mark = "OVERLAY_OCCUPY_INVADER";
    } else if (controller->isOwnedByCurrentPlayer(tile.data)) {
        // The player's own mark needs validateArmy to accept the army in the record; otherwise the
        // tile is tinted without a mark.
        if (controller->validateArmy(tile.data.integer("army_id"_k))) {
            mark = "OVERLAY_OCCUPY_YOU";
            at = TileConstants::kVecOccupyYou;
        } else {
            log::error("couldn't find the army(%s) in synceddata at %s", tile.data.field("army_id"_k), tile.tile_id);
        }
    } else if (IsOwnerAllianceMember(tile.data.alliance_id())) {
        mark = "OVERLAY_OCCUPY_ALLY";
    } else {
        mark = "OVERLAY_OCCUPY_ENEMY";
    }
    if (!mark.empty())
        addOverlay(tile, true, SheetConstants::Get("WORLDART", mark, ""), at, 1);
    // This is the exact colour that setEmpty looks for when it lifts the tint, so the two must
    // change together.
    tile.setTint(TileConstants::kColorLightRed);
}

void WorldTileDelegate::addEmpireName(WorldMapTile& tile, TileOverlaySteps* steps, bool own,
                                      std::optional<ColorB> color) {
    // A queued step runs after this call has returned and holds the tile by reference, so the tile
    // must outlive it; own and color are copied.
    TileOverlayStep step = [&tile, own, color]() -> std::vector<Ref<scenegraph::Node>> {
        const std::string name =
            tile.delegate ? tile.delegate->getOwnerEmpireName(tile) : tile.data.text("empire_name"_k);
        if (name.empty())
            return {};
        const ColorB shown = color ? *color
                                   : (own || !tile.delegate ? TileConstants::kColorSelfName
                                                            : tile.delegate->getOwnerEmpireNameTextColor(tile));
        const double width =
            addTextOverlay(tile, name, TileConstants::kVecEmpireNameOffset, shown, "small", {}, "empire_name");
        // The name hangs from its offset, so that the row of names stays clear of the level plaque, whose lower
        // edge comes down to about that height.
        if (const Ref<scenegraph::TextNode> text = findChild(tile, "empire_name").as<scenegraph::TextNode>())
            text->setAlignment(gfx::TextAlign::Center, scenegraph::VerticalAlign::Top);
        // This follows the text, because the plate takes its size and height from the text node
        // just set.
        if (tile.delegate)
            tile.delegate->_addNameBackground(tile, nameHalfWidth(width));
        return {};
    };
    if (steps)
        steps->push_back(std::move(step));
    else
        step();
}

void WorldTileDelegate::_addNameBackground(WorldMapTile& tile, double width) const {
    // Behind the middle of the name, which hangs from its offset.
    const Ref<scenegraph::TextNode> name = findChild(tile, "empire_name").as<scenegraph::TextNode>();
    // A name 20 high puts the plate's centre 10 below the offset; without a name text it lies at
    // the offset itself.
    const double middle = TileConstants::kEmpireNameYOffset - (name ? name->getTextSize().h / 2 : 0);
    const Ref<scenegraph::SpriteNode> plate = addOverlay(tile, false, "wm_name_plate.png", {0, middle, -0.1}, 1, 0, {},
                                                         std::string(TileConstants::kNameBackgroundOverlayName));
    if (!plate)
        return;
    sizeNamePlate(*plate, width);
    plate->setVisible(true);
}

void WorldTileDelegate::sizeNamePlate(scenegraph::SpriteNode& plate, double halfWidth) {
    const Ref<scenegraph::Sprite> sprite = plate.getSprite();
    const double plateWidth = sprite && sprite->getDimensions().w > 0 ? sprite->getDimensions().w : 1;
    // With a half width of 50 and a sprite 200 wide the factor is 100 / 200 * 1.15 = 0.575, so the
    // plate is 115 wide and reaches a little past both ends of the name.
    plate.setScale({(2 * halfWidth / plateWidth) * 1.15, 0.7, 1.0});
}

void WorldTileDelegate::addAllianceEmblem(WorldMapTile& tile, const Vector3f& offset) {
    // Only a tile that an alliance's emblem marks carries one; a bare placeholder beside every creature said nothing,
    // and lay over the neighbours' plaques.
    const Value emblem = tile.data.field("r_alliance_emblem"_k);
    if (emblem.isAbsent())
        return;
    // The default picture stands in for a name that is absent or not text. A name that
    // ServerArtName refuses becomes empty instead, and no emblem is drawn.
    const std::string image = emblem["world_image"_k].isText() ? std::string(emblem["world_image"_k].view())
                                                               : std::string("wm_alliance_emblem.png");
    addOverlay(tile, true, ServerArtName(image), offset, 0.5, 1002);
}

// Returns whether something was drawn, so a caller can choose other art when the file has no
// description. The node is transient and goes at the next setEmpty.
bool WorldTileDelegate::addCompositeNode(WorldMapTile& tile, const std::string& file, const std::string& state,
                                         const Vector3f& position, const Ref<scenegraph::Node>& parentNode) {
    const Ref<scenegraph::Node> parent = parentNode ? parentNode : getTileOverlayNode(tile);
    if (!parent || file.empty())
        return false;
    const auto composite = make<scenegraph::CompositeSprite>(file);
    if (!composite->hasDescription())
        return false;
    composite->setState(state, true);
    const auto node = make<scenegraph::SpriteNode>(composite);
    node->setPosition(position);
    parent->addChild(node);
    tile.transientNodes.push_back(node);
    return true;
}

} // namespace veldrane
