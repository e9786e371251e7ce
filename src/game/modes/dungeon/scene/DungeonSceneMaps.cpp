#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <map>

namespace veldrane {

/// What the open full map shows of each room, so that a change of the floor redraws only the rooms that it changed,
/// and each texture is looked up once however many rooms show it.
class FullMapRooms {
public:
    struct Drawn {
        std::string image;
        /// The hero's mark, or the room's entity image, or nothing.
        std::string mark;
        Ref<scenegraph::SpriteNode> room;
        Ref<scenegraph::SpriteNode> markNode;
    };

    const Ref<gfx::Texture>& texture(const std::string& name) {
        auto found = _textures.find(name);
        if (found == _textures.end())
            found = _textures.emplace(name, gfx::TextureCache::GetInstance().get(name)).first;
        return found->second;
    }

    std::map<std::pair<int, int>, Drawn> rooms;

private:
    std::map<std::string, Ref<gfx::Texture>, std::less<>> _textures;
};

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

void DungeonScene::showMapLayer(bool show) {
    if (show) {
        initializeFullMap();
        return;
    }
    if (mapLayer)
        removeLayer(mapLayer);
    mapLayer.reset();
    mapSceneNode.reset();
    fullMapRooms.reset();
}

void DungeonScene::showFullMap() {
    showMapLayer(true);
    showCombatHud(false);
    showMiniMap(false);
}

void DungeonScene::hideFullMap() {
    if (!mapLayer)
        return;
    showMapLayer(false);
    showCombatHud(room_info.monster.truthy());
    showMiniMap(true);
    showMoveUi();
}

void DungeonScene::initializeFullMap() {
    if (mapLayer)
        removeLayer(mapLayer);
    const DungeonGeometry& g = DungeonGeometry::Get();
    // In front of the corridor, the arrows, the monster and the boss display, which the map covers while open.
    mapLayer = make<scenegraph::Layer>(scenegraph::LayerOptions{
        .name = "full_map", .sortMode = scenegraph::SortMode::BackToFrontZ, .order = 100, .blend = gfx::Blend{}});
    mapLayer->setSortOrder(100);
    addLayer(mapLayer);

    const auto backdrop = make<scenegraph::Sprite>("white_pixel.png");
    backdrop->setTint({0, 0, 0, 0.5 * 255});
    const auto backdropNode = make<scenegraph::SpriteNode>(backdrop);
    const SizeF pixel = backdrop->getDimensions();
    backdropNode->setScale({g.pc_width / std::max(pixel.w, 1.0), g.pc_height / std::max(pixel.h, 1.0), 1});
    backdropNode->setSortOrder(1);
    backdropNode->setPosition({0, g.pc_center, 0});
    mapLayer->addChild(backdropNode);

    mapSceneNode = make<scenegraph::Node>("map");
    fullMapRooms.reset();
    mapSceneNode->setSortOrder(2);
    mapLayer->addChild(mapSceneNode);

    PointF centre = position ? PointF{double(position->x), double(position->y)} : PointF{0, 0};
    if (const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current())
        if (const DungeonPartyFloorInfo::Exit exit = floor->getExit(); exit.found)
            centre = {std::abs(exit.x + centre.x) / 2, std::abs(exit.y + centre.y) / 2};
    mapSceneNode->setPosition({-centre.x * roomSpriteSize, g.pc_center + centre.y * roomSpriteSize, 0});
    refreshFullMap();
}

void DungeonScene::refreshFullMap() {
    if (!mapSceneNode)
        return;
    const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current();
    if (!floor)
        return;
    // The first drawing is made apart and put in place whole, so that the layer hears of one change, not one for each
    // room; later ones change only the rooms whose look has changed.
    const bool first = !fullMapRooms;
    if (first)
        fullMapRooms = std::make_shared<FullMapRooms>();
    const Ref<scenegraph::Node> drawn = first ? make<scenegraph::Node>("map") : mapSceneNode;
    if (first) {
        drawn->setSortOrder(mapSceneNode->getSortOrder());
        drawn->setPosition(mapSceneNode->getTransform().getTranslation());
    }
    pushTextureGroup();
    const Ref<scenegraph::Node> previous = std::exchange(mapSceneNode, drawn);
    std::map<std::pair<int, int>, FullMapRooms::Drawn> gone = std::exchange(fullMapRooms->rooms, {});
    const int width = floor->width().value_or(0);
    const int height = floor->height().value_or(0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (!floor->hasRoom(x, y))
                continue;
            if (auto kept = gone.extract({x, y}))
                fullMapRooms->rooms.insert(std::move(kept));
            showRoom(*fullMapRooms, *floor, x, y);
        }
    for (const auto& [cell, room] : gone) {
        for (const Ref<scenegraph::SpriteNode>& node : {room.room, room.markNode})
            if (node)
                node->removeFromParent();
    }
    popTextureGroup();
    if (first) {
        previous->removeFromParent();
        mapLayer->addChild(mapSceneNode);
    }
}

void DungeonScene::showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y) {
    const PointF at{x * roomSpriteSize, -y * roomSpriteSize};
    const std::string cell = std::to_string(x) + "_" + std::to_string(y);
    FullMapRooms::Drawn& room = drawn.rooms[{x, y}];
    if (const std::string image = floor.getRoomConnectionImage(x, y); !room.room || room.image != image) {
        if (room.room)
            room.room->removeFromParent();
        room.image = image;
        room.room = tile(drawn.texture(image), roomSpriteSize, 1, at);
        room.room->setName("room_" + cell);
        mapSceneNode->addChild(room.room);
    }
    const bool isHere = position && position->x == x && position->y == y;
    const std::string mark = isHere ? std::string(kHeroMark) : floor.getRoomEntityImage(x, y).value_or("");
    if (room.markNode && room.mark == mark)
        return;
    if (room.markNode)
        room.markNode->removeFromParent();
    room.markNode.reset();
    room.mark = mark;
    if (mark.empty())
        return;
    room.markNode = tile(drawn.texture(mark), entitySpriteSize, isHere ? 3 : 2, at);
    room.markNode->setName(isHere ? "hero" : "entity_" + cell);
    mapSceneNode->addChild(room.markNode);
}

} // namespace veldrane
