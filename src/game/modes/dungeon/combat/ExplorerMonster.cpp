/*
 * Builds a combatant from a monster type and the room's data, and forwards its health and modifier
 * changes to the active combat scene. The type supplies stats, element and abilities, while
 * current health and mana come from the data. init must run before the methods that use combatant.
 */
#include "game/modes/dungeon/combat/ExplorerMonster.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"

namespace veldrane {

// The monster tells whichever dungeon scene is active when its health or modifiers change, never one that was left.
ExplorerMonster::ExplorerMonster(const Value& data, ExplorerCombatScene*)
    : type(DungeonMonsterType::GetByUID(data["monster_type_uid"_k].text())), _data(data) {
    // An unknown uid leaves type null, and the monster is still built: its caps are 0, it gets no
    // abilities from a type, and canCapture stays false.
    if (!type)
        log::error("Unknown dungeon monster %s", data["monster_type_uid"_k].text());
}

void ExplorerMonster::init() {
    ExplorerCombatant::Callbacks callbacks;
    // Neither callback captures anything; the scene is looked up at each call, and the change is
    // dropped when none is active.
    callbacks.healthChangeCallback = [](double delta, const Value& change) {
        if (ExplorerCombatScene* active = ExplorerCombat::ActiveScene())
            active->onMonsterHealthChange(delta, change);
    };
    callbacks.modifierChangeCallback = [](const ExplorerCombatant::Modifiers& modifiers) {
        if (ExplorerCombatScene* active = ExplorerCombat::ActiveScene())
            active->updateMonsterModifiers(modifiers);
    };
    combatant =
        make<ExplorerCombatant>("Monster", getStats(), std::move(callbacks), ExplorerCombatant::kTypeMonster, this);
    // Set as they come, unclamped and untold, so that a wounded monster keeps its health when the hero comes back.
    combatant->hp = _data["hp"_k].number();
    combatant->mp = _data["mp"_k].number();
    if (type) {
        combatant->setElementType(type->element());
        canCapture = !type->captureable_monster().empty();
    }
    // Needs the combatant, whose map decides the first slot.
    setAbilities();
}

Fields ExplorerMonster::getStats() const {
    if (!type)
        return Fields(Value{{"max_hp", 0}, {"max_mp", 0}});
    // With a max_mp of 0, the first setMana or modifyMana that goes through brings mana to 0,
    // whatever value the room data gave.
    return Fields(Value{{"max_hp", type->max_hp()},
                        {"max_mp", 0},
                        {"attack_damage", type->attack_damage()},
                        {"attack_speed", type->attack_speed()},
                        {"defense", type->defense()},
                        {"resistances", type->resistances()}});
}

void ExplorerMonster::setAbilities() {
    if (!type)
        return;
    // Continues after what the combatant already holds, so with an auto attack in slot 0 the first
    // ability gets slot 1.
    int slot = static_cast<int>(combatant->abilities.size());
    for (const std::map<std::string, int>& entry : type->abilities()) {
        for (const auto& [uid, level] : entry) {
            if (Ref<DungeonAbility> ability = DungeonAbility::Make(uid, level, combatant.get()))
                combatant->abilities[slot] = std::move(ability);
            // Counts up even when Make returns null, so a failed ability leaves a gap and later
            // ones keep their position. Within one entry, std::map yields the uids in sorted
            // order.
            ++slot;
        }
    }
}

bool ExplorerMonster::isCaptureableForHp() const {
    const double maxHp = combatant->maxHp();
    // A monster without health to speak of cannot be weakened.
    if (maxHp <= 0)
        return false;
    // With a threshold of 0.3, a monster at 30 of 100 health qualifies and one at 31 does not.
    // Only health is tested here; canCapture and isIncapacitated are separate questions.
    return combatant->hp / maxHp <= SheetConstants::GetNumber("DUNGEON"_k, "CAPTURE_HP_THRESHOLD"_k, 0.3);
}

// The name has no extension; ExplorerCombatant::getBarIcon appends ".png".
std::string ExplorerMonster::iconImage() const {
    return type ? type->icon_image() : std::string();
}

} // namespace veldrane
