/*
 * Draws the dungeon corridor on two background layers and animates the change from one room to the
 * next. One layer holds the room being left, the other the room being entered, and the index in
 * the shared DungeonRunState tells which is which. The calls build on each other: addLayers makes
 * the layers, refreshBackground picks the texture names, createBackground fills a layer and sets
 * the progress to 1, and updateBackground carries it to 2, zooming for north and south and sliding
 * for other moves. At 2 the scene is told that the transition is over.
 */
#include "game/modes/dungeon/scene/DungeonCorridor.h"

#include "framework/render/sprites/SpriteUtils.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

// Progress gained per unit of dt while the speed factor g_deltaTime is 1.
constexpr double MOVING_SPEED = 1;

// The speed factor is multiplied by this on each update, so from 1 it goes to 1.3, 1.69 and so on
// up to MAX_SPEED.
constexpr double MOVING_ACCELERATOR = 1.3;

constexpr double MINMAX_ACCELERATOR = 1;

// Lower bound of the speed factor; from 0, multiplying alone would never get it moving.
constexpr double DUNGEON_TIME_MIN = 0.05;

constexpr double MAX_SPEED = 20;

// Share of the corridor's width that a sideways slide covers. Being below 1, it lets the two rooms
// overlap by 4% of the width, so no gap opens between them.
constexpr double kSlideShare = 0.96;

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

} // namespace

// The layers sit at indices 1 and 2. The result is null before addLayers and after removeLayers.
Ref<scenegraph::Layer> DungeonCorridor::backgroundLayer(int index) const {
    return backgroundLayers[index];
}

void DungeonCorridor::refreshBackground() {
    // An unknown dungeon leaves the earlier texture names and title in place.
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(_scene.dungeonUid());
    if (!type)
        return;
    std::string prefix(DungeonSceneVariant::BackgroundPrefix);
    if (!type->background().empty())
        prefix += type->background() + "_";
    // Names are stored at 1 to 4 to match the image numbers that createBackground uses; slot 0 is
    // not written.
    for (int piece = 1; piece <= 4; ++piece)
        DungeonRunState::Get().backgroundNames[piece] =
            prefix + std::string(DungeonSceneVariant::BackgroundSuffix[piece]);
    if (_scene.topDocument() && !_scene.topDocument()->IsUnloaded())
        callScript(_scene.topDocument(), "setTopTitle", type->name());
}

void DungeonCorridor::createBackground(const RoomSides& sides, const Ref<scenegraph::Layer>& layer) {
    if (!layer)
        return;
    // The early return stands before this push, so each push is matched by the pop at the end.
    _scene.pushTextureGroup();
    layer->removeAllChildren();
    const std::array<std::string, 5>& names = DungeonRunState::Get().backgroundNames;
    struct Piece {
        int image;
        bool mirrored;
    };
    // The pieces run from west to east, and the right half is the left half mirrored. A set side
    // picks the even image: with just north set, the images are 1, 4, 4, 1.
    const std::array<Piece, 4> pieces{{{sides[MOVING_STAT_WEST] ? 2 : 1, false},
                                       {sides[MOVING_STAT_NORTH] ? 4 : 3, false},
                                       {sides[MOVING_STAT_NORTH] ? 4 : 3, true},
                                       {sides[MOVING_STAT_EAST] ? 2 : 1, true}}};
    const DungeonGeometry& g = geometry();
    std::vector<Ref<scenegraph::Sprite>> sprites;
    std::vector<SizeF> sizes;
    for (const Piece& piece : pieces) {
        const auto sprite = SpriteUtils::PrepareSprite({}, {.texture = names[piece.image], .flipX = piece.mirrored});
        sizes.push_back(sprite->getDimensions());
        sprites.push_back(sprite);
    }
    // Positions and scale are kept per layer, because both rooms are on screen during a transition
    // and may be built from different pieces.
    const int index = layer == backgroundLayers[1] ? 1 : 2;
    std::vector<double>& xs = _backgroundPieceX[index];
    xs.clear();
    _backgroundPieceScale[index] = 1;
    if (DungeonSceneVariant::BackgroundStitch) {
        const SizeF strip = SpriteUtils::GetMaxBoundingBox(sizes);
        // The walls cover the corridor's whole width and height.
        const double scale =
            SpriteUtils::ScaleToTargetDimension(strip, {g.pc_width, g.pc_height}, SpriteUtils::SCALE_MODE::COVER);
        actual_dimension = {strip.w * scale, strip.h * scale};
        _backgroundPieceScale[index] = scale;
        // Pieces are laid edge to edge from the left end. For a strip 800 wide with four pieces of
        // 200, the centres are -300, -100, 100 and 300.
        double left = -actual_dimension.w / 2;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const double width = sizes[i].w * scale;
            xs.push_back(left + width / 2);
            const auto node = SpriteUtils::PrepareSpriteNode(
                {}, sprites[i], {.name = std::to_string(pieces[i].image), .position = {xs.back(), g.pc_center, 0}});
            node->setScale({scale, scale, 1});
            layer->addChild(node);
            left += width;
        }
    } else {
        // Here each piece is stretched to a quarter of the corridor's height: a height of 800
        // gives pieces 200 wide, centred at -300, -100, 100 and 300.
        const double width = g.pc_height / 4;
        const std::array<double, 4> offsets{-1.5, -0.5, 0.5, 1.5};
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setDimensions({width, g.pc_height});
            xs.push_back(offsets[i] * width);
            layer->addChild(SpriteUtils::PrepareSpriteNode(
                {}, sprites[i], {.name = std::to_string(pieces[i].image), .position = {xs.back(), g.pc_center, 0}}));
        }
        // A width of 0 makes the sideways slide fall back on the corridor's own width.
        actual_dimension = {};
    }
    layer->setPosition({0, 0, 0});
    layer->setVisible(true);
    for (const Ref<scenegraph::Node>& piece : layer->getChildren())
        setSpriteNodeAlpha(piece, 255);
    // Progress 1 is the start of a transition; updateBackground ends it at 2.
    DungeonRunState::Get().g_reposition = 1;
    _scene.popTextureGroup();
}

// The base positions and scale come from createBackground and are not changed here, so each call
// sets the state for its scale afresh and errors don't add up. The children must be the sprite
// nodes added there, in the same order.
void DungeonCorridor::ResizeBackgroundNodes(const Ref<scenegraph::Layer>& layer, const std::vector<double>& pieceX,
                                            double pieceScale, double scale, double alpha, std::optional<ColorB> tint) {
    if (!layer)
        return;
    const DungeonGeometry& g = geometry();
    layer->setPosition({0, 0, 0});
    const std::vector<Ref<scenegraph::Node>>& pieces = layer->getChildren();
    for (std::size_t i = 0; i < pieces.size() && i < pieceX.size(); ++i) {
        const Ref<scenegraph::SpriteNode> piece = pieces[i].as<scenegraph::SpriteNode>();
        // Each piece keeps its place across in proportion to the scale.
        piece->setPosition({pieceX[i] * scale, g.pc_center + (1 - scale) * 0.5 * g.pc_center, 0});
        piece->setScale({pieceScale * scale, pieceScale * scale, 1});
        if (tint)
            if (const Ref<scenegraph::Sprite> sprite = piece->getSprite().as<scenegraph::Sprite>())
                sprite->setTint(*tint);
        setSpriteNodeAlpha(piece, alpha);
    }
}

void DungeonCorridor::updateBackground(double dt) {
    DungeonRunState& run = DungeonRunState::Get();
    run.g_deltaTime = std::min(std::max(run.g_deltaTime * MOVING_ACCELERATOR, DUNGEON_TIME_MIN), MAX_SPEED);
    run.g_reposition = std::min(run.g_reposition + dt * MOVING_SPEED * run.g_deltaTime, 2.0);
    const double progress = run.g_reposition;
    // The index must already point to the room being entered when the transition runs.
    const int entered = run.backgroundLayerIndex;
    const int left = entered == 1 ? 2 : 1;
    const Ref<scenegraph::Layer>& leftLayer = backgroundLayers[left];
    const Ref<scenegraph::Layer>& enteredLayer = backgroundLayers[entered];
    const int direction = run.g_moving_stat;

    if (direction == MOVING_STAT_NORTH || direction == MOVING_STAT_SOUTH) {
        if (leftLayer)
            leftLayer->setSortOrder(-1);
        if (enteredLayer)
            enteredLayer->setSortOrder(-2);
        const bool north = direction == MOVING_STAT_NORTH;
        // Going north, the room left grows from 1 to 2 and the room entered from 0.5 to 1. Going
        // south, they shrink from 1 to 0.5 and from 2 to 1. Halfway north, at 1.5, the scales are
        // 1.5 and 0.75.
        const double leftScale = north ? progress : (3 - progress) / 2;
        const double enteredScale = north ? progress / 2 : 3 - progress;
        // The room left fades from 255 at progress 1 to 0 at progress 2, while the room entered is
        // fully opaque from progress 1 on.
        ResizeBackgroundNodes(leftLayer, _backgroundPieceX[left], _backgroundPieceScale[left], leftScale,
                              255 * (2 - progress));
        ResizeBackgroundNodes(enteredLayer, _backgroundPieceX[entered], _backgroundPieceScale[entered], enteredScale,
                              std::min(255 * (progress + 0.5), 255.0));
    } else if (direction != MOVING_STAT_STOP) {
        repositionBackgroundNodes(progress);
    }
    // This also runs when the direction is MOVING_STAT_STOP, since the progress advances whatever
    // the direction.
    if (progress >= 2) {
        // The next transition starts again at the base speed.
        run.g_deltaTime = MINMAX_ACCELERATOR;
        if (leftLayer)
            for (const Ref<scenegraph::Node>& piece : leftLayer->getChildren())
                setSpriteNodeAlpha(piece, 0);
        if (enteredLayer) {
            enteredLayer->setPosition({0, 0, 0});
            // The room entered is put exactly at rest before the scene hears that the transition
            // has ended.
            ResizeBackgroundNodes(enteredLayer, _backgroundPieceX[entered], _backgroundPieceScale[entered], 1, 255);
        }
        _scene.transitionFinished();
    }
}

/// Sideways and down both layers slide: the room left goes out as the room entered comes in.
void DungeonCorridor::repositionBackgroundNodes(double progress) {
    const DungeonRunState& run = DungeonRunState::Get();
    const int entered = run.backgroundLayerIndex;
    const int left = entered == 1 ? 2 : 1;
    const Ref<scenegraph::Layer>& leftLayer = backgroundLayers[left];
    const Ref<scenegraph::Layer>& enteredLayer = backgroundLayers[entered];
    const int direction = run.g_moving_stat;
    const DungeonGeometry& g = geometry();
    // The sign sets the side from which the room entered comes. For a width of 1000 going west,
    // the distance is -960: at progress 1.5 the room left is at 480 and the room entered at -480.
    const double distance = direction == MOVING_STAT_DOWN
                                ? -g.pc_height
                                : kSlideShare * (actual_dimension.w > 0 ? actual_dimension.w : g.pc_width) *
                                      (direction == MOVING_STAT_WEST ? -1 : 1);
    const auto offset = [&](double unit) {
        return direction == MOVING_STAT_DOWN ? Vector3f{0, distance * unit, 0} : Vector3f{distance * unit, 0, 0};
    };
    if (leftLayer)
        leftLayer->setPosition(offset(1 - progress));
    // This layer stays one full distance from the other and reaches 0 at progress 2.
    if (enteredLayer)
        enteredLayer->setPosition(offset(2 - progress));
}

void DungeonCorridor::addLayers() {
    for (int index : {1, 2}) {
        backgroundLayers[index] = make<scenegraph::Layer>(scenegraph::LayerOptions{
            .sortMode = scenegraph::SortMode::BackToFrontZ, .order = -1, .blend = gfx::Blend{}});
        _scene.addLayer(backgroundLayers[index]);
    }
}

void DungeonCorridor::removeLayers() {
    for (int index : {1, 2}) {
        if (backgroundLayers[index])
            _scene.removeLayer(backgroundLayers[index]);
        // With the references dropped, the null checks in the other methods skip the layers until
        // addLayers runs again.
        backgroundLayers[index].reset();
    }
}

} // namespace veldrane
