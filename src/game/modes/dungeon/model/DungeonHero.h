#pragma once

#include "framework/data/SyncedData.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

struct DungeonBoost;

/// The hero inside the running dungeon: where it stands, its fight, its moves, stats and abilities.
class DungeonHero final : public SyncedRecord<DungeonHero> {
public:
    /// The player's hero who walks the dungeon.
    int hero_id() const { return integer("hero_id"_k); }
    std::int64_t dungeon_id() const { return integer64("dungeon_id"_k); }
    int floor_id() const { return integer("floor_id"_k, 1); }
    int room_x() const { return integer("room_x"_k); }
    int room_y() const { return integer("room_y"_k); }
    /// The moving state by which the hero came into its room: 0 stop, 1 east, 2 west, 3 south, 4 north.
    int previous() const { return integer("previous"_k); }
    double moves() const { return number("moves"_k); }
    double accumulated_moves_taken() const { return number("accumulated_moves_taken"_k); }
    /// 0 outside a fight.
    std::int64_t combat_id() const { return integer64("combat_id"_k); }
    double hp() const { return number("hp"_k); }
    double mp() const { return number("mp"_k); }
    Fields stats() const { return row("stats"_k); }
    std::string attack_element() const { return text("attack_element"_k); }
    /// Ability definition ids in slot order, the auto attack first.
    std::vector<int> ability_ids() const { return integers("ability_ids"_k); }
    /// Slot to the round in which its ability was last used.
    std::map<int, int> ability_timestamps() const;

    static int getRoomX();
    static int getRoomY();
    static std::int64_t getCombatID();
    static int getFloorID();
    static double getBoostRemainingMoves(const DungeonBoost& boost);
    static int getConsumableCount(std::string_view itemUid);
    static int getManaPotions();

    /// Drops every record and forgets the current one.
    static void _clearClass();

private:
    void init() override { setCurrent(this); }
    bool _update(const Delta& what) override;
};

} // namespace veldrane
