/*
 * Draws the cave as flat layers that give an impression of depth. onLoad adds the background
 * slices and the fog once the base scene has loaded, and resizeMonsterToBackground then scales,
 * places and sorts the monster layers by their depth. monsterLayers runs from the oldest layer to
 * the newest, and monsterStates is one flat list in the same order, so the two must be shortened
 * together. Lengths come from Measures2D, which is filled once and shared.
 */
#include "game/modes/caves/scene/PrizeCaveScene.h"

#include "base/Runtime.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/Sounds.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane {
namespace {

constexpr int kSlices = 5;
/// Each depth level owns three slots: background, fog, monster.
constexpr int kFogSlot = 1;
constexpr int kMonsterSlot = 2;
constexpr int kFogLevel = 2;
/// A fifth layer of passed monsters is dropped at once.
constexpr std::size_t kMostMonsterLayers = 5;
// Meant for colours already multiplied by their alpha; textures with plain alpha would come out
// too bright at soft edges.
constexpr gfx::Blend kPremultiplied{gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha};

// The fog at level 2 gets 2 * 3 + 1 = 7 and a monster at the same level gets 8. A slot of 3 or
// more would run into the next level.
int slotOrder(int level, int slot) {
    return level * 3 + slot;
}

/// The measures of the flat scene, fixed when the first is set up.
struct Measures2D {
    Measures2D() {
        const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
        screenScale = getScreenScale();
        firstScale = 1.0 * ZRGraphics::getPTScale();
        dropThreshold = 2.1 * ZRGraphics::getPTScale();
        monsterOffset = variant.monster_offset * screenScale;
        caveOffset = 50 * screenScale;
        chestPileOffset = variant.chest_pile_offset * screenScale;
        centre = (variant.bot - variant.top) * screenScale / 2;
        width = getScreenSize().w * screenScale;
        height = (getScreenSize().h - variant.top - variant.bot) * screenScale;
    }
    double screenScale = 1;
    double firstScale = 1;
    double dropThreshold = 2.1;
    double monsterOffset = 0;
    double caveOffset = 50;
    double chestPileOffset = 0;
    double centre = 0;
    double width = 0;
    double height = 0;
};

const Measures2D& measures2D() {
    return Runtime::get<Measures2D>();
}

Ref<scenegraph::SpriteNode> half(std::string name, int sortOrder, bool mirrored) {
    const auto sprite = make<scenegraph::Sprite>();
    sprite->setFlipHorizontal(mirrored);
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName(std::move(name));
    node->setSortOrder(sortOrder);
    return node;
}

} // namespace

bool PrizeCaveScene::onLoad() {
    if (!PrizeCaveSceneBase::onLoad())
        return false;
    addBackground();
    addBackgroundFog();
    return true;
}

SoundEntry PrizeCaveScene::getSceneMusic() const {
    return Sounds::caveMusic;
}

void PrizeCaveScene::addBackground() {
    backgroundLayers.clear();
    for (int slice = 0; slice < kSlices; ++slice) {
        const auto layer = make<scenegraph::Layer>(scenegraph::LayerOptions{
            .sortMode = scenegraph::SortMode::BackToFrontZ, .order = -1, .blend = kPremultiplied});
        addLayer(layer);
        backgroundLayers.push_back(layer);
        for (const bool right : {false, true}) {
            layer->addChild(half(right ? "right" : "left", 1, right));
            layer->addChild(half(right ? "right_mask" : "left_mask", 2, right));
        }
    }
    // Needs the nodes created above, so it comes after the loop.
    changeBackgroundTexture();
    resizeBackgroundNodes(measures2D().firstScale);
}

void PrizeCaveScene::addBackgroundFog() {
    fog.clear();
    const Measures2D& m = measures2D();
    const double fogWidth = m.width / 4;
    const auto layer = make<scenegraph::Layer>(scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFrontZ,
                                                                        .order = slotOrder(kFogLevel, kFogSlot),
                                                                        .blend = kPremultiplied});
    addLayer(layer);
    for (const bool right : {false, true}) {
        const Ref<scenegraph::SpriteNode> node = half(right ? "right_fog" : "left_fog", 1, right);
        // The halves meet in the middle: for a width of 800 fogWidth is 200, each half is 100
        // wide, and the centres lie at -50 and 50.
        node->setPosition({(right ? 1 : -1) * fogWidth / 4, m.centre + m.caveOffset, 0});
        layer->addChild(node);
        fog.push_back(node);
    }
    updateBackgroundFog();
}

void PrizeCaveScene::updateBackgroundFog() {
    const double fogWidth = measures2D().width / 4;
    for (const Ref<scenegraph::SpriteNode>& node : fog) {
        const Ref<scenegraph::Sprite> sprite = node->getSprite();
        sprite->setTexture("pc_fog.png");
        sprite->setDimensions({fogWidth / 2, fogWidth});
    }
}

void PrizeCaveScene::resizeMonsterToBackground() {
    if (monsterLayers.empty())
        return;
    const Measures2D& m = measures2D();
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const double b = getBaseScale();
    const int n = static_cast<int>(monsterLayers.size());
    // With the variant's flag set, the width cancels out and the sideways distance becomes a share
    // of the height. The test of the width avoids a division by zero.
    const double sideways = m.width * variant.monster_location_offset_x *
                            (variant.scale_monster_position_with_width && m.width > 0 ? m.height / m.width : 1);
    std::size_t stateIndex = 0;
    for (int i = 1; i <= n; ++i) {
        const Ref<scenegraph::Layer>& layer = monsterLayers[static_cast<std::size_t>(i - 1)];
        // Older layers get higher orders. With a focus offset of 0 and three layers, the orders
        // are 20, 14 and 8 from oldest to newest.
        if (!variant.sort_monster_on_top)
            layer->setSortOrder(slotOrder(2 + bg_focus_offset + 2 * (n - i), kMonsterSlot));
        // Each step towards the viewer multiplies the size by four: for b = 1 and three layers the
        // scales are 16, 4 and 1.
        const double scale = b * std::pow(2, 2 * (n - i));
        if (const Ref<scenegraph::Node> pile = layer->getChildByName("chest_pile")) {
            pile->setScale({scale, scale, 1});
            pile->setPosition(
                {0,
                 m.centre + m.caveOffset + (m.monsterOffset - m.caveOffset + m.chestPileOffset * m.screenScale) * scale,
                 0});
        }
        for (const Ref<scenegraph::Node>& node : layer->getChildByName("monsters")->getChildren()) {
            // stateIndex runs on across layers, so nodes and states pair up by position alone.
            // Nodes beyond the last state keep their scale and place.
            if (stateIndex >= monsterStates.size())
                break;
            const MonsterState& state = monsterStates[stateIndex++];
            // Offsets are worked out at scale 1 and multiplied below, so passed monsters also move
            // outwards. With sideways 200 and width 800, a monster on the left going left at
            // progress 0.5 has x = -200 - 200 = -400, which becomes -1600 at scale 4.
            double x = state.location == "left" ? -sideways : state.location == "right" ? sideways : 0;
            double y = m.monsterOffset - m.caveOffset;
            if (state.direction == "left")
                x -= state.progress * m.width / 2;
            else if (state.direction == "right")
                x += state.progress * m.width / 2;
            else if (state.direction == "up")
                y -= state.progress * m.height / 4;
            // Only a 3D sprite has depth to scale; a flat one keeps a z scale of 1.
            const bool is3D = bool(GetMonster3DSprite(node));
            node->setScale({scale, scale, is3D ? scale : 1});
            node->setPosition({x * scale, m.centre + m.caveOffset + y * scale, node->getPosition().z});
        }
    }
    // Drops layers from the oldest on once their monster has grown past dropThreshold. Later
    // layers are smaller, so the first one kept ends the loop. With always_show_close_monsters,
    // size matters only from five layers up. A front layer without a monster node also stops the
    // loop.
    while (!monsterLayers.empty()) {
        const Ref<scenegraph::Node> newest = getMonsterSceneNode(monsterLayers.front());
        if ((variant.always_show_close_monsters && monsterLayers.size() < kMostMonsterLayers) || !newest ||
            newest->getScale().x <= m.dropThreshold)
            break;
        // Counted before the layer goes, because exactly that many states must leave the front of
        // monsterStates; otherwise the remaining monsters would take over the wrong states on the
        // next call.
        const std::size_t dropped = monsterLayers.front()->getChildByName("monsters")->getChildren().size();
        removeLayer(monsterLayers.front());
        monsterLayers.erase(monsterLayers.begin());
        monsterStates.erase(monsterStates.begin(), monsterStates.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                               dropped, monsterStates.size())));
    }
}

} // namespace veldrane
