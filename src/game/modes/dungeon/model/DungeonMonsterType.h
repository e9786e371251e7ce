#pragma once

#include "framework/data/StaticData.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

/// A monster of the explorer dungeon as the sheets define it.
class DungeonMonsterType final : public StaticRecord<DungeonMonsterType> {
public:
    std::string name() const { return text("name"_k); }
    double max_hp() const { return number("max_hp"_k); }
    double attack_damage() const { return number("attack_damage"_k); }
    double attack_speed() const { return number("attack_speed"_k); }
    double defense() const { return number("defense"_k); }
    /// Damage type to a number.
    Value resistances() const { return field("resistances"_k); }
    std::string element() const { return text("element"_k); }
    /// Empty when the monster cannot be captured.
    std::string captureable_monster() const { return text("captureable_monster"_k); }
    /// In list order; each entry maps ability uids to levels.
    std::vector<std::map<std::string, int>> abilities() const;
    /// Without its extension.
    std::string icon_image() const { return text("icon_image"_k); }
    std::string idle_image() const { return text("idle_image"_k); }
    std::string death_image() const { return text("death_image"_k); }
    std::string damaged_image() const { return text("damaged_image"_k); }
    std::string attack_image() const { return text("attack_image"_k); }
    std::string death_sound() const { return text("death_sound"_k); }
    std::string attack_sound() const { return text("attack_sound"_k); }
    /// The monster's own fight music, played over the paused scene music; empty for none.
    std::string music() const { return text("music"_k); }
};

} // namespace veldrane
