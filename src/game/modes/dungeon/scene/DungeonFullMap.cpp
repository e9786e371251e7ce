#include "game/modes/dungeon/scene/DungeonFullMap.h"

#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/FullMapRooms.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <map>
#include <vector>

namespace veldrane {
namespace {

constexpr std::string_view kHeroMark = "ed_minimap_player.png";

Ref<scenegraph::SpriteNode> tile(const Ref<gfx::Texture>& texture, double size, double sortOrder, PointF at) {
    const auto sprite = make<scenegraph::Sprite>();
    sprite->setTexture(texture);
    sprite->setDimensions({size, size});
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setSortOrder(sortOrder);
    node->setPosition({at.x, at.y, 0});
    return node;
}

} // namespace

DungeonFullMap::DungeonFullMap(DungeonScene& scene)
    : _scene(scene), roomSpriteSize(75 * DungeonGeometry::Get().textureScale),
      entitySpriteSize(40 * DungeonGeometry::Get().textureScale) {}

DungeonFullMap::~DungeonFullMap() = default;

void DungeonFullMap::showMapLayer(bool show) {
    if (show) {
        initializeFullMap();
        return;
    }
    if (mapLayer)
        _scene.removeLayer(mapLayer);
    mapLayer.reset();
    mapSceneNode.reset();
    _fullMapRooms.reset();
}

void DungeonFullMap::showFullMap() {
    showMapLayer(true);
    _scene.showCombatHud(false);
    _scene.showMiniMap(false);
}

void DungeonFullMap::hideFullMap() {
    if (!mapLayer)
        return;
    showMapLayer(false);
    _scene.showCombatHud(_scene.roomInfo().monster.truthy());
    _scene.showMiniMap(true);
    _scene.showMoveUi();
}

void DungeonFullMap::initializeFullMap() {
    if (mapLayer)
        _scene.removeLayer(mapLayer);
    const DungeonGeometry& g = DungeonGeometry::Get();
    // In front of the corridor, the arrows, the monster and the boss display, which the map covers while open.
    mapLayer = make<scenegraph::Layer>(scenegraph::LayerOptions{
        .name = "full_map", .sortMode = scenegraph::SortMode::BackToFrontZ, .order = 100, .blend = gfx::Blend{}});
    mapLayer->setSortOrder(100);
    _scene.addLayer(mapLayer);

    const auto backdrop = make<scenegraph::Sprite>("white_pixel.png");
    backdrop->setTint({0, 0, 0, 0.5 * 255});
    const auto backdropNode = make<scenegraph::SpriteNode>(backdrop);
    const SizeF pixel = backdrop->getDimensions();
    backdropNode->setScale({g.pc_width / std::max(pixel.w, 1.0), g.pc_height / std::max(pixel.h, 1.0), 1});
    backdropNode->setSortOrder(1);
    backdropNode->setPosition({0, g.pc_center, 0});
    mapLayer->addChild(backdropNode);

    mapSceneNode = make<scenegraph::Node>("map");
    _fullMapRooms.reset();
    mapSceneNode->setSortOrder(2);
    mapLayer->addChild(mapSceneNode);

    PointF centre = _scene.heroPosition() ? PointF{double(_scene.heroPosition()->x), double(_scene.heroPosition()->y)}
                                          : PointF{0, 0};
    if (const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current())
        if (const DungeonPartyFloorInfo::Exit exit = floor->getExit(); exit.found)
            centre = {std::abs(exit.x + centre.x) / 2, std::abs(exit.y + centre.y) / 2};
    mapSceneNode->setPosition({-centre.x * roomSpriteSize, g.pc_center + centre.y * roomSpriteSize, 0});
    refreshFullMap();
}

void DungeonFullMap::refreshFullMap() {
    if (!mapSceneNode)
        return;
    const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current();
    if (!floor)
        return;
    // The first drawing is made apart and put in place whole, so that the layer hears of one change, not one for each
    // room; later ones change only the rooms whose look has changed.
    const bool first = !_fullMapRooms;
    if (first)
        _fullMapRooms = std::make_shared<FullMapRooms>();
    const Ref<scenegraph::Node> drawn = first ? make<scenegraph::Node>("map") : mapSceneNode;
    if (first) {
        drawn->setSortOrder(mapSceneNode->getSortOrder());
        drawn->setPosition(mapSceneNode->getTransform().getTranslation());
    }
    _scene.pushTextureGroup();
    const Ref<scenegraph::Node> previous = std::exchange(mapSceneNode, drawn);
    const int width = floor->width().value_or(0);
    const int height = floor->height().value_or(0);
    _fullMapRooms->resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (const std::optional<std::string> code = floor->getRoom(x, y); code && !code->empty())
                showRoom(*_fullMapRooms, *floor, x, y, *code);
            else
                _fullMapRooms->at(x, y).remove();
        }
    _scene.popTextureGroup();
    if (first) {
        previous->removeFromParent();
        mapLayer->addChild(mapSceneNode);
    }
}

void DungeonFullMap::showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y,
                              std::string_view code) {
    const PointF at{x * roomSpriteSize, -y * roomSpriteSize};
    const auto cell = [x, y] { return std::to_string(x) + "_" + std::to_string(y); };
    FullMapRooms::Drawn& room = drawn.at(x, y);
    if (std::string sides = floor.getConnectionHex(x, y); !room.room || room.sides != sides) {
        if (room.room)
            room.room->removeFromParent();
        room.sides = std::move(sides);
        room.room = tile(drawn.texture(floor.getRoomConnectionImage(x, y)), roomSpriteSize, 1, at);
        room.room->setName("room_" + cell());
        mapSceneNode->addChild(room.room);
    }
    const bool isHere = _scene.heroPosition() && _scene.heroPosition()->x == x && _scene.heroPosition()->y == y;
    const std::string_view mark = isHere ? kHeroMark : DungeonPartyFloorInfo::EntityImageOf(code);
    if (room.markNode && room.mark == mark)
        return;
    if (room.markNode)
        room.markNode->removeFromParent();
    room.markNode.reset();
    room.mark = mark;
    if (mark.empty())
        return;
    room.markNode = tile(drawn.texture(std::string(mark)), entitySpriteSize, isHere ? 3 : 2, at);
    room.markNode->setName(isHere ? "hero" : "entity_" + cell());
    mapSceneNode->addChild(room.markNode);
}

bool DungeonFullMap::drag(PointF by) {
    if (!isFullMapShown() || !mapSceneNode)
        return false;
    const double scale = DungeonGeometry::Get().textureScale;
    const Vector3f& from = mapSceneNode->getTransform().getTranslation();
    mapSceneNode->setPosition({from.x + by.x * scale, from.y + by.y * scale, from.z});
    return true;
}

} // namespace veldrane
