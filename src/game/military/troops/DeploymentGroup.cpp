/*
 * Lists the deployment groups, finds those of beasts and converts a group's amount between a unit
 * count and a percentage. A group counts as one of beasts when its location is among
 * Unit::BeastLocations(). The amount type decides which of the two conversions calculates; the
 * other returns its value unchanged.
 */
#include "game/military/troops/DeploymentGroup.h"

#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "game/military/troops/Unit.h"

#include <cmath>

namespace veldrane {

namespace {

// Keeps two decimals: 33.333 becomes 33.33.
double toHundredths(double value) {
    return std::round(value * 100) / 100;
}

} // namespace

std::vector<const DeploymentGroup*> DeploymentGroup::GetAllGroups() {
    std::vector<const DeploymentGroup*> groups = GetAll();
    // Groups with an equal sort order keep the order that GetAll() gave them.
    stableSort(groups,
               [](const DeploymentGroup* a, const DeploymentGroup* b) { return a->sort_order() < b->sort_order(); });
    return groups;
}

std::vector<std::string> DeploymentGroup::GetAllGroupUids() {
    std::vector<std::string> uids;
    for (const DeploymentGroup* group : GetAllGroups())
        uids.push_back(group->uid());
    return uids;
}

std::vector<std::string> DeploymentGroup::GetAllBeastGroupUids() {
    std::vector<std::string> uids;
    for (const DeploymentGroup* group : GetAll()) {
        if (Unit::BeastLocations().contains(group->location()))
            uids.push_back(group->uid());
    }
    return uids;
}

std::optional<std::string> DeploymentGroup::GetInstantHealItem(std::string_view groupUid) {
    const DeploymentGroup* group = GetByUID(groupUid);
    if (!group || !Unit::BeastLocations().contains(group->location()))
        return std::nullopt;
    // The group's own item wins over the constant shared by all beast groups.
    if (std::optional<std::string> item = group->nonEmptyText("instant_heal_item"_k))
        return item;
    return SheetConstants::Get("BEAST", "INSTANT_HEAL_ITEM", "");
}

std::string DeploymentGroup::getAmountType() const {
    return text("amount_type"_k, PERCENTAGE_AMOUNT_TYPE);
}

double DeploymentGroup::convertPercentageToNumber(double value, double maxCount) const {
    if (isNumberType())
        return value;
    // Rounding to hundredths first keeps a tiny excess from adding a whole unit: 25 percent of 10
    // is 2.5 and gives 3, but 33.004 becomes 33.00 and gives 33.
    return std::ceil(toHundredths(maxCount * value / 100));
}

double DeploymentGroup::convertNumberToPercentage(double value, double maxCapacity) const {
    if (!isNumberType())
        return value;
    // 1 out of 3 gives 33.33.
    return toHundredths(value / maxCapacity * 100);
}

} // namespace veldrane
