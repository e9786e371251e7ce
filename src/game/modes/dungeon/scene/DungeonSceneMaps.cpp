#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <map>

namespace veldrane {

/// The textures of one drawing of the map, each looked up once however many rooms show it.
class MapTextures {
public:
    const Ref<gfx::Texture>& get(const std::string& name) {
        auto found = _textures.find(name);
        if (found == _textures.end())
            found = _textures.emplace(name, gfx::TextureCache::GetInstance().get(name)).first;
        return found->second;
    }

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
    // Drawn apart and put in place whole, so that the layer hears of one change, not one for each room.
    const Ref<scenegraph::Node> drawn = make<scenegraph::Node>("map");
    drawn->setSortOrder(mapSceneNode->getSortOrder());
    drawn->setPosition(mapSceneNode->getTransform().getTranslation());
    pushTextureGroup();
    MapTextures textures;
    const int width = floor->width().value_or(0);
    const int height = floor->height().value_or(0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (floor->hasRoom(x, y))
                showRoom(*drawn, textures, *floor, x, y);
    popTextureGroup();
    mapSceneNode->removeFromParent();
    mapSceneNode = drawn;
    mapLayer->addChild(mapSceneNode);
}

void DungeonScene::showRoom(scenegraph::Node& map, MapTextures& textures, const DungeonPartyFloorInfo& floor, int x,
                            int y) {
    const PointF at{x * roomSpriteSize, -y * roomSpriteSize};
    const Ref<scenegraph::SpriteNode> room =
        tile(textures.get(floor.getRoomConnectionImage(x, y)), roomSpriteSize, 1, at);
    room->setName("room_" + std::to_string(x) + "_" + std::to_string(y));
    map.addChild(room);
    if (position && position->x == x && position->y == y) {
        const Ref<scenegraph::SpriteNode> mark = tile(textures.get(std::string(kHeroMark)), entitySpriteSize, 3, at);
        mark->setName("hero");
        map.addChild(mark);
        return;
    }
    const std::optional<std::string> entity = floor.getRoomEntityImage(x, y);
    if (!entity)
        return;
    const Ref<scenegraph::SpriteNode> mark = tile(textures.get(*entity), entitySpriteSize, 2, at);
    mark->setName("entity_" + std::to_string(x) + "_" + std::to_string(y));
    map.addChild(mark);
}

} // namespace veldrane
