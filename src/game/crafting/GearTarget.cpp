/*
 * Tests whether a gear bonus covers a given piece and applies the bonuses that do. ApplyBonuses
 * packs the gear's details with GetParams and passes them to NamedBonus under TARGET; match()
 * judges one such parameter at a time, so the keys in GetParams must stay the same as the field
 * names tested there.
 */
#include "game/crafting/GearTarget.h"

#include "base/Strings.h"
#include "game/crafting/Craft.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

namespace {

bool listedOrOpen(const Value& list, const Value& value) {
    // No list means no restriction. With a list, the entry must be above 0: for sword 1 and bow 0,
    // sword passes, while bow and unlisted names fail.
    if (!list.isTable() || list.empty())
        return true;
    return list[Key(value.text())].number() > 0;
}

} // namespace

BonusParams GearTarget::GetParams(std::string_view gearType, int heroLevel, std::string_view gearUid,
                                  std::string_view bonusUid) {
    return {{"type", gearType}, {"hero_level", heroLevel}, {"gear_uid", gearUid}, {"bonus_uid", bonusUid}};
}

double GearTarget::ApplyBonuses(const BonusSource& source, double value, std::string_view gearType, int heroLevel,
                                std::string_view gearUid, std::string_view bonusUid) {
    return NamedBonus::ApplyDynamicBonuses(source, value, TARGET, GetParams(gearType, heroLevel, gearUid, bonusUid));
}

bool GearTarget::match(Key field, const Value& value) const {
    if (!value.isPresent())
        return false;
    if (field == "hero_level"_k) {
        const double level = value.number();
        if (level <= 0)
            return false;
        const double min = number("min_hero_level"_k);
        const double max = number("max_hero_level"_k);
        // The range applies only when both bounds are set: 10 to 20 takes 15 and refuses 25.
        return min == 0 || max == 0 || (level >= min && level <= max);
    }
    if (field == "type"_k) {
        const std::string type = strings::lower(value.text());
        // An unknown type fails even for a target that names no type and so takes every known one.
        // Lower case comes first because the comparison is exact.
        if (std::ranges::find(Craft::coreTypeNamesOrdered, type) == Craft::coreTypeNamesOrdered.end())
            return false;
        return text("type"_k).empty() || Match(*this, field, Value(type));
    }
    if (field == "gear_uid"_k)
        return listedOrOpen(this->field("target_gears"_k), value);
    if (field == "bonus_uid"_k)
        return listedOrOpen(this->field("target_bonuses"_k), value);
    return Match(*this, field, value);
}

} // namespace veldrane
