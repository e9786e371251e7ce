/*
 * Tracks health, mana, ability slots and modifiers for a hero or a monster and reports changes
 * through the optional functions in callbacks. Absolute values enter through setHealth and
 * setMana, which turn them into differences for modifyHealth and modifyMana; those clamp against
 * the caps in stats and then notify. Health that ends at 0 goes through die(). The fields are
 * public, so code that writes hp, mp or abilities directly skips both the clamping and the
 * callbacks.
 */
#include "game/modes/dungeon/combat/ExplorerCombatant.h"

#include "base/Log.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

// Both pools start full. The caps are read from stats, so hp and mp are set in the body, once
// stats has taken over its argument. An owner that knows other values overwrites them afterwards,
// as ExplorerMonster::init does.
ExplorerCombatant::ExplorerCombatant(std::string combatantName, Fields combatantStats, Callbacks combatantCallbacks,
                                     std::string_view combatantType, Object* combatantOwner)
    : name(std::move(combatantName)), type(combatantType), owner(combatantOwner), stats(std::move(combatantStats)),
      callbacks(std::move(combatantCallbacks)) {
    hp = maxHp();
    mp = maxMp();
}

// Fills slot 0 with a level 1 auto attack. ExplorerMonster::setAbilities starts at the size of the
// map, so it then begins at slot 1.
void ExplorerCombatant::init() {
    if (Ref<DungeonAbility> autoAttack = DungeonAbility::Make(DungeonAbilityType::kAutoAttackUid, 1, this))
        abilities[kAutoAttackIndex] = std::move(autoAttack);
}

// Defaulted here, where DungeonAbility is a complete type; the header only forward-declares it.
ExplorerCombatant::~ExplorerCombatant() = default;

double ExplorerCombatant::maxHp() const {
    return stats.number(Key(kMaxHealthStats));
}

double ExplorerCombatant::maxMp() const {
    return stats.number(Key(kMaxManaStats));
}

void ExplorerCombatant::setCombat(ExplorerCombat* combat) {
    _combat = combat;
}

ExplorerCombat* ExplorerCombatant::getCombat() const {
    return _combat.get();
}

std::string ExplorerCombatant::getBarIcon() const {
    if (isHero()) {
        const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
        const ExplorerDungeonType* dungeonType =
            dungeon && dungeon->isInDungeon() ? dungeon->getDungeonType() : nullptr;
        // The dungeon type's icon wins while the hero is inside a dungeon; without one, the
        // portrait of the current Hero is used.
        if (dungeonType && !dungeonType->profile_icon().empty())
            return dungeonType->profile_icon();
        const Ref<Hero> hero = Hero::current();
        return hero ? hero->text("portrait"_k) : std::string();
    }
    const ExplorerMonster* monster = dynamic_cast<ExplorerMonster*>(owner.get());
    return monster ? monster->iconImage() + ".png" : std::string();
}

void ExplorerCombatant::setConsumableBuffs(std::vector<DungeonBoost> buffs) {
    modifiers.itemBuffs = std::move(buffs);
    updateModifiersDisplay();
}

// A record whose is_buff does not equal true is filed as a debuff.
void ExplorerCombatant::addCombatModifier(const Fields& modifier, bool suppressCallback) {
    (modifier.field("is_buff"_k) == Value(true) ? modifiers.combatBuffs : modifiers.combatDebuffs).push_back(modifier);
    if (!suppressCallback)
        updateModifiersDisplay();
}

void ExplorerCombatant::clearCombatModifiers() {
    modifiers.combatBuffs.clear();
    modifiers.combatDebuffs.clear();
}

// Replaces both fight lists and leaves itemBuffs alone. The adds are silent, so a list of three
// modifiers causes one display update, with the lists complete, instead of three.
void ExplorerCombatant::setCombatModifiers(const std::vector<Fields>& list) {
    clearCombatModifiers();
    for (const Fields& modifier : list)
        addCombatModifier(modifier, true);
    updateModifiersDisplay();
}

void ExplorerCombatant::updateModifiersDisplay() const {
    if (callbacks.modifierChangeCallback)
        callbacks.modifierChangeCallback(modifiers);
}

Ref<DungeonAbility> ExplorerCombatant::getAbility(int slot) const {
    const auto found = abilities.find(slot);
    return found == abilities.end() ? Ref<DungeonAbility>() : found->second;
}

int ExplorerCombatant::getAbilityCost(int slot) const {
    const Ref<DungeonAbility> ability = getAbility(slot);
    if (!ability)
        return 0;
    const double reduction = stats.number("mp_cost_reduction"_k);
    // A cost of 10 with a reduction of 0.25 gives 7.5, which lround takes to 8. A reduction above
    // 1 is held to a factor of 0, so it cannot turn the cost negative.
    return static_cast<int>(std::lround(ability->type().mpCost() * std::max(0.0, 1 - reduction)));
}

void ExplorerCombatant::setAbility(int slot, Ref<DungeonAbility> ability) {
    abilities[slot] = ability;
    if (callbacks.abilityChangeCallback)
        callbacks.abilityChangeCallback(slot, ability);
}

bool ExplorerCombatant::isCaptureAbility(int slot) const {
    const Ref<DungeonAbility> ability = getAbility(slot);
    return ability && ability->isCaptureAbility();
}

std::optional<CountMap> ExplorerCombatant::doesAbilityRequireItem(int slot) const {
    const Ref<DungeonAbility> ability = getAbility(slot);
    if (!ability)
        return std::nullopt;
    CountMap costs = ability->type().itemCost();
    if (costs.empty())
        return std::nullopt;
    return costs;
}

// Leaves the auto attack out of the count: slots 0, 1 and 2 give 2.
int ExplorerCombatant::getNumAbilities() const {
    return static_cast<int>(abilities.size()) - 1;
}

void ExplorerCombatant::revive(double amount) {
    if (!dead) {
        log::info("Trying to revive the living");
        return;
    }
    // Starting from 0 makes the amount the new health, up to the cap, rather than an addition to
    // what was left. The dead flag is cleared last, so the health callback still sees it set.
    hp = 0;
    modifyHealth(amount);
    dead = false;
}

bool ExplorerCombatant::ignoreUpdateData(const Value& data) const {
    const ExplorerCombat* combat = getCombat();
    if (!data.isTable() || !combat)
        return false;
    // A record without combat_id is applied. One with combat_id 0 is held back while the local
    // fight has started and not finished, so that it cannot overwrite the health and mana being
    // played back.
    const Value combatId = data["combat_id"_k];
    return combatId.isPresent() && combatId.number() == 0 && combat->isStarted() && !combat->finished;
}

void ExplorerCombatant::setHealth(double value, const Value& data) {
    if (ignoreUpdateData(data)) {
        log::info("ignoring update %s", data.toString());
        return;
    }
    // With 80 health and a value of 55 the delta is -25, and the health callback receives that
    // difference, not the 55.
    modifyHealth(value - hp, data);
}

void ExplorerCombatant::setMana(double value, const Value& data) {
    if (ignoreUpdateData(data)) {
        log::info("ignoring update %s", data.toString());
        return;
    }
    modifyMana(value - mp);
}

void ExplorerCombatant::modifyHealth(std::optional<double> delta, const Value& data) {
    if (!delta) {
        log::warning("modifyHealth called with nil delta");
        return;
    }
    // std::clamp requires an upper bound no lower than the lower one, hence the cap is raised to
    // at least 0. With 10 health, a delta of -25 leaves exactly 0, which the comparison below
    // relies on.
    hp = std::clamp(hp + *delta, 0.0, std::max(maxHp(), 0.0));
    if (hp == 0) {
        die();
        log::info("%s died", name);
    }
    if (callbacks.healthChangeCallback)
        callbacks.healthChangeCallback(*delta, data);
}

// With 5 mana, a delta of -8 leaves 0 and returns -5. The callback runs even when the clamp left
// mana unchanged.
double ExplorerCombatant::modifyMana(double delta) {
    const double before = mp;
    mp = std::clamp(mp + delta, 0.0, std::max(maxMp(), 0.0));
    if (callbacks.manaChangeCallback)
        callbacks.manaChangeCallback(*this);
    return mp - before;
}

void ExplorerCombatant::die() {
    // Set before the callback, so that code run from it already finds the combatant dead.
    dead = true;
    if (_deathCallback)
        _deathCallback();
}

} // namespace veldrane
