/*
 * Defines the sheets and the player that the crafting tests share, for a fixture to call before it
 * adds its own recipes and sets.
 */
#pragma once

#include "support/PlainPlayer.h"
#include "support/Records.h"

namespace veldrane::CraftingTestSheets {

/// Six qualities, named bonuses of the units that refinement reads, and a plain player with a hero.
inline void defineBasics() {
    // Only quality 6 has a special background.
    defineSheet("CraftItemQuality", R"([
        {"id": 1, "name": "quality_common", "background": "q1.png", "core_background": "c1.png"},
        {"id": 2, "name": "quality_uncommon", "background": "q2.png", "core_background": "c2.png"},
        {"id": 3, "name": "quality_rare", "background": "q3.png", "core_background": "c3.png"},
        {"id": 4, "name": "quality_super_rare", "background": "q4.png", "core_background": "c4.png"},
        {"id": 5, "name": "quality_epic", "background": "q5.png", "core_background": "c5.png"},
        {"id": 6, "name": "quality_legendary", "background": "q6.png", "core_background": "c6.png",
         "special_background": "s6.png"}])");
    // Of the three bonuses this one alone has a display flag, a category and a name; march_time
    // differs in its unit, which is time and not percent.
    defineRow("NamedBonus", {{"id", 9101},
                             {"uid", "march_attack"},
                             {"unit", "percent"},
                             {"display", true},
                             {"display_category", "bonus_category_military"},
                             {"name", "bonus_troop_attack"}});
    defineRow("NamedBonus", {{"id", 9102}, {"uid", "march_time"}, {"unit", "time"}});
    defineRow("NamedBonus", {{"id", 9103}, {"uid", "troop_health"}, {"unit", "percent"}});
    syncPlainPlayer(100'000);
    // Tests depend on both values: level 10 is what item levels are compared with, and the active
    // hero is the one that Hero::current() is expected to return.
    syncRecord("hero", "1", {{"level", 10}, {"is_active", 1}});
}

} // namespace veldrane::CraftingTestSheets
