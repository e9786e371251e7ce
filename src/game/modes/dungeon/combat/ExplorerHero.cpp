/*
 * Feeds dungeon hero records and running boosts into an ExplorerCombatant and keeps the hero's
 * room, direction and moves beside it. The constructor takes just the stats and dungeon id; init
 * builds the combatant, which the other update methods use without a null check, so it has to run
 * first. Boost changes arrive through a listener set up in init, while hero records are passed to
 * updateHero by the owner, usually prompted by the callback given to setDungeonHeroUpdatedCb.
 */
#include "game/modes/dungeon/combat/ExplorerHero.h"

#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"

namespace veldrane {
namespace {

// Holds the latest hero to run init, weakly, so that current() does not keep it alive.
struct CurrentHero {
    Weak<ExplorerHero> hero;
};

} // namespace

ExplorerHero::ExplorerHero(const Value& data, ExplorerCombatant::Callbacks callbacks)
    : _callbacks(std::move(callbacks)) {
    const Ref<DungeonHero> record = data["hero"_k].as<DungeonHero>();
    _stats = record ? record->stats() : Fields(Value::map());
    if (record)
        dungeon_id = record->dungeon_id();
}

void ExplorerHero::init() {
    // The callbacks are moved into the combatant, so _callbacks is not to be used after this. The
    // combatant must exist before updateBoosts writes to it.
    combatant = make<ExplorerCombatant>("Hero", _stats, std::move(_callbacks), ExplorerCombatant::kTypeHero, this);
    Runtime::get<CurrentHero>().hero = this;
    _boostsListener = DungeonBoosts::_addListener(guard([this] { updateBoosts(); }));
    // Picks up boosts that were already running, since the listener only reports later changes.
    updateBoosts();
}

Ref<ExplorerHero> ExplorerHero::current() {
    return Runtime::get<CurrentHero>().hero.lock();
}

void ExplorerHero::setDungeonHeroUpdatedCb(std::function<void()> callback) {
    _heroListener.disconnect();
    _updateDungeonHero = std::move(callback);
    if (_updateDungeonHero)
        _heroListener = DungeonHero::_addListener(guard([this] {
            // Tested again at call time because _updateDungeonHero is public and can be emptied
            // without disconnecting the listener.
            if (_updateDungeonHero)
                _updateDungeonHero();
        }));
}

void ExplorerHero::unload() {
    _heroListener.disconnect();
    _boostsListener.disconnect();
}

// Without a list, the slots are rebuilt from the stored ids at the current ability levels. The map
// is written directly, so abilityChangeCallback does not run.
void ExplorerHero::refreshAbilities(std::optional<std::vector<int>> list) {
    if (list)
        ability_id_list = std::move(*list);
    combatant->abilities.clear();
    // List position k (from 1) is slot k - 1: the auto attack, which the server lists first, lands in slot 0.
    for (std::size_t position = 0; position < ability_id_list.size(); ++position) {
        const DungeonAbilityType* definition = DungeonAbilityType::Get(ability_id_list[position]);
        // A skipped id leaves its slot empty instead of shifting the rest: with ids 7, 99 and 12,
        // and 99 unknown, slots 0 and 2 are filled.
        if (!definition)
            continue;
        if (Ref<DungeonAbility> ability =
                DungeonAbility::Make(definition->uid(), definition->getCurrentLevel(), combatant.get()))
            combatant->abilities[static_cast<int>(position)] = std::move(ability);
    }
}

void ExplorerHero::updateHero(const Value& data) {
    if (const Ref<DungeonHero> record = data["hero"_k].as<DungeonHero>())
        updateHero(*record);
}

// Fields absent from the record keep their present values here, which is why has() guards them.
void ExplorerHero::updateHero(const DungeonHero& record) {
    if (record.has("room_x"_k) && record.has("room_y"_k)) {
        room_x = record.room_x();
        room_y = record.room_y();
    }
    if (record.has("previous"_k))
        previous_direction = record.previous();
    // The room and direction are already up to date when the move callback runs; stats, health and
    // abilities are not yet.
    if (record.has("moves"_k)) {
        movesRemaining = record.moves();
        if (onUpdateHeroMovedCb)
            onUpdateHeroMovedCb();
    }
    // New caps first, so that the health and mana below are held to them.
    if (record.has("stats"_k))
        combatant->stats = record.stats();
    if (record.combat_id() <= 0) {
        // The whole record goes along so that the combatant can read combat_id and hold the values
        // back while a fight is still being played.
        const Value self = record.values();
        if (record.has("hp"_k))
            combatant->setHealth(record.hp(), self);
        if (record.has("mp"_k))
            combatant->setMana(record.mp(), self);
    }
    if (record.has("attack_element"_k))
        combatant->setElementType(record.attack_element());
    if (record.has("ability_ids"_k))
        refreshAbilities(record.ability_ids());
}

void ExplorerHero::updateBoosts() {
    if (const Ref<DungeonBoosts> boosts = DungeonBoosts::current())
        combatant->setConsumableBuffs(boosts->boosts());
}

} // namespace veldrane
