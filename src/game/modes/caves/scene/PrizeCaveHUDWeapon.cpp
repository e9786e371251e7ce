/*
 * Runs the weapon sprite as a small state machine driven from three sides: the scene's calls, the
 * end of an animation, and the per-frame update. A change of state goes through setState, which
 * plays the animation for the mode of that moment; the one-shot states fall back to idle when
 * their animation ends. A toggle is a slide carried out in update, and the gun changes while it is
 * down.
 */
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"

#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {
namespace {

constexpr double kFrameRate = 15;

std::string modePrefix() {
    const Ref<EmpireDungeon> cave = EmpireDungeon::current();
    return cave ? cave->getDungeonModePrefix() : std::string();
}

} // namespace

PrizeCaveHUDWeapon::PrizeCaveHUDWeapon(PrizeCaveSceneBase& owner, const Ref<scenegraph::Layer>& layer, double scale,
                                       int sortOrder)
    : scene(&owner) {
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    sprite->setScale({scale, scale, 1});
    for (const auto& [name, file] : PrizeCaveSceneVariant::GetWeaponStateAnimations(owner.monster_uid))
        sprite->addAnimation(name, file);
    _animationEnded = sprite->onAnimationFinished.connect([this](const std::string&) { onAnimationComplete(); });
    spriteNode = make<scenegraph::SpriteNode>(sprite);
    spriteNode->setName("weapon");
    spriteNode->setSortOrder(sortOrder);
    spriteNode->setPosition(PrizeCaveSceneVariant::Get().weapon_hud_offset);
    if (layer)
        layer->addChild(spriteNode);
    setState("idle", true);
}

// The mode's prefix is read here and not kept, so a mode switched in mid-animation shows from the
// next state on.
void PrizeCaveHUDWeapon::setState(std::string_view newState, bool loop) {
    state = std::string(newState);
    const Ref<PrizeCaveSceneBase> owner = scene.lock();
    if (owner && spriteNode)
        owner->setSpriteAnimation(spriteNode->getSprite<scenegraph::AnimatedSprite>(), modePrefix() + state, loop);
}

void PrizeCaveHUDWeapon::onAnimationComplete() {
    if (state == "reload" || state == "active")
        setState("idle", true);
}

void PrizeCaveHUDWeapon::update(double dt) {
    if (togglingWeapon == 0 || !spriteNode)
        return;
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const Vector3f rest = variant.weapon_hud_offset;
    Vector3f position = spriteNode->getPosition();
    position.y += dt * togglingWeapon * variant.weapon_hud_toggle_speed;
    if (togglingWeapon > 0) {
        // Ends exactly at rest, however large the last step was.
        if (position.y > rest.y) {
            spriteNode->setPosition({position.x, rest.y, position.z});
            togglingWeapon = 0;
        } else {
            spriteNode->setPosition(position);
        }
        return;
    }
    spriteNode->setPosition(position);
    // Past the lowest point the idle animation is started again, which picks up the new mode's
    // art, and the next update moves upwards.
    if (position.y < rest.y + variant.weapon_hud_toggle_offset) {
        setState("idle", true);
        togglingWeapon = 1;
    }
}

void PrizeCaveHUDWeapon::unload() {
    if (!spriteNode)
        return;
    // The callback holds a bare pointer to this object, so it is cut before the references go.
    _animationEnded.disconnect();
    spriteNode.reset();
    scene.reset();
}

} // namespace veldrane
