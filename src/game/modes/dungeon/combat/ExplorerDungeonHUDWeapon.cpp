/*
 * Slides a weapon sprite in and out of view and switches it between a looping idle and a single
 * attack animation. showWeapon and hideWeapon merely choose a direction in _togglingWeapon;
 * update, called with the elapsed time, does the moving and resets the direction to 0 at the end.
 * The sprite's finished signal brings an attack back to idle. After unload the null _spriteNode
 * turns these calls into no-ops.
 */
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"

#include "game/scene/MonsterScene.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

ExplorerDungeonHUDWeapon::ExplorerDungeonHUDWeapon(MonsterScene& scene, scenegraph::Layer& layer, double scale,
                                                   double sort_order, Vector3f weapon_hud_offset,
                                                   Vector3f weapon_hud_hidden_offset)
    : _scene(&scene), _state(kStateIdle), _shown(weapon_hud_offset), _hidden(weapon_hud_hidden_offset) {
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    sprite->setScale({scale, scale, 1});
    sprite->addAnimation(std::string(kStateIdle), "vtg_fp_cannon_idle.xml");
    sprite->addAnimation(std::string(kStateAttack), "vtg_fp_cannon_attack.xml");
    // The lambda holds a raw this, so the connection must be cut before the object goes; unload,
    // which the destructor calls, does that.
    _animationFinished = sprite->onAnimationFinished.connect([this](const std::string&) { onAnimationComplete(); });
    _spriteNode = make<scenegraph::SpriteNode>(sprite);
    _spriteNode->setName("weapon");
    _spriteNode->setSortOrder(sort_order);
    _spriteNode->setPosition(_hidden);
    // Below the play area it still shows through the gaps of the hero's bars, so it is drawn only while it takes part.
    _spriteNode->setVisible(false);
    layer.addChild(_spriteNode);
    // Comes last because setState needs both the node and the scene to start the animation.
    setState(kStateIdle, true);
}

void ExplorerDungeonHUDWeapon::update(double deltaTime) {
    if (!_spriteNode || _togglingWeapon == 0)
        return;
    const Vector3f position = _spriteNode->getPosition();
    // The direction is 1 or -1, so a deltaTime of 0.1 moves the node 70 units up or down.
    const double y = position.y + deltaTime * _togglingWeapon * weapon_hud_toggle_speed;
    if (_togglingWeapon > 0 && y > _shown.y) {
        // A large step may overshoot, so the node is put exactly on the shown position.
        _spriteNode->setPosition(_shown);
        _togglingWeapon = 0;
        return;
    }
    _spriteNode->setPosition({position.x, y, position.z});
    if (_togglingWeapon < 0 && y - _shown.y < _hidden.y) {
        _togglingWeapon = 0;
        _spriteNode->setVisible(false);
    }
}

void ExplorerDungeonHUDWeapon::showWeapon() {
    if (!_spriteNode)
        return;
    // Calling this during a downward slide turns the weapon round from where it is, with no jump.
    _togglingWeapon = 1;
    _spriteNode->setVisible(true);
}

// The node stays visible here; update hides it once the slide down is over.
void ExplorerDungeonHUDWeapon::hideWeapon() {
    if (_spriteNode)
        _togglingWeapon = -1;
}

void ExplorerDungeonHUDWeapon::attack() {
    setState(kStateAttack, false);
}

void ExplorerDungeonHUDWeapon::onAnimationComplete() {
    // A finish signal that arrives in the idle state is ignored, so idle is not restarted by it.
    if (_state == kStateAttack)
        setState(kStateIdle, true);
}

void ExplorerDungeonHUDWeapon::setState(std::string_view state, bool looped) {
    if (!_spriteNode)
        return;
    // The state is recorded even if the scene is gone, in which case no animation is started.
    _state = state;
    if (const Ref<MonsterScene> scene = _scene.lock())
        scene->setSpriteAnimation(_spriteNode->getSprite<scenegraph::AnimatedSprite>(), state, looped);
}

// May be called more than once: the first call clears the node, and later ones, including the
// destructor's, return at once.
void ExplorerDungeonHUDWeapon::unload() {
    if (!_spriteNode)
        return;
    // The node stays in its layer, which the scene disposes of.
    _spriteNode->setVisible(false);
    _animationFinished.disconnect();
    _spriteNode = {};
    _scene = {};
}

} // namespace veldrane
