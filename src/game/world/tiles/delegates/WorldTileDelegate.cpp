#include "game/world/tiles/delegates/WorldTileDelegate.h"

#include "framework/data/SheetConstants.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/world/LevelPlaque.h"
#include "game/world/WorldMapTile.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <array>

namespace veldrane {

namespace {

using Layer = WorldTileDelegate::Layer;

constexpr std::array kLayers{Layer::SpriteLower, Layer::TileOverlay, Layer::Level,    Layer::NameBackground,
                             Layer::UnderText,   Layer::Text,        Layer::OverText, Layer::Army};

Ref<scenegraph::Sprite> spriteFor(WorldMapTile& tile, const std::string& image) {
    if (const Ref<WorldSceneBase> scene = tile.scene.lock())
        return scene->getSharedSprite(image);
    return make<scenegraph::Sprite>(image);
}

} // namespace

void WorldTileDelegate::load(WorldMapTile& tile) {
    if (tile.isLoaded)
        return;
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    tile.node = make<scenegraph::Node>();
    tile.node->setPosition(tile.getWorldPosition());
    // Southern tiles stand in front of northern ones.
    tile.node->setSortOrder(-tile.getWorldPosition().y);
    for (const Layer layer : kLayers) {
        const auto child = make<scenegraph::Node>();
        child->setSortOrder(static_cast<int>(layer));
        tile.node->addChild(child);
    }
    tile.tile_overlay = getLayerNode(tile, Layer::TileOverlay);
    tile.terrainNode = make<scenegraph::SpriteNode>();
    tile.terrainNode->setPosition(tile.getWorldPosition());
    if (scene)
        scene->attachTileNodes(tile);
    tile.isLoaded = true;
    tile.runLoadAssetCallbacks();
}

Ref<scenegraph::Node> WorldTileDelegate::getLayerNode(WorldMapTile& tile, Layer layer) {
    if (!tile.node)
        return {};
    const auto& children = tile.node->getChildren();
    const auto index = static_cast<std::size_t>(layer) - 1;
    return index < children.size() ? children[index] : Ref<scenegraph::Node>();
}

void WorldTileDelegate::_setBaseTerrain(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return;
    const TileTerrain terrain = controller->getTileTerrain(tile.locationId);
    setTerrain(tile, terrain.texture, terrain.kind);
}

void WorldTileDelegate::_checkBorders(WorldMapTile& tile, const Province* province) {
    const Ref<City> city = City::current();
    const bool foreign = !city || !city->isInThisProvince(tile.province_id);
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
    if (tile.terrain_overlay_node)
        tile.terrain_overlay_node->removeFromParent();
    tile.terrain_overlay_node = addOverlay(tile, false, image, {}, 1, -1);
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
    const Ref<scenegraph::Node> parent = getLayerNode(tile, Layer::Text);
    if (!parent)
        return 0;
    Ref<scenegraph::TextNode> node;
    if (!name.empty()) {
        if (const auto found = tile.childNodes.find(name); found != tile.childNodes.end())
            node = found->second.as<scenegraph::TextNode>();
    }
    if (!node) {
        node = make<scenegraph::TextNode>();
        parent->addChild(node);
        if (name.empty())
            tile.transientNodes.push_back(node);
        else
            tile.childNodes[name] = node;
    }
    node->setText(text);
    node->setFont(TileConstants::kFontFace, size == "medium" ? TileConstants::kFontMedium : TileConstants::kFontSmall);
    node->setColor(color);
    node->setPosition(position);
    return node->getTextSize().w;
}

void WorldTileDelegate::addLevelText(WorldMapTile& tile, int level, double xOffset, double yOffset) {
    const Ref<scenegraph::Node> parent = getLayerNode(tile, Layer::Level);
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    if (!parent || !scene || level < 1)
        return;
    const PlaqueParams params = WorldUtils::GetLevelParams();
    const PlaqueSize size = WorldUtils::GetPlaqueSizeForLevel(level);
    const Ref<scenegraph::Sprite> plate = WorldUtils::GetPlaqueSprite(size, params, scene->levelSprites());
    if (!plate)
        return;
    const auto plaque = make<scenegraph::SpriteNode>(plate);
    plaque->setPosition(
        {TileConstants::kLevelPlaqueOffset.x + xOffset, TileConstants::kLevelPlaqueOffset.y + yOffset, 0});
    WorldUtils::AddPlaqueLevelDigits(WorldUtils::PopulatePlaqueSpriteDigits(size, level, params, scene->levelSprites()),
                                     *plaque, params, size);
    parent->addChild(plaque);
    tile.transientNodes.push_back(plaque);
}

void WorldTileDelegate::setupHealthBar(WorldMapTile& tile, const Vector3f& barOffset, const Vector3f& frameOffset) {
    addOverlay(tile, true, "wm_healthbar_frame.png", frameOffset, 1, 1, {}, "health_frame_overlay");
    addOverlay(tile, true, "wm_healthbar_fill.png", barOffset, 1, 2, {}, "health_overlay");
}

void WorldTileDelegate::updateHealthBar(WorldMapTile& tile, double ratio, double scale) {
    const auto found = tile.childNodes.find("health_overlay");
    if (found == tile.childNodes.end())
        return;
    const double clamped = std::clamp(ratio, 0.0, 1.0);
    found->second->setScale({clamped * scale, scale, 1});
    found->second->setColor(tile.delegate ? tile.delegate->getHealthBarColor(clamped) : TileConstants::kColorWhite);
}

void WorldTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    else
        setEmpty(tile);
    _setBaseTerrain(tile);
    _checkBorders(tile, province);
}

void WorldTileDelegate::setEmpty(WorldMapTile& tile) const {
    tile.cancelTimers();
    for (const Ref<scenegraph::Node>& node : tile.transientNodes)
        node->removeFromParent();
    tile.transientNodes.clear();
    if (tile.terrain_overlay_node) {
        tile.terrain_overlay_node->removeFromParent();
        tile.terrain_overlay_node.reset();
    }
}

void WorldTileDelegate::unload(WorldMapTile& tile) const {
    setEmpty(tile);
    for (const auto& [name, node] : tile.childNodes)
        node->removeFromParent();
    tile.childNodes.clear();
    if (tile.node)
        tile.node->removeFromParent();
    if (tile.terrainNode)
        tile.terrainNode->removeFromParent();
    tile.node.reset();
    tile.terrainNode.reset();
    tile.tile_overlay.reset();
    tile.removeTileEffect();
    tile.isLoaded = false;
}

void WorldTileDelegate::unloadAssets(WorldMapTile& tile) const {
    setEmpty(tile);
}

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

ColorB WorldTileDelegate::getOwnerEmpireNameTextColor(const WorldMapTile& tile) const {
    if (isOwner(tile))
        return TileConstants::kColorSelfName;
    if (IsOwnerAllianceMember(getOwnerAllianceId(tile)))
        return TileConstants::kColorAllyName;
    return TileConstants::kColorEnemyName;
}

ColorB WorldTileDelegate::getHealthBarColor(double ratio) const {
    return ratio > 0.5 ? TileConstants::kColorHealthHigh
                       : (ratio > 0.25 ? TileConstants::kColorHealthMid : TileConstants::kColorHealthLow);
}

void WorldTileDelegate::glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const {
    if (play)
        addOverlay(tile, false, image, {}, 1, -0.25, TileConstants::kColorGlow, "glow");
    else if (const auto found = tile.childNodes.find("glow"); found != tile.childNodes.end()) {
        found->second->removeFromParent();
        tile.childNodes.erase(found);
    }
}

void WorldTileDelegate::onTouch(WorldMapTile&) const {}

void WorldTileDelegate::setTint(WorldMapTile& tile, const ColorB& color) const {
    if (tile.terrainNode)
        tile.terrainNode->setColor(color);
    if (tile.node)
        tile.node->setColor(color);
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
void WorldTileDelegate::Recall(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceRecall(tile);
}
void WorldTileDelegate::Gather(WorldMapTile& tile) const {
    WorldPopupCommands::onClickedResourceOccupy(tile);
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

bool WorldTileDelegate::IsOwnerAllianceMember(int allianceId) {
    return allianceId > 0 && allianceId == AllianceController::GetInstance().getAllianceId();
}

bool WorldTileDelegate::IsPeripheralTileForLargePve(const WorldMapTile& tile) {
    return tile.data.integer("large_pve_origin_id"_k) > 0 &&
           tile.data.integer("large_pve_origin_id"_k) != tile.data.tile_id();
}

} // namespace veldrane
