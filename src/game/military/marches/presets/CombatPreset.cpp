/*
 * Reads the saved march presets of the current city and works out what they mean for the troops at
 * hand. Amounts are stored either as shares or as numbers, per deployment group, while the group
 * itself may have changed its type since; getAndValidateUnitValue bridges the two, and
 * hasEnoughUnits builds on it. Slot lookups go through the current city, and without one they find
 * no preset. Which slots are open comes from the city's bonus and the sheet constants together.
 */
#include "game/military/marches/presets/CombatPreset.h"

#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/Unit.h"
#include "game/research/Research.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

std::string_view CombatPreset::COMBAT_UNIT_TYPE(int storedType) {
    // Any stored value other than 2 reads as a percentage, in line with the default in
    // getAmountType.
    return storedType == NUMBER_AMOUNT_TYPE ? NUMBER_AMOUNT_TYPE_STRING : PERCENTAGE_AMOUNT_TYPE_STRING;
}

bool CombatPreset::hasUnlockedPresetSlot(int slotId) {
    const Ref<City> city = City::current();
    const double open = (city ? city->getCityBonus("combat_preset") : 0) +
                        SheetConstants::GetNumber("COMBAT", "DEFAULT_UNLOCKED_PRESET_SLOTS", 0);
    // Slots count from 1, so a bonus of 2 and a sheet value of 1 open slots 1 to 3.
    return slotId <= open;
}

int CombatPreset::GetMaxUnlockableSlots() {
    const Research* research = Research::GetByUID("research_c_combat_preset");
    const int researched = research ? research->getMaxLevel() : 0;
    // The larger source wins: 5 research levels and a sheet value of 3 give 5 slots, and a missing
    // research leaves the sheet's 3.
    return std::max(researched, SheetConstants::GetInteger("COMBAT", "MAX_MARCH_PRESET_SLOTS", 0));
}

std::string CombatPreset::GetRequiredFeatureName() {
    return SheetConstants::Get("SETBONUS", "COMBAT_PRESET_FEATURE", "SetBonusResearchWeek1");
}

void CombatPreset::OpenRequiredResearchPage() {
    if (const Ref<City> city = City::current())
        city->openAcademy(SheetConstants::Get("COMBAT", "PRESET_RESEARCH_REQUIRED", "research_setbonus"));
}

Ref<CombatPreset> CombatPreset::GetForSlot(int slotId) {
    const Ref<City> city = City::current();
    return city ? Get(city->getCombatPresetKey(slotId)) : nullptr;
}

// The lowest slot that passes every test wins. A default preset in a slot that is not open, or
// with nothing to send, is passed over.
Ref<CombatPreset> CombatPreset::GetDefault() {
    for (int slot = 1; slot <= GetMaxUnlockableSlots(); ++slot) {
        const Ref<CombatPreset> preset = GetForSlot(slot);
        if (preset && preset->isDefault() && !preset->isEmpty() && hasUnlockedPresetSlot(slot))
            return preset;
    }
    return nullptr;
}

std::optional<int> CombatPreset::city_id() const {
    // A key with fewer than two parts has no city or slot to read, so the answer is empty instead
    // of a made-up number.
    return _unpackKey(key()).size() >= 2 ? std::optional(keyInteger(0)) : std::nullopt;
}

std::optional<int> CombatPreset::slot_id() const {
    return _unpackKey(key()).size() >= 2 ? std::optional(keyInteger(1)) : std::nullopt;
}

std::string CombatPreset::getEditDescription() const {
    const std::string name = text("desc"_k);
    return name.empty() ? localize("hero_deit_title") : name;
}

std::string CombatPreset::getDescription() const {
    const std::string name = text("desc"_k);
    return name.empty() ? localize("combat_preset_no_name", {{"slot_id", slot_id().value_or(0)}}) : name;
}

std::optional<double> CombatPreset::hasUnit(int unitId) const {
    return row("units"_k).optionalNumber(std::to_string(unitId));
}

bool CombatPreset::hasMonster(std::string_view uid) const {
    return row("monsters"_k).number(uid) >= 1;
}

bool CombatPreset::hasBeast(std::string_view uid) const {
    return row("beasts"_k).number(uid) >= 1;
}

int CombatPreset::getAmountType(std::string_view groupUid) const {
    return row("deployment_groups"_k).integer(groupUid, PERCENTAGE_AMOUNT_TYPE);
}

// With a capacity of 2000, a stored share of 25 becomes 500 troops for a number group, and a
// stored 500 becomes a share of 25 for a percentage group. An amount that already has the group's
// type, or has no group, comes back unchanged.
double CombatPreset::getAndValidateUnitValue(const DeploymentGroup* group, int unitId, double maxCapacity) const {
    const double amount = hasUnit(unitId).value_or(0);
    if (!group || amount <= 0 || COMBAT_UNIT_TYPE(getAmountType(group->uid())) == group->getAmountType())
        return amount;
    // Rounding comes before ceil so that a tiny floating-point excess does not add a whole troop.
    if (group->isNumberType())
        return std::ceil(roundp(maxCapacity * amount / 100, 2));
    // A capacity of 0 has no share to give.
    return maxCapacity > 0 ? amount / maxCapacity * 100 : 0;
}

bool CombatPreset::hasEnoughUnits(const DeploymentGroup& group, double maxMarchSize) const {
    const Ref<City> city = City::current();
    for (const auto& [unitId, amount] : counts("units"_k)) {
        const Unit* unit = Unit::Get(unitId);
        // Units of other groups do not count, so a group that the preset leaves out always has
        // enough.
        if (!unit || unit->getDeploymentGroup() != group.uid())
            continue;
        const double count = city ? city->countForUnit(unit->id()) : 0;
        const double value = getAndValidateUnitValue(&group, unit->id(), maxMarchSize);
        const double needed = group.convertPercentageToNumber(value, maxMarchSize);
        // With a march size of 0 the need can come out as 0 too, and the second test alone would
        // then pass a unit of which the city has none.
        if ((count <= 0 && maxMarchSize == 0) || count < needed)
            return false;
    }
    return true;
}

bool CombatPreset::hasTrapUnits() const {
    for (const auto& [unitId, amount] : counts("units"_k)) {
        if (const Unit* unit = Unit::Get(unitId); unit && unit->isWallUnit())
            return true;
    }
    return false;
}

bool CombatPreset::isEmpty() const {
    for (const auto& [unitId, amount] : counts("units"_k)) {
        const Unit* unit = Unit::Get(unitId);
        // Unknown and hidden units do not count as content, so a preset made up of those alone is
        // empty even though its units map is not.
        if (unit && amount > 0 && !unit->shouldHide())
            return false;
    }
    return true;
}

std::string CombatPreset::getMajorityUnitInPresetId() const {
    // In the order the server sent them: on a tie the unit met first keeps its place.
    std::optional<std::pair<std::string, double>> best;
    const Value units = field("units"_k);
    if (!units.isTable())
        return "-1";
    for (const auto& [unitId, amount] : units.fields()) {
        if (!best || amount.number() > best->second)
            best.emplace(std::string(unitId), amount.number());
    }
    return best ? best->first : "-1";
}

} // namespace veldrane
