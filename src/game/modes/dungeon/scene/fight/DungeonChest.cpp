/*
 * Puts a chest on the floor line, plays its opening and settles what stands there once the server
 * has answered. One scene node and one particle handle hold the state, and showChest drops both
 * before it builds, so a second chest never stands beside the first. The tap area goes into the
 * shared DungeonRunState, and the scene's navigation is refreshed after a chest is shown or
 * revealed.
 */
#include "game/modes/dungeon/scene/fight/DungeonChest.h"

#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/modes/dungeon/scene/DungeonChestType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/fight/FightSprites.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr std::string_view kChestEmitter = "emitter_casino_chest.pex";

double chestScale() {
    const DungeonGeometry& g = DungeonGeometry::Get();
    return 1.8 * g.adjusted_scale * g.textureScale;
}

} // namespace

Ref<scenegraph::AnimatedSprite> DungeonChest::getChestSprite() const {
    return FightSprites::AnimatedChild(chestSceneNode, "chest");
}

// Can be called with no chest up: a null node is skipped, and a handle of -1 means that no emitter
// is held.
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
    const DungeonGeometry& g = DungeonGeometry::Get();
    const double scale = chestScale();
    const Ref<scenegraph::AnimatedSprite> sprite = FightSprites::MakeAnimated(scale);

    // The room's own chest wins; the chest dropped by the monster counts only when the room has
    // none.
    Value record = _scene.roomInfo().chest;
    if (!record.truthy() && _scene.getCombat())
        record = _scene.getCombat()->monster_chest;
    const DungeonChestType* type = record.truthy() ? DungeonChestType::GetByUID(record["chest_uid"_k].text()) : nullptr;
    std::string file = type ? type->getImage() : std::string();
    // Without a usable type or image the last art that loaded is used again, so a chest can still
    // be drawn when the record is gone.
    if (file.empty())
        file = last_chest_anim_xml;
    if (!file.empty() && sprite->addAnimation("default", file))
        last_chest_anim_xml = file;

    const auto node = make<scenegraph::SpriteNode>(sprite);
    // getChestSprite looks the sprite up by this name, so the two must stay the same.
    node->setName("chest");
    chestSceneNode = make<scenegraph::Node>();
    chestSceneNode->setSortOrder(1003);
    chestSceneNode->addChild(node);
    const SizeF image = sprite->getDimensions();
    const double heightOffset = image.h * FightSprites::kStandingHeightRatio * scale / 2;
    const double y = g.floorY() + heightOffset;
    chestSceneNode->setPosition({0, y, 0});
    _scene.getHudLayer()->addChild(chestSceneNode);

    const double width = image.w * scale / g.textureScale;
    // Node positions seen through the camera are in window points already, as the taps are.
    const PointF origin = scenegraph::Node().getScreenPosition(*_scene.getCamera());
    // The texture scale cancels out of the width: an image 100 wide at an adjusted scale of 1
    // gives 1.8 * 100 = 180, and a height of 0.7 * 180 = 126.
    DungeonRunState::Get().chestRect = {origin.x - width / 2, origin.y - width / 2 + y / g.textureScale, width,
                                        0.7 * width};
    _scene.updateNavigationUI(true);
}

void DungeonChest::showChestAnimation() {
    const Ref<scenegraph::AnimatedSprite> sprite = getChestSprite();
    if (!sprite)
        return;
    FightSprites::PlayOnce(sprite, "default");
    const PointF at = chestSceneNode->getScreenPosition(*_scene.getCamera());
    chestEffectHandle = scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)
                            ->createEmitter(kChestEmitter, {at.x, at.y, 0});
}

void DungeonChest::revealChest(const Value& reply) {
    if (!_scene.opened)
        return;
    _scene.modifierIcons().noteChestOpened();
    Popup::LoadModal("dungeon_item_found_popup.rml", reply);
    // The chest stays when the reply is a table, the drop was not awarded and it is no item for
    // use in the dungeon. Otherwise it leaves both the scene and the room's record.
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
