#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <map>
#include <vector>

namespace veldrane {

/// What the open full map shows of each room, so that a change of the floor redraws only the rooms that it changed,
/// and each texture is looked up once however many rooms show it.
class FullMapRooms {
public:
    struct Drawn {
        /// The sides that the room opens to, as the map's images name them: "0101".
        std::string sides;
        /// The hero's mark, or the room's entity image, or nothing.
        std::string_view mark;
        Ref<scenegraph::SpriteNode> room;
        Ref<scenegraph::SpriteNode> markNode;

        void remove() {
            for (const Ref<scenegraph::SpriteNode>& node : {room, markNode})
                if (node)
                    node->removeFromParent();
            *this = {};
        }
    };

    const Ref<gfx::Texture>& texture(const std::string& name) {
        auto found = _textures.find(name);
        if (found == _textures.end())
            found = _textures.emplace(name, gfx::TextureCache::GetInstance().get(name)).first;
        return found->second;
    }

    /// Makes room for a floor of that size, taking away what was drawn of a floor of another size.
    void resize(int width, int height) {
        if (width == _width && height == _height)
            return;
        for (Drawn& room : _rooms)
            room.remove();
        _width = width;
        _height = height;
        _rooms.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {});
    }

    /// Row by row, as the floor numbers its rooms, so that a redraw walks both in order.
    Drawn& at(int x, int y) { return _rooms[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + x]; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<Drawn> _rooms;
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
    const int width = floor->width().value_or(0);
    const int height = floor->height().value_or(0);
    fullMapRooms->resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (const std::optional<std::string> code = floor->getRoom(x, y); code && !code->empty())
                showRoom(*fullMapRooms, *floor, x, y, *code);
            else
                fullMapRooms->at(x, y).remove();
        }
    popTextureGroup();
    if (first) {
        previous->removeFromParent();
        mapLayer->addChild(mapSceneNode);
    }
}

void DungeonScene::showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y,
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
    const bool isHere = position && position->x == x && position->y == y;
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

} // namespace veldrane
