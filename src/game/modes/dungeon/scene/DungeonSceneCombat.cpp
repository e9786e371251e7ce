/*
 * Runs the fight side of the dungeon scene: chest and monster sprites, hit effects, the boss
 * display, the start and end of a fight, and the HUD parts that go with them. setMonster builds
 * the monster, its scene node and a fresh ExplorerCombat; startCombat later sets that fight going.
 * Animations drive it onward: when an attack or a hit effect ends, the handler calls
 * doNextAbility, and when an animation ends with the monster incapacitated, it calls
 * doCombatVictory. Delays are named one-shot timers in oneShotTimerData, and much of the delayed
 * work tests opened again before it touches the scene. The fight calls back through functions that
 * look up the active scene each time.
 */
#include "base/Log.h"
#include "base/Random.h"
#include "base/Strings.h"
#include "base/Utf8.h"
#include "framework/engine/Font.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/render/camera/CameraBehavior.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/hud/NotificationGlowController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/scene/DungeonChestType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/audio/Playback.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

// Stretches the sprite height by 5% when a chest or monster is placed. An image 200 high at scale
// 2 is set 200 * 1.05 * 2 / 2 = 210 from floorY.
constexpr double kSpriteHeightRatio = 1.05;
constexpr double kFrameRate = 15;
// Speeds up the monster sprite and divides its shake delay, so that the impact stays in step with
// the attack animation. Change the tempo here rather than in one of those places.
constexpr double kFrameRateMultiplier = 1.0;
// In seconds, like the other delays given to createOneShotTimer.
constexpr double kBossDisplayDelay = 0.8;
constexpr double kAttackBarPulsePeriod = 1.0;
constexpr std::string_view kBossDisplayTimer = "boss_display_timer";
constexpr std::string_view kBossTextTimer = "boss_text_timer";
constexpr std::string_view kDamageDelayTimer = "damage_delay_timer";
constexpr std::string_view kImpactDelayTimer = "impact_delay_timer";
constexpr std::string_view kChestEmitter = "emitter_casino_chest.pex";
// Sets the order of the rows in the monster info menu. Each name is also the key into the monster
// type's resistances and, except for normal, part of an icon's file name.
constexpr std::array<std::string_view, 6> kDamageTypes{"normal", "fire", "water", "lightning", "wind", "earth"};

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

double monsterScale() {
    const DungeonGeometry& g = geometry();
    return 4.0 * g.adjusted_scale * g.textureScale;
}

double chestScale() {
    const DungeonGeometry& g = geometry();
    return 1.8 * g.adjusted_scale * g.textureScale;
}

double bossScale() {
    return ZRGraphics::getTextureScale() * ZRGraphics::getPTScale();
}

// Gives null when the node or the named child is missing, so callers need to test just the one
// result.
Ref<scenegraph::AnimatedSprite> animatedChild(const Ref<scenegraph::Node>& node, std::string_view name) {
    if (!node)
        return nullptr;
    const Ref<scenegraph::SpriteNode> child = node->getChildByName(name).as<scenegraph::SpriteNode>();
    return child ? child->getSprite().as<scenegraph::AnimatedSprite>() : nullptr;
}

// Looping is switched off before play because the same sprite may still be set to loop from its
// idle animation.
void playOnce(const Ref<scenegraph::AnimatedSprite>& sprite, std::string_view name) {
    if (!sprite)
        return;
    sprite->setLoop(false);
    sprite->play(name);
}

} // namespace

// ---- Chests ----

Ref<scenegraph::AnimatedSprite> DungeonScene::getChestSprite() const {
    // Finds the sprite by the child name that showChest sets; null while no chest is up.
    return animatedChild(chestSceneNode, "chest");
}

// Takes down the chest and its particle effect. Each half checks its own state, so calling this
// with nothing shown does nothing.
void DungeonScene::closeChest() {
    if (chestSceneNode) {
        chestSceneNode->removeAllChildren();
        chestSceneNode->removeFromParent();
        chestSceneNode.reset();
    }
    // Zero counts as a live emitter; -1 stands for none and is put back after the kill, so that a
    // second call does not kill the same handle again.
    if (chestEffectHandle >= 0) {
        scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)->killEmitter(chestEffectHandle);
        chestEffectHandle = -1;
    }
}

// Tears down the present chest first in both cases, so showing twice rebuilds the chest instead of
// stacking a second one.
void DungeonScene::showChest(bool show) {
    closeChest();
    if (!show)
        return;
    const DungeonGeometry& g = geometry();
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    const double scale = chestScale();
    sprite->setScale({scale, scale, 1});

    // The room's own chest comes first; the fight's monster_chest is used when the room has none.
    Value record = room_info.chest;
    if (!record.truthy() && combat)
        record = combat->monster_chest;
    const DungeonChestType* type = record.truthy() ? DungeonChestType::GetByUID(record["chest_uid"_k].text()) : nullptr;
    // With no known type, or a type without an image, the file that last loaded is used again.
    std::string file = type ? type->getImage() : std::string();
    if (file.empty())
        file = last_chest_anim_xml;
    // Remembered after addAnimation accepts the file, so one that fails to load does not replace
    // the working fallback.
    if (!file.empty() && sprite->addAnimation("default", file))
        last_chest_anim_xml = file;

    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("chest");
    chestSceneNode = make<scenegraph::Node>();
    chestSceneNode->setSortOrder(1003);
    chestSceneNode->addChild(node);
    const SizeF image = sprite->getDimensions();
    // Half the scaled height, as the offset runs from the floor to the middle of the sprite: 100
    // high at scale 2 gives 105.
    const double heightOffset = image.h * kSpriteHeightRatio * scale / 2;
    const double y = g.floorY() + heightOffset;
    chestSceneNode->setPosition({0, y, 0});
    hudLayer->addChild(chestSceneNode);

    // Dividing by the texture scale turns the scaled image width into window points, the unit of
    // the tap rectangle below.
    const double width = image.w * scale / g.textureScale;
    // Node positions seen through the camera are in window points already, as the taps are.
    const PointF origin = scenegraph::Node().getScreenPosition(*getCamera());
    // Centred on the origin from side to side, with a height of 0.7 of the width. An image 200
    // wide at scale 1.5 and texture scale 2 gives a width of 150, a left edge at origin.x - 75 and
    // a height of 105.
    Run().chestRect = {origin.x - width / 2, origin.y - width / 2 + y / g.textureScale, width, 0.7 * width};
    updateNavigationUI(true);
}

// Plays the chest's animation once and starts the particle effect at its place on screen. The
// handle is kept so that closeChest can end the effect.
void DungeonScene::showChestAnimation() {
    const Ref<scenegraph::AnimatedSprite> sprite = getChestSprite();
    if (!sprite)
        return;
    playOnce(sprite, "default");
    // chestSceneNode is set here, since the sprite was found beneath it.
    const PointF at = chestSceneNode->getScreenPosition(*getCamera());
    chestEffectHandle = scenegraph::ParticleContext::Named(scenegraph::ParticleContext::kUI)
                            ->createEmitter(kChestEmitter, {at.x, at.y, 0});
}

// Shows what the chest held and decides whether the chest stays in the room. Does nothing once the
// scene is closed.
void DungeonScene::revealChest(const Value& reply) {
    if (!opened)
        return;
    // A buff that is already set is left as it is.
    if (!currentConsumableBuff)
        currentConsumableBuff = ConsumableBuff{.item_uid = "", .expire_move = -1};
    Popup::LoadModal("dungeon_item_found_popup.rml", reply);
    // The chest stays when the reply is a table, awards nothing and names a drop that cannot be
    // used in the dungeon. Failing one of the three, for example with a reply that is no table,
    // the chest goes.
    const bool keep =
        reply.isTable() && !reply["awarded"_k].truthy() && !ItemTypes::isDungeonUsable(reply["drop"_k].text());
    if (keep)
        showChest(true);
    else {
        showChest(false);
        // The room's record is cleared along with the node; otherwise the next showChest(true)
        // would bring the same chest back.
        room_info.chest = {};
    }
    updateNavigationUI(true);
}

// ---- The monster ----

Ref<scenegraph::AnimatedSprite> DungeonScene::getMonsterSprite() const {
    return animatedChild(monsterSceneNode, "monster");
}

// The node carries the effect's rotation and visibility, while the sprite from getHitSprite
// carries its tint and animation.
Ref<scenegraph::Node> DungeonScene::getHitSpriteNode() const {
    return monsterSceneNode ? monsterSceneNode->getChildByName("hit") : nullptr;
}

Ref<scenegraph::AnimatedSprite> DungeonScene::getHitSprite() const {
    return animatedChild(monsterSceneNode, "hit");
}

// Replaces the monster and makes a new fight for it, which is not started here; startCombat does
// that. The old monster is cleared before its reference is dropped.
void DungeonScene::setMonster(const Value& record) {
    if (monster)
        monster->clear();
    monster = make<ExplorerMonster>(record, this);
    showMonster();
    updateMonsterUi();
    combat = CreateExplorerCombat();
    // The combatants get a plain pointer to the fight. The hero stays on from one monster to the
    // next, so it has to be pointed at the new fight as well.
    monster->combatant->setCombat(combat.get());
    if (hero)
        hero->combatant->setCombat(combat.get());
    showAbilityButtons();
    refreshAbilityCooldownDisplay();
    if (HUDWeapon)
        HUDWeapon->showWeapon();
}

// Builds the monster's node afresh. The old one leaves the scene before the type is checked, so a
// monster without a type leaves nothing on screen.
void DungeonScene::showMonster() {
    if (monsterSceneNode)
        monsterSceneNode->removeFromParent();
    if (!monster || !monster->type)
        return;
    const DungeonMonsterType& type = *monster->type;
    // A scale that is missing, zero or negative counts as 1.
    const double factor = type.number("scale"_k) > 0 ? type.number("scale"_k) : 1;
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate * kFrameRateMultiplier);
    const double scale = factor * monsterScale();
    sprite->setScale({scale, scale, 1});
    const auto spriteNode = make<scenegraph::SpriteNode>(sprite);
    spriteNode->setName("monster");
    // Below the hit effect, which has sort order 3 in the same node, so effects are drawn over the
    // monster.
    spriteNode->setSortOrder(2);
    monsterSceneNode = make<scenegraph::Node>("monster_node");
    monsterSceneNode->setSortOrder(1001);
    monsterSceneNode->addChild(spriteNode);
    monsterLayer->addChild(monsterSceneNode);
    // Needs monsterSceneNode to exist already, as it adds the hit node to it.
    initializeHitSprite();
    monsterState = "default";
    // The sprite starts without an image, so the animations are added before its height is read
    // for the position below.
    setMonsterAnimations();
    const DungeonGeometry& g = geometry();
    // The sheets give the offset as a number or as x and y, of which the height is what counts here.
    const Value offset = type.field("offset"_k);
    const double lift = offset.isList() ? offset.at(1).number(0) : offset.number(0);
    // The lift grows with the monster's own scale. An offset of 40, or a list with 40 in second
    // place, at factor 2 and texture scale 2 adds 160 to the height.
    const double y =
        g.floorY() + sprite->getDimensions().h * kSpriteHeightRatio * scale / 2 + lift * factor * g.textureScale;
    monsterSceneNode->setPosition({0, y, 0});
}

void DungeonScene::setMonsterAnimations() {
    const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite();
    if (!sprite || !monster || !monster->type)
        return;
    const DungeonMonsterType& type = *monster->type;
    // The type gives file names without their extension. A state with no file is skipped, so the
    // sprite may lack that animation.
    for (const auto& [name, file] :
         {std::pair{"default", type.idle_image()}, std::pair{"dead", type.death_image()},
          std::pair{"damaged", type.damaged_image()}, std::pair{"attack", type.attack_image()}})
        if (!file.empty())
            sprite->addAnimation(name, file + ".xml");
    sprite->setLoop(true);
    sprite->play("default");
}

// Cuts the animation handlers before the monster goes. endMonsterAnimation takes a missing monster
// for a beaten one, so a handler left connected could report a victory.
void DungeonScene::removeMonster() {
    monsterEndCallback.disconnect();
    hitEndCallback.disconnect();
    if (monsterSceneNode)
        monsterSceneNode->removeFromParent();
    monsterSceneNode.reset();
    monster.reset();
}

// Loads the hero and monster effects of each ability type into one hidden sprite, so that starting
// an effect later just picks a name.
void DungeonScene::initializeHitSprite() {
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    const double scale = 3.15 * geometry().textureScale * geometry().textureScale;
    sprite->setScale({scale, scale, 1});
    for (const DungeonAbilityType* definition : DungeonAbilityType::GetAll()) {
        for (const auto& [kind, field] :
             {std::pair{"hero", "hero_animation"}, std::pair{"monster", "monster_animation"}}) {
            const std::string file = definition->text(Key(field));
            // An ability with uid spark is stored as hero_spark and monster_spark.
            // GetAbilityAnimationName has to build the same names.
            if (!file.empty())
                sprite->addAnimation(std::string(kind) + "_" + definition->uid(), file);
        }
    }
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("hit");
    node->setSortOrder(3);
    // Stays hidden until startAbilityAnimation shows it; endAbilityAnimation hides it again.
    node->setVisible(false);
    monsterSceneNode->addChild(node);
}

std::string DungeonScene::GetAbilityAnimationName(const DungeonAbilityLevel& ability, std::string_view combatantKind) {
    return std::string(combatantKind) + "_" + ability.uid();
}

// Plays an ability's effect over the monster. If an action is given, the fight moves on with it
// when the effect ends.
void DungeonScene::startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                                         std::optional<std::uint64_t> action) {
    const Ref<scenegraph::Node> node = getHitSpriteNode();
    const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite();
    if (!node || !sprite)
        return;
    const std::string name = GetAbilityAnimationName(ability.type(), source.isHero() ? "hero" : "monster");
    // Auto attacks get a random turn so that repeated hits look different; 90 degrees becomes
    // about 1.571 radians. Other abilities are set to 0, which also undoes the turn left on the
    // shared node by an earlier hit.
    const double angle = ability.isAutoAttack() ? Random::GetInstance().integer(0, 360) * std::numbers::pi / 180 : 0;
    node->setRotation(Quaternion({0, 0, 1}, angle));
    sprite->setTint(DungeonAbilityType::convertAnimationTint(ability.type().animationTint()));
    node->setVisible(true);
    // Connected before the animation starts, so that its end cannot be missed.
    hitEndCallback =
        sprite->onAnimationFinished.connect(guard([this, action](const std::string&) { endAbilityAnimation(action); }));
    playOnce(sprite, name);
}

// Disconnects first, so one effect is ended once. Without an action it does no more than hide the
// effect.
void DungeonScene::endAbilityAnimation(std::optional<std::uint64_t> action) {
    hitEndCallback.disconnect();
    if (const Ref<scenegraph::Node> node = getHitSpriteNode())
        node->setVisible(false);
    // An offensive monster ability moves on when the monster's attack ends, not when its hit effect does.
    if (action && combat)
        combat->doNextAbility(action);
}

// Handles the end of the latest animation alone: starting another one drops the handler of the one
// it interrupts.
void DungeonScene::startMonsterAnimation(const std::string& name, bool returnToIdle) {
    const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite();
    if (!sprite)
        return;
    monsterEndCallback.disconnect();
    // Worked out now and carried into the handler, which ignores the animation name it is given.
    const bool attack = name == "attack";
    monsterEndCallback = sprite->onAnimationFinished.connect(
        guard([this, returnToIdle, attack](const std::string&) { endMonsterAnimation(returnToIdle, attack); }));
    playOnce(sprite, name);
}

// Brings the monster back to idle or hides it, then looks at the state of the fight.
void DungeonScene::endMonsterAnimation(bool returnToIdle, bool attack) {
    if (const Ref<scenegraph::AnimatedSprite> sprite = getMonsterSprite()) {
        monsterEndCallback.disconnect();
        // The dead animation is started with returnToIdle false, so the node is hidden rather than
        // going back to idle.
        if (returnToIdle) {
            sprite->setLoop(true);
            sprite->play("default");
        } else if (monsterSceneNode) {
            monsterSceneNode->setVisible(false);
        }
    }
    // Checked after whichever animation has ended, not just the dead one.
    if (!monster || monster->isIncapacitated()) {
        doCombatVictory();
        if (HUDWeapon)
            HUDWeapon->hideWeapon();
    }
    // The exchange empties pendingAttackAction as it is passed on, so the same action cannot be
    // handed over twice.
    if (attack && combat)
        combat->doNextAbility(std::exchange(pendingAttackAction, std::nullopt));
}

// Plays the attack and runs the impact after the type's shake delay. False means that nothing was
// started and the impact will not run, so the caller must deal with that case.
bool DungeonScene::onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action) {
    if (!opened || !monster)
        return false;
    // The type gives milliseconds and the timer takes seconds: 400 becomes 0.4. A monster without
    // a type hits with no delay.
    const double delay = (monster->type ? monster->type->number("shake_delay"_k) : 0) / kFrameRateMultiplier / 1000;
    const std::string shake = monster->type ? monster->type->text("shake_behavior"_k) : std::string();
    // The impact and the shake text are held by value, so the timer does not need the monster to
    // be there when it fires. If the scene closes before then, the impact is dropped.
    createOneShotTimer(
        oneShotTimerData, std::string(kImpactDelayTimer), delay, guard([this, impact = std::move(impact), shake] {
            if (!opened)
                return;
            impact();
            setShakeBehavior(shake, 0);
            if (DungeonSceneVariant::PlayerDamageColorEffectEnabled) {
                const DungeonSceneVariant::DamageFlash& flash = DungeonSceneVariant::PlayerDamageColorEffect;
                NotificationGlowController::GetInstance().showNotificationHighlight(
                    flash.color, flash.numFlickers, flash.totalTime, flash.zIndexOverride, flash.glowExtended);
            }
        }));
    // Set before the animation starts, because endMonsterAnimation takes the action from here.
    pendingAttackAction = action;
    startMonsterAnimation("attack", true);
    return true;
}

// Runs the impact at once, without waiting for the weapon's animation, unlike onMonsterAttack.
// Returns false, with no impact, when the scene is closed.
bool DungeonScene::onHeroAttack(std::function<void()> impact) {
    if (!opened)
        return false;
    if (HUDWeapon)
        HUDWeapon->attack();
    impact();
    return true;
}

// Picks the monster's reaction to a change in health. A delta of -12 on a living monster plays
// damaged and returns to idle; a dead monster plays dead and is then hidden, whatever the delta; a
// captured one plays nothing.
void DungeonScene::onMonsterHealthChange(double delta, const Value& data) {
    std::string animation = delta < 0 ? "damaged" : "";
    bool returnToIdle = true;
    std::string deathSound;
    if (monster && monster->combatant->dead) {
        // The scene track is changed before the monster's music stops, since stopping it resumes
        // the scene music, which should then be the dungeon's.
        changeSceneMusic(Sounds::dungeonMusic);
        stopMonsterMusic();
        deathSound = monster->type ? monster->type->death_sound() : std::string();
        if (kShowRewardOrbs && combat)
            showRewardOrbs(combat->getRewardHp().number(0), combat->getRewardMp().number(0));
        animation = "dead";
        returnToIdle = false;
    }
    // Clearing the name also skips the timer below, and with it the death sound.
    if (monster && monster->combatant->is_captured)
        animation.clear();
    if (!animation.empty()) {
        // The presence of the field is what counts, not its value.
        const bool autoAttack = data["message"_k]["auto_attack"_k].isPresent();
        const double delay = autoAttack ? DungeonSceneVariant::MonsterDamageAnimDelay.autoAttack
                                        : DungeonSceneVariant::MonsterDamageAnimDelay.defaultDelay;
        // The death sound waits for the same timer, so it starts together with the animation.
        createOneShotTimer(oneShotTimerData, std::string(kDamageDelayTimer), delay,
                           guard([this, animation, returnToIdle, deathSound] {
                               if (!opened)
                                   return;
                               if (!deathSound.empty())
                                   AudioEngine::GetInstance().playSound(AudioEngine::MakeSoundFromFilename(deathSound));
                               startMonsterAnimation(animation, returnToIdle);
                           }));
    }
    // Updated at once; the bar does not wait for the delayed animation.
    updateMonsterHealthBar();
}

// Reads records split by bars, with comma-separated name:value pairs inside. From
// behavior:a,size:3|size:5 the first part is pushed with both fields, and the second is dropped
// for want of a behavior. An empty text leaves a running shake alone.
void DungeonScene::setShakeBehavior(std::string_view behavior, double startMs) {
    if (behavior.empty() || !shakeBehavior)
        return;
    startMs *= kFrameRateMultiplier;
    shakeBehavior->clear();
    for (const std::string& part : strings::split(behavior, "|", strings::EmptyParts::Skip)) {
        Value record = Value::map();
        for (const std::string& pair : strings::split(part, ",", strings::EmptyParts::Skip)) {
            const std::vector<std::string> nameValue = strings::split(pair, ":");
            // A pair that does not split into exactly two parts, such as a:b:c, is passed over.
            // The values stay text.
            if (nameValue.size() == 2)
                record.set(Key(std::string(strings::trim(nameValue[0]))), std::string(strings::trim(nameValue[1])));
        }
        if (record["behavior"_k].isPresent())
            shakeBehavior->pushShakeBehavior(record);
    }
    shakeBehavior->startShakeBehaviors(startMs / 1000);
}

// ---- The boss display ----

void DungeonScene::buildBossDisplay() {
    // Creates the boss sprite, the tip and the boss text, all hidden. updateAttackBar and its
    // timers show them later.
    const DungeonGeometry& g = geometry();
    const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
    const auto sprite = make<scenegraph::AnimatedSprite>();
    sprite->setFrameRate(kFrameRate);
    // A configured scale of zero or less falls back to 1.5.
    const double scale = (boss.scale > 0 ? boss.scale : 1.5) * bossScale();
    sprite->setScale({scale, scale, 1});
    sprite->addAnimation("show", boss.introFile);
    // updateAttackBar tests the same outroFile before it plays hide, so the two conditions must
    // stay alike.
    if (!boss.outroFile.empty())
        sprite->addAnimation("hide", boss.outroFile);
    bossDisplayNode = make<scenegraph::SpriteNode>(sprite);
    bossDisplayNode->setSortOrder(1001);
    // Offsets are shares of pc_height, and both texts add theirs to the sprite's position. With a
    // centre of 100, a height of 400 and an offset of 0.25 the sprite is at 200; a tip offset of
    // -0.1 puts the tip at 160.
    const double y = g.pc_center + boss.bossOffset * g.pc_height;
    bossDisplayNode->setPosition({0, y, 0});
    bossDisplayNode->setVisible(false);
    bossDisplayLayer->addChild(bossDisplayNode);

    const Font tipFont = Font::Get("FreeSans.otf", "large");
    bossDisplayTextNode = make<scenegraph::TextNode>(localize("dungeon_boss_anim_text"));
    bossDisplayTextNode->setFont(tipFont.face, tipFont.size);
    bossDisplayTextNode->setColor({255, 255, 255, 255});
    const double tipScale = 0.75 * g.textureScale * ZRGraphics::getPTScale();
    bossDisplayTextNode->setScale({tipScale, tipScale, 1});
    bossDisplayTextNode->setSortOrder(1002);
    bossDisplayTextNode->setPosition({0, y + boss.tip_text.offset * g.pc_height, 0});
    bossDisplayTextNode->setVisible(false);
    bossDisplayLayer->addChild(bossDisplayTextNode);

    const std::string text = localize(boss.bossText.text);
    const Font font = Font::Get("FreeSans.otf", boss.bossText.fontSize);
    bossText = make<scenegraph::TextNode>(text);
    bossText->setFont(font.face, font.size);
    bossText->setColor(boss.bossText.color);
    // Scaled by what the player reads, not by the bytes that spell it.
    const std::size_t characters = utf8::length(text);
    // Longer texts get smaller letters so that the line keeps about the same width: where 5
    // characters give a scale of 2, 10 give 1. An empty text divides by 1 instead of 0.
    const double textScale =
        boss.bossText.scale * g.adjusted_scale * g.textureScale / (characters > 0 ? double(characters) : 1);
    bossText->setScale({textScale, textScale, 1});
    bossText->setSortOrder(1002);
    bossText->setPosition({0, y + boss.bossText.offset * g.pc_height, 0});
    bossText->setVisible(false);
    bossDisplayLayer->addChild(bossText);
}

// Shows the boss display and the start controls while the hero stands before a boss that can still
// fight and no fight is under way, and takes them down otherwise.
void DungeonScene::updateAttackBar() {
    const bool wanted = isInBossRoom() && monster && !monster->isIncapacitated() && !isInCombat();
    // Acts on a change of state alone, so repeated calls neither restart the intro nor replay the
    // outro.
    if (isShowingCombatBar == wanted)
        return;
    const Ref<scenegraph::AnimatedSprite> sprite =
        bossDisplayNode ? bossDisplayNode.as<scenegraph::SpriteNode>()->getSprite().as<scenegraph::AnimatedSprite>()
                        : nullptr;
    const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
    if (wanted) {
        // Named so that a fight that starts within the delay cancels it: the start controls never show mid-fight.
        createOneShotTimer(oneShotTimerData, std::string(kBossDisplayTimer), kBossDisplayDelay, guard([this, sprite] {
                               // The delay gives the state time to change, so whether the display
                               // is wanted is asked again.
                               if (!opened || !isBossDisplayWanted())
                                   return;
                               const DungeonSceneVariant::BossDisplay& boss = DungeonSceneVariant::BossIncoming;
                               bossDisplayNode->setVisible(true);
                               if (sprite && sprite->hasAnimation("show")) {
                                   // The tip waits for the end of the intro; without a show
                                   // animation it appears straight away.
                                   bossIntroEndCallback = sprite->onAnimationFinished.connect(
                                       guard([this](const std::string&) { showBossDisplayText(); }));
                                   sprite->setLoop(boss.introLoop);
                                   sprite->play("show");
                               } else {
                                   showBossDisplayText();
                               }
                               if (bossText) {
                                   // The flag keeps flashBossText going, and the text first
                                   // appears when that timer fires.
                                   bossTextShow = true;
                                   createOneShotTimer(oneShotTimerData, std::string(kBossTextTimer),
                                                      boss.bossText.flashInterval, guard([this] { flashBossText(); }));
                               }
                               if (const Ref<rml::Element> start = mainElement("combat_start_hud"))
                                   start->RemoveClass(rml::Element::kHideClass);
                           }));
    } else {
        if (oneShotTimerData.has(kBossDisplayTimer))
            cleanupOneShotTimer(oneShotTimerData, kBossDisplayTimer);
        // Without this, the end of a cut-off intro could still bring up the tip.
        bossIntroEndCallback.disconnect();
        // With an outro the sprite stays up until the animation ends; otherwise it is hidden
        // immediately.
        if (sprite && !boss.outroFile.empty()) {
            bossIntroEndCallback =
                sprite->onAnimationFinished.connect(guard([this](const std::string&) { hideBossDisplay(); }));
            playOnce(sprite, "hide");
        } else {
            hideBossDisplay();
        }
        // The texts and the start controls go right away, without waiting for the outro. The
        // cleared flag makes a flash timer still waiting stop at its next turn.
        bossTextShow = false;
        if (bossText)
            bossText->setVisible(false);
        if (bossDisplayTextNode)
            bossDisplayTextNode->setVisible(false);
        if (const Ref<rml::Element> start = mainElement("combat_start_hud"))
            start->AddClass(rml::Element::kHideClass);
    }
    // The potions follow the wanted state directly, without the delay that the boss display has.
    if (DungeonSceneVariant::ShowPotionIconInScene)
        if (const Ref<rml::Element> potions = mainElement("potions"))
            potions->SetClass(rml::Element::kHideClass, !wanted);
    isShowingCombatBar = wanted;
}

// Switches the text on or off and sets its own timer again. With an interval of 0.5 seconds, a
// full cycle of on and off takes one second.
void DungeonScene::flashBossText() {
    if (!opened || !bossText)
        return;
    // Returning without a new timer is what ends the flashing.
    if (!bossTextShow) {
        bossText->setVisible(false);
        return;
    }
    bossTextVisible = !bossTextVisible;
    bossText->setVisible(bossTextVisible);
    createOneShotTimer(oneShotTimerData, std::string(kBossTextTimer),
                       DungeonSceneVariant::BossIncoming.bossText.flashInterval, guard([this] { flashBossText(); }));
}

// Serves both as the end of the outro and as the direct way to hide the display. The tip is not
// touched here; updateAttackBar hides it.
void DungeonScene::hideBossDisplay() {
    bossIntroEndCallback.disconnect();
    if (bossDisplayNode) {
        if (const Ref<scenegraph::AnimatedSprite> sprite =
                bossDisplayNode.as<scenegraph::SpriteNode>()->getSprite().as<scenegraph::AnimatedSprite>())
            sprite->stop();
        bossDisplayNode->setVisible(false);
    }
    bossTextShow = false;
    if (bossText)
        bossText->setVisible(false);
}

// Disconnects first, so that later animation ends on the same sprite do not call it again.
void DungeonScene::showBossDisplayText() {
    bossIntroEndCallback.disconnect();
    if (bossDisplayTextNode)
        bossDisplayTextNode->setVisible(true);
}

// Starts the pulse from its dimmest point, with the count at zero.
void DungeonScene::startAttackBarPulse() {
    showingAttackBar = true;
    attackBarPulseTime = 0;
    attackBarPulseCount = 0;
}

// Fades the two boss panels up and down in a straight line once a period. At 0 the opacity is 0.2,
// at 0.25 it is 0.6, at 0.5 it is 1, and at 0.75 it is back to 0.6.
void DungeonScene::updateAttackBarPulse(double dt) {
    if (!showingAttackBar || !main_ui_doc || main_ui_doc->IsUnloaded())
        return;
    // Adds one at most per call, even if dt spans several periods.
    if (attackBarPulseTime + dt > kAttackBarPulsePeriod)
        ++attackBarPulseCount;
    // Keeps the remainder instead of going back to zero, so the rhythm does not drift: 0.9 + 0.3
    // goes on from 0.2.
    attackBarPulseTime = std::fmod(attackBarPulseTime + dt, kAttackBarPulsePeriod);
    const double half = kAttackBarPulsePeriod / 2;
    const double fade = attackBarPulseTime < half ? attackBarPulseTime / half : 1 - (attackBarPulseTime - half) / half;
    const std::string opacity = std::to_string(1.0 * fade + 0.2 * (1 - fade));
    for (std::string_view id : {"boss_top_content", "boss_bot_content"})
        if (const Ref<rml::Element> element = mainElement(id))
            element->SetProperty("opacity", opacity);
}

// ---- Starting and leaving a fight ----

void DungeonScene::startCombat() {
    // Reset even when the checks below turn the start down.
    combatDefeatDone = false;
    if (!combat || combat->isStarted() || PlayerContext::tutorialLeads())
        return;
    // Kept as a function because it runs either now or after a tutorial. By then the scene may be
    // closed or the fight gone or started, so those checks are made again inside.
    const std::function<void()> start = guard([this] {
        if (!opened || !combat || combat->isStarted())
            return;
        // Comes before playMonsterMusic, which pauses the scene music if the monster has a track
        // of its own.
        changeSceneMusic(isInBossRoom() ? Sounds::dungeonBossBattle : Sounds::dungeonMonsterBattle);
        playMonsterMusic();
        // Must come before updateAttackBar, which asks isInCombat whether to take the boss display
        // down.
        combat->startCombat();
        updateBottomHUDState();
        showAttackUi();
        updateAttackBar();
    });
    // A tutorial that this fight's start sets off plays first; the fight waits for its end.
    if (TryContextualTutorial()) {
        endTutorialCallback = ZRNotificationCenter::GetInstance().addObserver(
            PlayerContext::kTutorialEndedNotification, [this, start](const Notification&) {
                // Copied to a local first, since disconnecting may destroy this very function and
                // the start that it holds.
                const std::function<void()> step = start;
                endTutorialCallback.disconnect();
                step();
            });
        return;
    }
    start();
}

// Ends the fight without a result and drops it. Disconnecting the tutorial observer keeps a start
// that is still waiting from running afterwards.
void DungeonScene::cancelCombat() {
    changeSceneMusic(Sounds::dungeonMusic);
    cancelStateBarAnimations();
    if (combat)
        combat->cancelCombat();
    combat.reset();
    stopMonsterMusic();
    endTutorialCallback.disconnect();
}

// Stops the track now playing first, so that there is one monster track at a time and each pause
// of the scene music is matched by a resume.
void DungeonScene::playMonsterMusic() {
    stopMonsterMusic();
    const std::string file = monster && monster->type ? monster->type->music() : std::string();
    if (file.empty())
        return;
    monsterMusic = AudioEngine::GetInstance().playSound(SoundDefinition{.file = file, .group = AUDIOGROUP::MUSIC});
    // If the sound cannot be played, the scene music is left running rather than paused in favour
    // of silence.
    if (!monsterMusic)
        return;
    monsterMusic->setLooping(true);
    SceneMusicManager::GetInstance().pauseSceneMusic(true);
}

// Returns early without a track, so the scene music is resumed just when a monster track had
// paused it.
void DungeonScene::stopMonsterMusic() {
    if (!monsterMusic)
        return;
    monsterMusic->stop();
    monsterMusic.reset();
    SceneMusicManager::GetInstance().pauseSceneMusic(false);
}

bool DungeonScene::isMonsterMusicPlaying() const {
    return monsterMusic && monsterMusic->isPlaying();
}

// Goes back the way the hero came, by taking the opposite of the last direction. Swiping is
// switched off before the move begins.
void DungeonScene::retreatCombat() {
    if (const Ref<rml::Element> display = mainElement("monster_display"))
        display->AddClass(rml::Element::kHideClass);
    canSwipe = false;
    moveToRoom(GetOppositeDirection(hero ? hero->previous_direction : MOVING_STAT_STOP));
}

// A finished fight no longer counts, even while combat still holds it.
bool DungeonScene::isInCombat() const {
    return combat && combat->isStarted() && !combat->finished;
}

// The index counts from 1, and any value at or past the end wraps to 1. With three modes it runs
// 1, 2, 3, 1. The chosen name is handed to a fight when CreateExplorerCombat makes it.
void DungeonScene::switchCombatMode() {
    const auto& modes = ExplorerCombat::kModes;
    _combatModeIndex = _combatModeIndex >= int(modes.size()) ? 1 : _combatModeIndex + 1;
    _combatMode = std::string(modes[_combatModeIndex - 1]);
    if (const Ref<rml::Element> label = getCombatModeLabel())
        label->SetInnerText("Mode: " + _combatMode);
}

namespace {

/// The active dungeon scene, which the fight then works on; none once the player has left it.
Ref<DungeonScene> bindScene(ExplorerCombat& fight) {
    // Looked up anew on each call, so a callback that arrives late finds the scene active now, or
    // none.
    const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
    if (scene)
        fight.setScene(scene.get());
    return scene;
}

} // namespace

Ref<ExplorerCombat> DungeonScene::CreateExplorerCombat() {
    // The round the floor was entered at belongs to the fight then under way, the first one made here; every later
    // fight is new to the server and starts at its first round.
    const std::optional<double> entered = std::exchange(resume_round_number, std::nullopt);
    const std::optional<int> resumeRound = entered ? std::optional(static_cast<int>(*entered)) : std::nullopt;
    const Ref<ExplorerCombat> made = make<ExplorerCombat>(*this, _combatMode, resumeRound);
    // The callbacks capture nothing: each gets the fight as an argument and goes through bindScene
    // first, so none of them holds on to this scene.
    made->onStartCombat = [](ExplorerCombat& fight, const Value& reply) {
        const Ref<DungeonScene> scene = bindScene(fight);
        // A reply can arrive after the fight was cancelled or the scene closed, and is then
        // ignored.
        if (!scene || fight.cancelled || !scene->opened)
            return;
        fight.updateCombat(reply);
        scene->showAbilityButtons();
        // Turn mode has no round timer.
        if (fight.mode != ExplorerCombat::kModeTurn)
            fight.startRoundTimer();
    };
    made->onStartRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.sendQueuedActions();
    };
    made->onQueueAbilities = [](ExplorerCombat& fight, const Value& reply) {
        const Ref<DungeonScene> scene = bindScene(fight);
        if (!scene || fight.cancelled || !scene->opened)
            return;
        fight.processRoundActions(reply);
    };
    made->onEndRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.sendQueuedActions();
    };
    made->onNextRoundTimerComplete = [](ExplorerCombat& fight) {
        if (bindScene(fight))
            fight.doNextPhase();
    };
    made->onBarFadeOutTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                 const Value& action) {
        if (bindScene(fight))
            fight.finishAbilityDisplay(previous, slot, action);
    };
    made->onBarFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                const Value& action) {
        if (bindScene(fight))
            fight.showCombatBarAbilityIcon(previous, slot, action);
    };
    made->onIconFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                 const Value& action) {
        if (!bindScene(fight))
            return;
        // Fades the bar out before finishing the display, where onBarFadeOutTimer just finishes
        // it.
        fight.fadeOutCombatBar();
        fight.finishAbilityDisplay(previous, slot, action);
    };
    made->onNextAbilitySafeguardTimer = [](ExplorerCombat& fight) {
        // Passes no action, whereas the animation handlers hand over the one they were given.
        if (bindScene(fight))
            fight.doNextAbility();
    };
    return made;
}

// ---- The fight's HUD ----

void DungeonScene::showAttackUi() {
    showAbilityButtons();
    updateMonsterUi();
    updateNavigationUI(false);
    showMiniMap(false);
}

// Refreshes the monster's widgets from its present state. It hides the mini map too, so setMonster
// does so before the fight has started.
void DungeonScene::updateMonsterUi() {
    updateMonsterLabel();
    updateMonsterIcon();
    updateMonsterElementIcon();
    updateMonsterHealthBar();
    showMiniMap(false);
}

void DungeonScene::updateMonsterLabel() {
    if (const Ref<rml::Element> label = getMonsterNameElement())
        label->SetInnerText(monster && monster->type ? localize(monster->type->name()) : std::string());
}

// With no image the icon is hidden and its old source left in place.
void DungeonScene::updateMonsterIcon() {
    const Ref<rml::Element> icon = getMonsterIcon();
    if (!icon)
        return;
    const std::string image = monster && monster->type ? monster->type->icon_image() : std::string();
    icon->SetClass(rml::Element::kHideClass, image.empty());
    if (!image.empty())
        icon->SetAttribute("src", image + ".png");
}

void DungeonScene::updateMonsterElementIcon() {
    // Uses the combatant's attack element rather than a field of the monster type.
    if (monster)
        SetElementalIcon(getMonsterElementIcon(), monster->combatant->attack_element);
}

void DungeonScene::updateHeroElementIcon() {
    if (hero)
        SetElementalIcon(getHeroElementIcon(), hero->combatant->attack_element);
}

// For fire this gives ed_element_fire_icon.png. Normal has no element icon, so callers have to
// hide the image or use another one.
std::string DungeonScene::GetElementIconName(std::string_view element) {
    return element == "normal" ? std::string() : "ed_element_" + std::string(element) + "_icon.png";
}

void DungeonScene::SetElementalIcon(const Ref<rml::Element>& image, std::string_view element) {
    if (!image)
        return;
    image->SetAttribute("src", GetElementIconName(element));
    // Hides the image for an empty element too, for which the name built above would fit no
    // element.
    image->SetClass(rml::Element::kHideClass, element == "normal" || element.empty());
}

// Shows or hides the menu with whatever rows it already has; onToggleMonsterInfo is what fills it.
void DungeonScene::setShowMonsterInfo(bool show) {
    if (!main_ui_doc || main_ui_doc->IsUnloaded())
        return;
    showDropDown = show;
    if (const Ref<rml::Element> menu = mainElement("drop_down_menu"))
        menu->SetClass(rml::Element::kHideClass, !show);
}

void DungeonScene::onToggleMonsterInfo() {
    if (!main_ui_doc || main_ui_doc->IsUnloaded())
        return;
    showDropDown = !showDropDown;
    const Ref<rml::Element> menu = mainElement("drop_down_menu");
    if (!menu)
        return;
    std::vector<Markup> rows;
    if (showDropDown && monster) {
        // One row for each damage type, including those with no resistance, so the menu keeps its
        // length from monster to monster.
        for (std::string_view kind : kDamageTypes) {
            const std::string icon = kind == "normal" ? std::string("ed_armor_icon.png") : GetElementIconName(kind);
            const double value = monster->type ? monster->type->resistances()[Key(kind)].number(0) : 0;
            // The colour follows the sign: -20 is red, 15 green and 0 grey. Without a type the
            // value is 0.
            const std::string_view textClass = value < 0 ? "red_text" : value > 0 ? "green_text" : "grey_text";
            rows.push_back(markup("<div class='drop_content'><div class='drop_icon'><img class='ability_material_bg' "
                                  "src='{}'/></div><h4><val class='{}'>{}</val></h4></div>",
                                  icon, textClass, Value(value).text()));
        }
    }
    // Empty both when the menu is being closed and when there is no monster to describe.
    if (rows.empty()) {
        menu->AddClass(rml::Element::kHideClass);
    } else {
        Markup all;
        for (const Markup& row : rows)
            all += row;
        menu->SetInnerRML(all);
        menu->RemoveClass(rml::Element::kHideClass);
    }
    resetUiZOrder();
}

// The elements are looked up by id on each call instead of being stored, so callers have to test
// the result for null.
Ref<rml::Element> DungeonScene::getCombatBar() const {
    return mainElement("combat_bar");
}
Ref<rml::Element> DungeonScene::getCombatBarAbilityIcon() const {
    return mainElement("bar_ability_icon");
}
Ref<rml::Element> DungeonScene::getCombatBarAbilityName() const {
    return mainElement("bar_ability_name");
}
Ref<rml::Element> DungeonScene::getCombatBarCombatantIcon() const {
    return mainElement("bar_combatant_icon");
}
Ref<rml::Element> DungeonScene::getCombatBarAbilityIconContainer() const {
    return mainElement("bar_ability_icon_container");
}
Ref<rml::Element> DungeonScene::getMonsterNameElement() const {
    return mainElement("monster_name");
}
Ref<rml::Element> DungeonScene::getMonsterElementIcon() const {
    return mainElement("monster_element");
}
Ref<rml::Element> DungeonScene::getMonsterIcon() const {
    return mainElement("monster_icon");
}
Ref<rml::Element> DungeonScene::getHeroElementIcon() const {
    // Looked up through bottomElement, unlike the monster and combat bar elements above, which go
    // through mainElement.
    return bottomElement("hero_element");
}

} // namespace veldrane
