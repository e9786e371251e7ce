#include "game/modes/dungeon/scene/fight/DungeonChest.h"

#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/modes/dungeon/scene/DungeonChestType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double kSpriteHeightRatio = 1.05;

constexpr double kFrameRate = 15;

constexpr std::string_view kChestEmitter = "emitter_casino_chest.pex";

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

double chestScale() {
    const DungeonGeometry& g = geometry();
    return 1.8 * g.adjusted_scale * g.textureScale;
}

Ref<scenegraph::AnimatedSprite> animatedChild(const Ref<scenegraph::Node>& node, std::string_view name) {
    if (!node)
        return nullptr;
    const Ref<scenegraph::SpriteNode> child = node->getChildByName(name).as<scenegraph::SpriteNode>();
    return child ? child->getSprite().as<scenegraph::AnimatedSprite>() : nullptr;
}

void playOnce(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view name) {
    if (!sprite)
        return;
    sprite->setLoop(false);
    sprite->play(name);
}

} // namespace

Ref<scenegraph::AnimatedSprite> DungeonChest::getChestSprite() const {
    return animatedChild(chestSceneNode, "chest");
}

void DungeonChest::closeChest() {
    if (chestSceneNode) {
        chestSceneNode->removeAllChildren();
        chestSceneNode->removeFromParent();
        chestSceneNode.reset();
    }
    if (chestEffectHandle >= 0) {
        scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)->killEmitter(chestEffectHandle);
        chestEffectHandle = -1;
    }
}

void DungeonChest::showChest(bool show) {
    closeChest();
    if (!show)
        return;
    const DungeonGeometry& g = geometry();
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    const double scale = chestScale();
    sprite->setScale({scale, scale, 1});

    Value record = _scene.roomInfo().chest;
    if (!record.truthy() && _scene.getCombat())
        record = _scene.getCombat()->monster_chest;
    const DungeonChestType* type = record.truthy() ? DungeonChestType::GetByUID(record["chest_uid"_k].text()) : nullptr;
    std::string file = type ? type->getImage() : std::string();
    if (file.empty())
        file = last_chest_anim_xml;
    if (!file.empty() && sprite->addAnimation("default", file))
        last_chest_anim_xml = file;

    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("chest");
    chestSceneNode = make<scenegraph::Node>();
    chestSceneNode->setSortOrder(1003);
    chestSceneNode->addChild(node);
    const SizeF image = sprite->getDimensions();
    const double heightOffset = image.h * kSpriteHeightRatio * scale / 2;
    const double y = g.floorY() + heightOffset;
    chestSceneNode->setPosition({0, y, 0});
    _scene.getHudLayer()->addChild(chestSceneNode);

    const double width = image.w * scale / g.textureScale;
    // Node positions seen through the camera are in window points already, as the taps are.
    const PointF origin = scenegraph::Node().getScreenPosition(*_scene.getCamera());
    DungeonRunState::Get().chestRect = {origin.x - width / 2, origin.y - width / 2 + y / g.textureScale, width,
                                        0.7 * width};
    _scene.updateNavigationUI(true);
}

void DungeonChest::showChestAnimation() {
    const Ref<scenegraph::AnimatedSprite> sprite = getChestSprite();
    if (!sprite)
        return;
    playOnce(sprite, "default");
    const PointF at = chestSceneNode->getScreenPosition(*_scene.getCamera());
    chestEffectHandle = scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)
                            ->createEmitter(kChestEmitter, {at.x, at.y, 0});
}

void DungeonChest::revealChest(const Value& reply) {
    if (!_scene.opened)
        return;
    _scene.modifierIcons().noteChestOpened();
    Popup::LoadModal("dungeon_item_found_popup.rml", reply);
    const bool keep =
        reply.isTable() && !reply["awarded"_k].truthy() && !ItemTypes::isDungeonUsable(reply["drop"_k].text());
    if (keep)
        showChest(true);
    else {
        showChest(false);
        _scene.rooms().clearChest();
    }
    _scene.updateNavigationUI(true);
}

void DungeonChest::stopEffect() {
    scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)->killEmitter(chestEffectHandle);
    chestEffectHandle = -1;
}

} // namespace veldrane
