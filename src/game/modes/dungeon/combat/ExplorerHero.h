#pragma once

#include "base/Signal.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"

#include <functional>
#include <vector>

namespace veldrane {

class DungeonHero;

/// The dungeon hero in the scene, kept in step with the server's dungeon hero record and the running boosts.
class ExplorerHero final : public Object {
public:
    /// `hero` is the dungeon hero record, or absent.
    ExplorerHero(const Value& data, ExplorerCombatant::Callbacks callbacks);

    static Ref<ExplorerHero> current();

    Ref<ExplorerCombatant> combatant;
    std::vector<int> ability_id_list;
    double movesRemaining = 0;
    int room_x = 0;
    int room_y = 0;
    int previous_direction = 0;
    std::int64_t dungeon_id = 0;
    /// Whenever a move count arrives.
    std::function<void()> onUpdateHeroMovedCb;
    /// The listener on dungeon hero records; the scene also calls it itself after a fight.
    std::function<void()> _updateDungeonHero;

    void setDungeonHeroUpdatedCb(std::function<void()> callback);
    void unload();
    void refreshAbilities(std::optional<std::vector<int>> list = {});
    /// `hero` is the dungeon hero record.
    void updateHero(const Value& data);
    void updateHero(const DungeonHero& record);
    void updateBoosts();

private:
    void init() override;

    ExplorerCombatant::Callbacks _callbacks;
    Fields _stats;
    Connection _heroListener;
    Connection _boostsListener;
};

} // namespace veldrane
