/*
 * Builds the monster's node in the scene graph, plays its animations and the hit effects over it,
 * and times blows, sounds and music to fit. showMonster makes the node with two children,
 * "monster" and "hit", which the other methods look up again by name. A one-off animation reports
 * its end through a signal, and the end handlers then go back to idle, hide the node or let combat
 * go on through doNextAbility. Delayed steps are named timers in the scene's oneShotTimerData and
 * do nothing once the scene is no longer opened.
 */
#include "game/modes/dungeon/scene/fight/DungeonMonsterView.h"

#include "base/Random.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "game/hud/NotificationGlowController.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/fight/FightSprites.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

// Speeds up the monster's frames and shortens its shake delay by the same factor, so a blow still
// lands on the same frame if this changes.
constexpr double kFrameRateMultiplier = 1.0;

constexpr std::string_view kDamageDelayTimer = "damage_delay_timer";

constexpr std::string_view kImpactDelayTimer = "impact_delay_timer";

double monsterScale() {
    const DungeonGeometry& g = DungeonGeometry::Get();
    return 4.0 * g.adjusted_scale * g.textureScale;
}

} // namespace

// The result can be null when no monster is on show, so callers test it before use.
Ref<scenegraph::AnimatedSprite> DungeonMonsterView::getMonsterSprite() const {
    return FightSprites::AnimatedChild(monsterSceneNode, "monster");
}

Ref<scenegraph::Node> DungeonMonsterView::getHitSpriteNode() const {
    return monsterSceneNode ? monsterSceneNode->getChildByName("hit") : nullptr;
}

Ref<scenegraph::AnimatedSprite> DungeonMonsterView::getHitSprite() const {
    return FightSprites::AnimatedChild(monsterSceneNode, "hit");
}

// The old node leaves first, even when the room has no monster to put in its place. The order of
// the later steps matters: monsterSceneNode must be set before initializeHitSprite adds to it, and
// the "monster" child must be attached before setMonsterAnimations looks it up.
void DungeonMonsterView::showMonster() {
    if (monsterSceneNode)
        monsterSceneNode->removeFromParent();
    if (!_scene.monster || !_scene.monster->type)
        return;
    const DungeonMonsterType& type = *_scene.monster->type;
    // A scale of zero or below counts as 1, so the monster can neither vanish nor flip over.
    const double factor = type.number("scale"_k) > 0 ? type.number("scale"_k) : 1;
    const double scale = factor * monsterScale();
    const Ref<scenegraph::AnimatedSprite> sprite =
        FightSprites::MakeAnimated(scale, FightSprites::kFrameRate * kFrameRateMultiplier);
    const auto spriteNode = make<scenegraph::SpriteNode>(sprite);
    spriteNode->setName("monster");
    spriteNode->setSortOrder(2);
    monsterSceneNode = make<scenegraph::Node>("monster_node");
    monsterSceneNode->setSortOrder(1001);
    monsterSceneNode->addChild(spriteNode);
    _scene.getMonsterLayer()->addChild(monsterSceneNode);
    initializeHitSprite();
    monsterState = "default";
    setMonsterAnimations();
    const DungeonGeometry& g = DungeonGeometry::Get();
    // The sheets give the offset as a number or as x and y, of which the height is what counts here.
    const Value offset = type.field("offset"_k);
    const double lift = offset.isList() ? offset.at(1).number(0) : offset.number(0);
    // Half of the standing height lifts the sprite's middle above the floor. With a height of 100,
    // a ratio of 0.8 and a scale of 2, that is 100 * 0.8 * 2 / 2 = 80. The lift from the sheet
    // grows with the type's own factor, but not with the 4.0 and adjusted_scale inside
    // monsterScale.
    const double y = g.floorY() + sprite->getDimensions().h * FightSprites::kStandingHeightRatio * scale / 2 +
                     lift * factor * g.textureScale;
    monsterSceneNode->setPosition({0, y, 0});
}

void DungeonMonsterView::setMonsterAnimations() {
    const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite();
    if (!sprite || !_scene.monster || !_scene.monster->type)
        return;
    const DungeonMonsterType& type = *_scene.monster->type;
    // The type gives its files without an ending, which is added here. An empty name registers no
    // animation, so a type may leave out a state.
    for (const auto& [name, file] :
         {std::pair{"default", type.idle_image()}, std::pair{"dead", type.death_image()},
          std::pair{"damaged", type.damaged_image()}, std::pair{"attack", type.attack_image()}})
        if (!file.empty())
            sprite->addAnimation(name, file + ".xml");
    sprite->setLoop(true);
    sprite->play("default");
}

// The callbacks go first: endMonsterAnimation takes an empty _scene.monster as a victory, so an
// animation that ended after the reset below would win the fight.
void DungeonMonsterView::removeMonster() {
    monsterEndCallback.disconnect();
    _hitEndCallback.disconnect();
    // The cannon goes with the monster that it came up for, however the room is left: a retreat, too, ends the fight.
    if (monsterSceneNode && _scene.getHudWeapon())
        _scene.getHudWeapon()->hideWeapon();
    if (monsterSceneNode)
        monsterSceneNode->removeFromParent();
    monsterSceneNode.reset();
    _scene.monster.reset();
}

// One sprite holds the effects of every ability for both sides, so an attack only has to pick a
// name. It needs monsterSceneNode to be set, as it adds to it without a test. Unlike the monster's
// own images, these files are used as the sheet gives them, with no ending added.
void DungeonMonsterView::initializeHitSprite() {
    const double textureScale = DungeonGeometry::Get().textureScale;
    const Ref<scenegraph::AnimatedSprite> sprite = FightSprites::MakeAnimated(3.15 * textureScale * textureScale);
    for (const DungeonAbilityType* definition : DungeonAbilityType::GetAll()) {
        for (const auto& [kind, field] :
             {std::pair{"hero", "hero_animation"}, std::pair{"monster", "monster_animation"}}) {
            const std::string file = definition->text(Key(field));
            if (!file.empty())
                sprite->addAnimation(std::string(kind) + "_" + definition->uid(), file);
        }
    }
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("hit");
    node->setSortOrder(3);
    // Stays hidden until startAbilityAnimation shows it, and is hidden again when the effect ends.
    node->setVisible(false);
    monsterSceneNode->addChild(node);
}

// Must build the same names as initializeHitSprite registers: an ability with the uid "slash" used
// by the hero gives "hero_slash".
std::string DungeonMonsterView::GetAbilityAnimationName(const DungeonAbilityLevel& ability,
                                                        std::string_view combatantKind) {
    return std::string(combatantKind) + "_" + ability.uid();
}

// The action, if there is one, travels with the callback to endAbilityAnimation, which then tells
// combat to go on. Without it the effect is only for show.
void DungeonMonsterView::startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                                               std::optional<std::uint64_t> action) {
    const Ref<scenegraph::Node> node = getHitSpriteNode();
    const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite();
    if (!node || !sprite)
        return;
    const std::string name = GetAbilityAnimationName(ability.type(), source.isHero() ? "hero" : "monster");
    // Auto attacks repeat often, so each gets a random turn about the z axis: 90 degrees becomes
    // pi / 2. Other abilities stay upright, and the rotation is set each time because the node is
    // reused.
    const double angle = ability.isAutoAttack() ? Random::GetInstance().integer(0, 360) * std::numbers::pi / 180 : 0;
    node->setRotation(Quaternion({0, 0, 1}, angle));
    sprite->setTint(DungeonAbilityType::convertAnimationTint(ability.type().animationTint()));
    node->setVisible(true);
    _hitEndCallback = sprite->onAnimationFinished.connect(
        _scene.guard([this, action](const std::string&) { endAbilityAnimation(action); }));
    FightSprites::PlayOnce(sprite, name);
}

void DungeonMonsterView::endAbilityAnimation(std::optional<std::uint64_t> action) {
    _hitEndCallback.disconnect();
    if (const Ref<scenegraph::Node> node = getHitSpriteNode())
        node->setVisible(false);
    // An offensive monster ability moves on when the monster's attack ends, not when its hit effect does.
    if (action && _scene.getCombat())
        _scene.getCombat()->doNextAbility(action);
}

// The previous callback is cut before the new one is connected, so an animation that is
// interrupted, such as "damaged" by "attack", no longer runs its end step. Whether this is an
// attack is fixed now and handed to the callback.
void DungeonMonsterView::startMonsterAnimation(const std::string& name, bool returnToIdle) {
    const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite();
    if (!sprite)
        return;
    monsterEndCallback.disconnect();
    const bool attack = name == "attack";
    monsterEndCallback = sprite->onAnimationFinished.connect(
        _scene.guard([this, returnToIdle, attack](const std::string&) { endMonsterAnimation(returnToIdle, attack); }));
    FightSprites::PlayOnce(sprite, name);
}

// With returnToIdle the monster loops "default" again; without it, as after "dead", the whole node
// is hidden, and the hit effect with it.
void DungeonMonsterView::endMonsterAnimation(bool returnToIdle, bool attack) {
    if (const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite()) {
        monsterEndCallback.disconnect();
        if (returnToIdle) {
            sprite->setLoop(true);
            sprite->play("default");
        } else if (monsterSceneNode) {
            monsterSceneNode->setVisible(false);
        }
    }
    // Victory waits for the end of the animation, so the player sees the monster fall first. A
    // monster that is already gone counts as beaten.
    if (!_scene.monster || _scene.monster->isIncapacitated()) {
        _scene.doCombatVictory();
        if (_scene.getHudWeapon())
            _scene.getHudWeapon()->hideWeapon();
    }
    // Combat is asked for again, as the victory above may have ended it. The exchange empties the
    // pending action, so it is handed on no more than once.
    if (attack && _scene.getCombat())
        _scene.getCombat()->doNextAbility(std::exchange(_pendingAttackAction, std::nullopt));
}

// Starts the attack animation at once but leaves the impact to a timer, so the damage shows when
// the blow lands. A false result means that nothing was started and that impact will not be
// called.
bool DungeonMonsterView::onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action) {
    if (!_scene.opened || !_scene.monster)
        return false;
    // The sheet's value is divided by 1000, so a shake_delay of 250 waits 0.25; without a type the
    // delay is 0.
    const double delay =
        (_scene.monster->type ? _scene.monster->type->number("shake_delay"_k) : 0) / kFrameRateMultiplier / 1000;
    // Read now and copied into the timer, since the monster may be gone by the time it fires.
    const std::string shake = _scene.monster->type ? _scene.monster->type->text("shake_behavior"_k) : std::string();
    createOneShotTimer(
        _scene.oneShotTimerData, std::string(kImpactDelayTimer), delay,
        _scene.guard([this, impact = std::move(impact), shake] {
            if (!_scene.opened)
                return;
            impact();
            _scene.setShakeBehavior(shake, 0);
            if (DungeonSceneVariant::PlayerDamageColorEffectEnabled) {
                const DungeonSceneVariant::DamageFlash& flash = DungeonSceneVariant::PlayerDamageColorEffect;
                NotificationGlowController::GetInstance().showNotificationHighlight(
                    flash.color, flash.numFlickers, flash.totalTime, flash.zIndexOverride, flash.glowExtended);
            }
        }));
    // Kept until endMonsterAnimation passes it to combat, so it has to be set before the animation
    // starts.
    _pendingAttackAction = action;
    startMonsterAnimation("attack", true);
    return true;
}

// Unlike the monster's blow, the hero's impact runs at once, and it runs even when there is no HUD
// weapon to animate.
bool DungeonMonsterView::onHeroAttack(std::function<void()> impact) {
    if (!_scene.opened)
        return false;
    if (_scene.getHudWeapon())
        _scene.getHudWeapon()->attack();
    impact();
    return true;
}

// Only the sign of delta counts: a loss plays "damaged", while a gain or zero plays nothing. Death
// overrides this whatever the delta, switches the music back, scatters the orbs and later hides
// the monster. The health bar is updated right away and does not wait for the delayed animation.
void DungeonMonsterView::onMonsterHealthChange(double delta, const Value& data) {
    std::string animation = delta < 0 ? "damaged" : "";
    bool returnToIdle = true;
    std::string deathSound;
    if (_scene.monster && _scene.monster->combatant->dead) {
        _scene.changeSceneMusic(Sounds::dungeonMusic);
        stopMonsterMusic();
        deathSound = _scene.monster->type ? _scene.monster->type->death_sound() : std::string();
        if (DungeonScene::kShowRewardOrbs && _scene.getCombat())
            _scene.rewardOrbs().showRewardOrbs(_scene.getCombat()->getRewardHp().number(0),
                                               _scene.getCombat()->getRewardMp().number(0));
        animation = "dead";
        returnToIdle = false;
    }
    // A captured monster plays neither animation nor death sound, since both depend on this name.
    // The music and orbs above are already dealt with by then.
    if (_scene.monster && _scene.monster->combatant->is_captured)
        animation.clear();
    if (!animation.empty()) {
        const bool autoAttack = data["message"_k]["auto_attack"_k].isPresent();
        const double delay = autoAttack ? DungeonSceneVariant::MonsterDamageAnimDelay.autoAttack
                                        : DungeonSceneVariant::MonsterDamageAnimDelay.defaultDelay;
        // Sound and animation start together after the delay, with their values copied, because
        // the monster may change before then.
        createOneShotTimer(_scene.oneShotTimerData, std::string(kDamageDelayTimer), delay,
                           _scene.guard([this, animation, returnToIdle, deathSound] {
                               if (!_scene.opened)
                                   return;
                               if (!deathSound.empty())
                                   AudioEngine::GetInstance().playSound(AudioEngine::MakeSoundFromFilename(deathSound));
                               startMonsterAnimation(animation, returnToIdle);
                           }));
    }
    _scene.updateMonsterHealthBar();
}

// Stopping first keeps each pause of the scene music matched by one release when a second
// monster's music follows the first.
void DungeonMonsterView::playMonsterMusic() {
    stopMonsterMusic();
    const std::string file = _scene.monster && _scene.monster->type ? _scene.monster->type->music() : std::string();
    if (file.empty())
        return;
    monsterMusic = AudioEngine::GetInstance().playSound(SoundDefinition{.file = file, .group = AUDIOGROUP::MUSIC});
    // If no playback starts, the scene music is left running instead of being paused for silence.
    if (!monsterMusic)
        return;
    monsterMusic->setLooping(true);
    SceneMusicManager::GetInstance().pauseSceneMusic(true);
}

// Without a playback this returns early, so the scene music is released only after a pause made by
// playMonsterMusic. That makes repeated calls harmless.
void DungeonMonsterView::stopMonsterMusic() {
    if (!monsterMusic)
        return;
    monsterMusic->stop();
    monsterMusic.reset();
    SceneMusicManager::GetInstance().pauseSceneMusic(false);
}

bool DungeonMonsterView::isMonsterMusicPlaying() const {
    return monsterMusic && monsterMusic->isPlaying();
}

// An incapacitated monster is left as it is, so a dead one does not stand up again in its idle
// loop.
void DungeonMonsterView::stopAnimations() {
    if (_scene.monster && !_scene.monster->isIncapacitated())
        if (const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite()) {
            sprite->setLoop(true);
            sprite->play("default");
        }
    if (const Ref<scenegraph::Node> hit = getHitSpriteNode()) {
        hit->setVisible(false);
        if (const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite())
            sprite->stop();
    }
    // With the callback cut, the stopped effect no longer reaches endAbilityAnimation and so moves
    // no action on.
    _hitEndCallback.disconnect();
}

} // namespace veldrane
