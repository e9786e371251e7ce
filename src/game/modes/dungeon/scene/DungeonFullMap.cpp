#include "game/modes/dungeon/scene/DungeonFullMap.h"

#include "framework/engine/Font.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/FullMapRooms.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace veldrane {
namespace {

constexpr std::string_view kHeroMark = "ed_minimap_player.png";

/// The sheet of the map inside the play area, in window points: its margin, what it leaves clear at the foot for the
/// hero's bars, which stand a little into the play area, and the bands of its title and of its hint at its head.
constexpr double kPanelMargin = 8;
constexpr double kFootClear = 24;
constexpr double kTitleBand = 30;
constexpr double kHintBand = 24;
/// The rooms keep this clear of the sheet's edges, in window points.
constexpr double kRoomsPadding = 6;
/// A floor too large for the sheet is drawn smaller, down to this share of a room's size; past it the player drags
/// the map within the sheet.
constexpr double kSmallestRoomScale = 0.4;

/// A flat rectangle of one colour, centred on the place, in the layer's units.
Ref<scenegraph::SpriteNode> plate(ColorB colour, SizeF size, PointF at, double sortOrder) {
    const auto sprite = make<scenegraph::Sprite>("white_pixel.png");
    sprite->setTint(colour);
    const auto node = make<scenegraph::SpriteNode>(sprite);
    const SizeF pixel = sprite->getDimensions();
    node->setScale({size.w / std::max(pixel.w, 1.0), size.h / std::max(pixel.h, 1.0), 1});
    node->setSortOrder(sortOrder);
    node->setPosition({at.x, at.y, 0});
    return node;
}

Ref<scenegraph::TextNode> caption(std::string text, std::string_view size, ColorB colour, PointF at, std::string name) {
    const Font font = Font::Get("FreeSans.otf", size);
    const auto node = make<scenegraph::TextNode>(std::move(text));
    node->setName(std::move(name));
    node->setFont(font.face, font.size);
    node->setColor(colour);
    node->setShadow(ColorB{0, 0, 0, 200});
    const double scale = 0.5 * DungeonGeometry::Get().textureScale * ZRGraphics::getPTScale();
    node->setScale({scale, scale, 1});
    node->setSortOrder(4);
    node->setPosition({at.x, at.y, 0});
    return node;
}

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
    // The floor's banner is a document, which would stand over the map's layer for the rest of its time.
    _scene.closeFloorIntro();
    showMapLayer(true);
    _scene.showCombatHud(false);
    _scene.showMiniMap(false);
    _scene.showPotionIcon(false);
    _scene.modifierIcons().setCovered(true);
}

void DungeonFullMap::hideFullMap() {
    if (!mapLayer)
        return;
    showMapLayer(false);
    _scene.showCombatHud(_scene.roomInfo().monster.truthy());
    _scene.showMiniMap(true);
    _scene.modifierIcons().setCovered(false);
    _scene.showMoveUi();
    _scene.updateBottomHUDState();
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
    addFrame();

    mapSceneNode = make<scenegraph::Node>("map");
    _fullMapRooms.reset();
    mapSceneNode->setSortOrder(2);
    mapLayer->addChild(mapSceneNode);

    _laidOutWidth = 0;
    _laidOutHeight = 0;
    refreshFullMap();
}

void DungeonFullMap::layOut(int width, int height) {
    // The whole floor lies inside the sheet, drawn smaller when it is larger than the sheet. A floor too large even
    // then is centred between the hero and the exit, and the player drags it within the sheet.
    _laidOutWidth = width;
    _laidOutHeight = height;
    const SizeF floorSize{std::max(width, 1) * roomSpriteSize, std::max(height, 1) * roomSpriteSize};
    _roomScale =
        std::clamp(std::min(_roomsArea.size.w / floorSize.w, _roomsArea.size.h / floorSize.h), kSmallestRoomScale, 1.0);
    mapSceneNode->setScale({_roomScale, _roomScale, 1});
    PointF centre{(width - 1) / 2.0, (height - 1) / 2.0};
    if (floorSize.w * _roomScale > _roomsArea.size.w || floorSize.h * _roomScale > _roomsArea.size.h) {
        if (_scene.heroPosition())
            centre = {double(_scene.heroPosition()->x), double(_scene.heroPosition()->y)};
        if (const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current())
            if (const DungeonPartyFloorInfo::Exit exit = floor->getExit(); exit.found)
                centre = {(exit.x + centre.x) / 2, (exit.y + centre.y) / 2};
    }
    const double step = roomSpriteSize * _roomScale;
    const PointF middle{_roomsArea.pos.x + _roomsArea.size.w / 2, _roomsArea.pos.y + _roomsArea.size.h / 2};
    placeMap({middle.x - centre.x * step, middle.y + centre.y * step});
}

void DungeonFullMap::placeMap(PointF at) {
    // The floor's rooms run from its first room's centre rightwards and downwards. Where the floor is narrower than
    // the sheet it stays whole inside it; where it is wider, no gap opens between its edge and the sheet's.
    const double step = roomSpriteSize * _roomScale;
    const auto keepIn = [step](double at, double areaFrom, double areaTo, int rooms, double direction) {
        const double length = std::max(rooms, 1) * step;
        // The floor's near edge, seen from the area's start along the axis.
        const double nearest = areaFrom + step / 2;
        const double farthest = areaTo - length + step / 2;
        const double low = std::min(nearest, farthest);
        const double high = std::max(nearest, farthest);
        return std::clamp(at * direction, low, high) * direction;
    };
    const double x = keepIn(at.x, _roomsArea.pos.x, _roomsArea.pos.x + _roomsArea.size.w, _laidOutWidth, 1);
    // Along Y the rows run downwards from the area's top.
    const double top = _roomsArea.pos.y + _roomsArea.size.h;
    const double y = keepIn(at.y, -top, -_roomsArea.pos.y, _laidOutHeight, -1);
    mapSceneNode->setPosition({x, y, 0});
    showRoomsInSheet();
}

bool DungeonFullMap::liesInSheet(int x, int y) const {
    const Vector3f& at = mapSceneNode->getTransform().getTranslation();
    const double step = roomSpriteSize * _roomScale;
    const double left = at.x + x * step - step / 2;
    const double top = at.y - y * step + step / 2;
    constexpr double kSlack = 0.5;
    return left >= _roomsArea.pos.x - kSlack && left + step <= _roomsArea.pos.x + _roomsArea.size.w + kSlack &&
           top - step >= _roomsArea.pos.y - kSlack && top <= _roomsArea.pos.y + _roomsArea.size.h + kSlack;
}

void DungeonFullMap::showRoomsInSheet() {
    if (!_fullMapRooms)
        return;
    for (int y = 0; y < _laidOutHeight; ++y)
        for (int x = 0; x < _laidOutWidth; ++x)
            showIfInSheet(x, y);
}

void DungeonFullMap::showIfInSheet(int x, int y) const {
    // A room that the sheet does not hold whole is not drawn, so that nothing of the map lies over the frame.
    const FullMapRooms::Drawn& room = _fullMapRooms->at(x, y);
    const bool inside = liesInSheet(x, y);
    for (const Ref<scenegraph::SpriteNode>& node : {room.room, room.markNode})
        if (node && node->isVisible() != inside)
            node->setVisible(inside);
}

void DungeonFullMap::addFrame() {
    // The map lies on a sheet of its own over the darkened corridor, under the floor's name, and says how it goes.
    const DungeonGeometry& g = DungeonGeometry::Get();
    const double unit = g.textureScale;
    const double top = g.pc_center + g.pc_height / 2 - kPanelMargin * unit;
    const double bottom = g.pc_center - g.pc_height / 2 + (kPanelMargin + kFootClear) * unit;
    const SizeF sheet{g.pc_width - 2 * kPanelMargin * unit, top - bottom};
    const double middle = (top + bottom) / 2;
    const double border = 2 * unit;
    const double padding = kRoomsPadding * unit;
    const double roomsTop = top - (kTitleBand + kHintBand) * unit - padding;
    _roomsArea = RectF(-sheet.w / 2 + padding, bottom + padding, sheet.w - 2 * padding, roomsTop - bottom - padding);
    mapLayer->addChild(plate({201, 162, 90, 255}, {sheet.w + 2 * border, sheet.h + 2 * border}, {0, middle}, 1.2));
    const Ref<scenegraph::SpriteNode> paper = plate({22, 28, 40, 235}, sheet, {0, middle}, 1.4);
    paper->setName("map_sheet");
    mapLayer->addChild(paper);
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(_scene.dungeonUid());
    const std::string title = type ? type->getFloorDisplayText(Value(_scene.floorId())) : localize("dungeon_map_title");
    // The bands of the title and of the hint under it are solid, so that rooms dragged under them leave the words
    // clear; the icons of the potions stand at the foot of the play area, away from them.
    const double bands = (kTitleBand + kHintBand) * unit;
    mapLayer->addChild(plate({22, 28, 40, 255}, {sheet.w, bands}, {0, top - bands / 2}, 3));
    mapLayer->addChild(caption(title, "large", {242, 201, 106, 255}, {0, top - kTitleBand * unit / 2}, "map_title"));
    mapLayer->addChild(caption(localize("dungeon_map_close_hint"), "small", {214, 220, 232, 255},
                               {0, top - (kTitleBand + kHintBand / 2) * unit}, "map_hint"));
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
    if (_laidOutWidth != width || _laidOutHeight != height)
        layOut(width, height);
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
        showIfInSheet(x, y);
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
    showIfInSheet(x, y);
}

bool DungeonFullMap::drag(PointF by) {
    if (!isFullMapShown() || !mapSceneNode)
        return false;
    const double scale = DungeonGeometry::Get().textureScale;
    const Vector3f from = mapSceneNode->getTransform().getTranslation();
    placeMap({from.x + by.x * scale, from.y + by.y * scale});
    return true;
}

} // namespace veldrane
