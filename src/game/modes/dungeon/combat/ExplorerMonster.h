#pragma once

#include "game/modes/dungeon/combat/ExplorerCombatant.h"

namespace veldrane {

class DungeonMonsterType;
class ExplorerCombatScene;

/// The monster of the current room, built from its monster type and the room's monster data.
class ExplorerMonster final : public Object {
public:
    /// `data` holds `monster_type_uid`, `hp` and `mp`. The scene hears of the monster's health and modifiers.
    ExplorerMonster(const Value& data, ExplorerCombatScene* scene);

    /// The `DungeonMonsterType` of the room's monster; null for an unknown uid.
    const DungeonMonsterType* type = nullptr;
    Ref<ExplorerCombatant> combatant;
    bool canCapture = false;

    Fields getStats() const;
    void setAbilities();
    bool isCaptureableForHp() const;
    bool isIncapacitated() const { return combatant->dead || combatant->is_captured; }
    std::string iconImage() const;
    /// Holds no listeners or timers: nothing to release.
    void clear() {}

private:
    void init() override;

    Value _data;
};

} // namespace veldrane
