/*
 * Turns one ability message of a fight into what the player sees and hears. displayAbility is the
 * entry: it starts the animation, sets the mana, and packs the sound and one step per behaviour
 * message into a single impact, which the scene runs or, without a scene, runs on the spot. Each
 * step finds its target, lets the behaviour with the same position in the ability's list change
 * that target, and then shows the combat text. The behaviours talk back to their step only through
 * the BehaviorData they are handed. The outcome is read from the message; the static cost and
 * damage figures are computed apart from this path.
 */
#include "game/modes/dungeon/DungeonAbility.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "platform/app/ZRTimer.h"

#include <cmath>

namespace veldrane {
namespace {

/// The data that goes with a change of health: the behaviour message that caused it.
Value changeData(const DungeonAbility::BehaviorData& data) {
    return Value{{"message", data.message}};
}

// Sets the target's health to the value the message states instead of subtracting a delta, so
// showing it cannot drift from the message. Without "postHp" the current health is set again.
// False means that there was no target or no such part, and nothing was changed.
bool setHealthFrom(const DungeonAbility::BehaviorData& data, Key part) {
    const Value change = data.message[part];
    if (!data.target || !change.isTable())
        return false;
    data.target->setHealth(change["postHp"_k].number(data.target->hp), changeData(data));
    return true;
}

/// The scene of the fight, found anew for each step: none once the player has left it.
DungeonAbilityDisplay* activeDisplay() {
    return dynamic_cast<DungeonAbilityDisplay*>(ExplorerCombat::ActiveScene());
}

} // namespace

int DungeonAbilityType::GetManaCost(const std::optional<DungeonAbilityLevel>& level) {
    if (!level)
        return 0;
    const double reduction = ExplorerCombat::calcStat("mp_cost_reduction");
    // A reduction of 0.15 turns a cost of 20 into 17; one above 1 is held at a factor of 0, so the
    // cost never turns into a gain of mana.
    return static_cast<int>(std::lround(level->mpCost() * std::max(0.0, 1 - reduction)));
}

int DungeonAbilityType::GetDamage(const std::optional<DungeonAbilityLevel>& level) {
    // The whole behaviour text must match, so an ability that lists "edbDamage,edbHeal" gives 0
    // here.
    if (!level || level->behavior() != "edbDamage")
        return 0;
    // The details come as a list or keyed by behaviour; any entry serves.
    std::optional<Value> entry;
    for (const Value& item : level->behaviorInfo().items()) {
        entry = item;
        break;
    }
    for (const auto& [name, item] : level->behaviorInfo().fields()) {
        // A list entry found above wins; the keyed fields serve only when the list gave none.
        if (!entry)
            entry = item;
        break;
    }
    if (!entry)
        return 0;
    const double damage = (*entry)["damage_amount"_k].number(0);
    // The bonus is added before rounding: 12.4 with a bonus of 3.2 is 15.6 and gives 16.
    return static_cast<int>(std::lround(damage + ExplorerCombat::calcStat("ability_dmg")));
}

Ref<DungeonAbility> DungeonAbility::Make(std::string_view uid, int level, ExplorerCombatant* owner) {
    std::optional<DungeonAbilityLevel> row = DungeonAbilityType::getLevelByUID(uid, level);
    if (!row)
        return nullptr;
    return make<DungeonAbility>(std::move(*row), owner);
}

// The behaviours are split from _type, not from the parameter, which has been moved from by then.
// This relies on _type being declared before _behaviors. Empty parts are dropped, so
// "edbDamage,,edbHeal" gives two behaviours, at positions 0 and 1.
DungeonAbility::DungeonAbility(DungeonAbilityLevel type, ExplorerCombatant* owner)
    : _type(std::move(type)), _behaviors(strings::split(_type.behavior(), ",", strings::EmptyParts::Skip)),
      _owner(owner) {}

// One targeting name that holds the text is enough, wherever in the name it stands.
bool DungeonAbility::isOffensive() const {
    for (const std::string& targeting : _type.targetingTypes())
        if (targeting.find(DungeonAbilityType::kTargetingOffensivePrefix) != std::string::npos)
            return true;
    return false;
}

bool DungeonAbility::hasCombatantAnimation(const ExplorerCombatant& combatant) const {
    return !(combatant.isHero() ? _type.heroAnimation() : _type.monsterAnimation()).empty();
}

Ref<ExplorerCombatant> DungeonAbility::getTarget(ExplorerCombat& combat, const Value& behaviorMessage) const {
    return combat.getCombatant(behaviorMessage["target"_k].text());
}

// Builds the number and the word separately, so a critical hit can show both. Healing is read
// after damage and replaces its number when a message carries both.
DungeonAbility::CombatText DungeonAbility::getCombatText(const Value& message) {
    CombatText texts;
    const Value damage = message["target_damage"_k];
    // A blow that missed dealt nothing: its word stands alone, without a 0 beside it.
    const bool missed = message["was_ability_dodged"_k].truthy() || message["auto_attack"_k]["was_dodge"_k].truthy();
    // Damage marked as captured shows no number. A miss hides only a zero: a dodged blow that
    // still reports a deltaHp other than 0 keeps its number.
    if (damage.isTable() && !damage["captured"_k].truthy() && !(missed && damage["deltaHp"_k].number() == 0))
        texts.damageText = comma_format(damage["deltaHp"_k].number());
    const Value healing = message["healing"_k];
    if (healing.isTable())
        texts.damageText = "+" + comma_format(healing["deltaHp"_k].number());
    const Value autoAttack = message["auto_attack"_k];
    // Once the message has an auto attack table, only that table supplies the word; "EVADED" is
    // for messages without one.
    if (autoAttack.isTable()) {
        if (autoAttack["was_crit"_k].truthy())
            texts.abilityText = "CRIT";
        else if (autoAttack["was_dodge"_k].truthy())
            texts.abilityText = "DODGED";
    } else if (message["was_ability_dodged"_k].truthy()) {
        texts.abilityText = "EVADED";
    }
    return texts;
}

// One missed behaviour makes the whole ability count as a miss, even if its other behaviours
// landed. playSound uses this to pick the dodge sound.
bool DungeonAbility::wasMiss(const Value& abilityMessage) {
    for (const Value& message : abilityMessage["behavior_messages"_k].items()) {
        if (message["was_ability_dodged"_k].truthy() || message["auto_attack"_k]["was_dodge"_k].truthy())
            return true;
    }
    return false;
}

// Starts the animation and mana change now and leaves health, modifiers, sound and texts to the
// impact. Exactly which call receives the action token depends on the ability: the hit effect, the
// timer below or the monster's attack. An ability must hand it to just one of them here.
void DungeonAbility::displayAbility(ExplorerCombatant& source, ExplorerCombat& combat, const Value& abilityMessage) {
    DungeonAbilityDisplay* scene = activeDisplay();
    const bool offensiveMonsterAbility = source.isMonster() && isOffensive();
    // Each shown action moves the fight on once: the token names it, so a late or second call changes nothing.
    const std::uint64_t action = combat.displayedAction();
    if (hasCombatantAnimation(source)) {
        // An offensive monster ability is moved on by the end of the monster's attack, not by its hit effect.
        if (scene)
            scene->startAbilityAnimation(*this, source, offensiveMonsterAbility ? std::nullopt : std::optional(action));
    } else if (!offensiveMonsterAbility) {
        // With no hit effect to wait for, a timer moves the fight on. It holds the fight weakly,
        // so a fight that has ended in the meantime is neither kept alive nor touched.
        make<ZRTimer>(kNoAnimationWait, [weak = Weak<ExplorerCombat>(&combat), action] {
            if (const Ref<ExplorerCombat> fight = weak.lock())
                fight->doNextAbility(action);
        });
    }
    // A message without "post_mana" leaves the mana as it is.
    if (const std::optional<double> postMana = abilityMessage["post_mana"_k].optionalNumber())
        source.setMana(*postMana);

    std::vector<std::function<void()>> steps;
    const Value messages = abilityMessage["behavior_messages"_k];
    for (std::size_t n = 0; n < messages.size(); ++n) {
        const Value message = messages.at(n);
        // Messages and behaviours are paired by position. With two behaviours and three messages,
        // the third gets an empty name: no behaviour runs for it, but its combat text can still
        // show.
        const std::string behavior = n < _behaviors.size() ? _behaviors[n] : std::string();
        steps.push_back([self = Ref<DungeonAbility>(this), behavior, message, source = Ref<ExplorerCombatant>(&source),
                         weak = Weak<ExplorerCombat>(&combat)] {
            // The scene may run the impact later, so the fight is looked up again and the step
            // drops out if it is gone.
            const Ref<ExplorerCombat> fight = weak.lock();
            if (!fight)
                return;
            BehaviorData data{.source = source.get(),
                              .combat = fight.get(),
                              .message = message,
                              .target = self->getTarget(*fight, message)};
            // An evaded ability changes nothing on the target, but showText stays true, so the
            // word "EVADED" still appears.
            if (!message["was_ability_dodged"_k].truthy())
                self->runBehavior(behavior, data);
            if (!data.target || !data.showText)
                return;
            if (DungeonAbilityDisplay* shown = activeDisplay())
                shown->showCombatText(getCombatText(message), data.target->getType(), data.textType);
        });
    }
    // The impact owns references to the ability and the source, which keeps both alive until the
    // scene has run it.
    auto display = [self = Ref<DungeonAbility>(this), source = Ref<ExplorerCombatant>(&source), abilityMessage,
                    steps = std::move(steps)] {
        self->playSound(*source, abilityMessage);
        for (const std::function<void()>& step : steps)
            step();
    };
    // Without a scene the impact still has to run, because the changes of health and modifiers are
    // made inside it.
    if (!scene) {
        display();
        return;
    }
    if (offensiveMonsterAbility)
        scene->onMonsterAttack(std::move(display), action);
    else
        scene->onHeroAttack(std::move(display));
}

// The first sound that fits wins. The general auto attack sounds come before the test for a miss,
// so where one exists, a dodged auto attack plays it too. A monster's auto attack then tries the
// sound of its type, and the ability's own sound comes last.
void DungeonAbility::playSound(const ExplorerCombatant& source, const Value& abilityMessage) const {
    AudioEngine& audio = AudioEngine::GetInstance();
    if (source.isHero() && isAutoAttack() && AudioEngine::GetSound(Sounds::dungeonAutoAttackHero)) {
        audio.playSound(Sounds::dungeonAutoAttackHero);
        return;
    }
    if (source.isMonster() && isAutoAttack() && AudioEngine::GetSound(Sounds::dungeonAutoAttackMonster)) {
        audio.playSound(Sounds::dungeonAutoAttackMonster);
        return;
    }
    if (wasMiss(abilityMessage)) {
        audio.playSound(source.isHero() ? Sounds::dungeonMonsterDodged : Sounds::dungeonHeroDodged);
        return;
    }
    if (source.isMonster() && isAutoAttack()) {
        const Ref<ExplorerMonster> monster = source.owner.lock().as<ExplorerMonster>();
        if (monster && monster->type && !monster->type->attack_sound().empty()) {
            audio.playSound(AudioEngine::MakeSoundFromFilename(monster->type->attack_sound()));
            return;
        }
    }
    if (!_type.sound().empty())
        audio.playSound(AudioEngine::MakeSoundFromFilename(_type.sound()));
}

// Looks the name up in a fixed table of member functions; a new behaviour needs a row here to be
// run. The match is exact, so a name with a space around it is not found.
bool DungeonAbility::runBehavior(std::string_view name, BehaviorData& data) const {
    using Behavior = void (DungeonAbility::*)(BehaviorData&) const;
    static constexpr std::pair<std::string_view, Behavior> kBehaviors[] = {
        {"edbDamage", &DungeonAbility::edbDamage},
        {"edbPercentStatDamage", &DungeonAbility::edbPercentStatDamage},
        {"edbAutoAttack", &DungeonAbility::edbAutoAttack},
        {"edbCapture", &DungeonAbility::edbCapture},
        {"edbHeal", &DungeonAbility::edbHeal},
        {"edbModifyStat", &DungeonAbility::edbModifyStat},
    };
    for (const auto& [behaviorName, behavior] : kBehaviors) {
        if (behaviorName == name) {
            (this->*behavior)(data);
            return true;
        }
    }
    return false;
}

void DungeonAbility::edbDamage(BehaviorData& data) const {
    if (setHealthFrom(data, "target_damage"_k))
        data.textType = kDamageTextType;
    else
        data.showText = false;
}

void DungeonAbility::edbAutoAttack(BehaviorData& data) const {
    // Returning before edbDamage leaves showText true, so the word "DODGED" shows although no
    // health was set.
    if (data.message["auto_attack"_k]["was_dodge"_k].truthy())
        return;
    edbDamage(data);
}

// A successful capture leaves the health alone and only picks the healing style for its text. A
// failed one is handled as ordinary damage.
void DungeonAbility::edbCapture(BehaviorData& data) const {
    if (data.message["capture"_k]["success"_k].truthy()) {
        data.textType = kHealingTextType;
        return;
    }
    edbDamage(data);
}

void DungeonAbility::edbHeal(BehaviorData& data) const {
    if (setHealthFrom(data, "healing"_k))
        data.textType = kHealingTextType;
    else
        data.showText = false;
}

// Sets no text type and leaves showText as it was, so a text can still follow, even when the
// modifier is missing and only logged.
void DungeonAbility::edbModifyStat(BehaviorData& data) const {
    const Value modifier = data.message["stat_mod"_k];
    if (!modifier.isTable()) {
        log::warning("Ability %s modifies a stat without saying how", uid());
        return;
    }
    if (data.target)
        data.target->addCombatModifier(Fields(modifier));
}

} // namespace veldrane
