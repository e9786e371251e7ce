/*
 * Maps a troop bonus to three altar bonuses and works out what they add, either to a city's total
 * or for a buff's own benefits. The city path reads those altar bonuses through
 * City::getHeroBonus, which itself comes back here. That recursion ends after one step because no
 * altar bonus name is also a base in the table, a rule that new rows must keep.
 */
#include "game/city/AltarBonusHelper.h"

#include "framework/core/containers/Collections.h"
#include "game/city/City.h"

namespace veldrane::AltarBonusHelper {

namespace {

struct AltarBonuses {
    std::string_view base;
    std::string_view mult;
    std::string_view add;
    std::string_view conditional_add;
};

// clang-format off
constexpr AltarBonuses BONUS_MAP[] = {
    {"troop_attack_bonus", "altar_attack_bonus", "altar_attack_additive_bonus", "death_row_attack_bonus"},
    {"troop_defense_bonus", "altar_defense_bonus", "altar_defense_additive_bonus", "death_row_defense_bonus"},
    {"troop_armor_bonus", "altar_armor_bonus", "altar_armor_additive_bonus", "death_row_armor_bonus"},
    {"troop_health_bonus", "altar_health_bonus", "altar_health_additive_bonus", "death_row_health_bonus"},
    {"strategic_troop_attack_bonus", "altar_attack_bonus", "altar_attack_additive_bonus",
     "death_row_advanced_attack_bonus"},
    {"strategic_troop_defense_bonus", "altar_defense_bonus", "altar_defense_additive_bonus",
     "death_row_advanced_defense_bonus"},
    {"strategic_troop_health_bonus", "altar_health_bonus", "altar_health_additive_bonus",
     "death_row_advanced_health_bonus"},
    {"wild_troop_attack_bonus", "altar_attack_bonus", "altar_attack_additive_bonus", "death_row_wild_attack_bonus"},
    {"wild_troop_defense_bonus", "altar_defense_bonus", "altar_defense_additive_bonus", "death_row_wild_defense_bonus"},
    {"wild_troop_health_bonus", "altar_health_bonus", "altar_health_additive_bonus", "death_row_wild_health_bonus"},
};
// clang-format on

const AltarBonuses* find(std::string_view bonus) {
    // Null for a bonus outside the table, which both callers turn into 0.
    return collections::findIf(BONUS_MAP, [bonus](const AltarBonuses& entry) { return entry.base == bonus; });
}

} // namespace

double GetExtraCityBonus(std::string_view bonus, double accumulated, bool forceConditional) {
    const AltarBonuses* altar = find(bonus);
    const Ref<City> city = altar ? City::current() : nullptr;
    if (!city)
        return 0;
    // With accumulated 0.5, add 0.1 and mult 0.2, extra is 0.1 + 0.5 * 0.2 = 0.2; a
    // conditional_add of 0.05 makes it 0.25 while active.
    const double extra = city->getHeroBonus(altar->add) + accumulated * city->getHeroBonus(altar->mult);
    const bool active = forceConditional || city->getHeroBonus(EXECUTE_BUFF_ACTIVE) > 0;
    return active ? extra + city->getHeroBonus(altar->conditional_add) : extra;
}

// The mult share has no part here, and the conditional share counts whether or not the buff is
// active.
double GetExtraBuffBonus(std::string_view bonus, const CountMap& benefit) {
    const AltarBonuses* altar = find(bonus);
    return altar ? collections::valueOr(benefit, altar->add) + collections::valueOr(benefit, altar->conditional_add)
                 : 0;
}

} // namespace veldrane::AltarBonusHelper
