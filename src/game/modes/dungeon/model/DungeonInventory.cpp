/*
 * Reads the hero's synced item list and weighs it against a capacity made up of a sheet value and
 * three stat bonuses. The item methods work on the record's own "items" field, while the slot
 * methods are static and ask SheetConstants, ExplorerCombat and NamedBonus at each call, with no
 * caching here. isFull brings the two sides together.
 */
#include "game/modes/dungeon/model/DungeonInventory.h"

#include "framework/data/SheetConstants.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

std::vector<Value> DungeonInventory::getItems() const {
    std::vector<Value> items;
    for (const Value& item : field("items"_k).items())
        items.push_back(item);
    return items;
}

Value DungeonInventory::getItemPair(int slot) const {
    // Slots count from 1, so 0 must stop here: slot - 1 would become a huge index once cast to
    // size_t.
    if (slot < 1)
        return {};
    return field("items"_k).at(static_cast<std::size_t>(slot - 1));
}

int DungeonInventory::getFilledSlots() const {
    const Value items = field("items"_k);
    return items.isTable() ? static_cast<int>(items.size()) : 0;
}

bool DungeonInventory::isFull() const {
    return getFilledSlots() >= getAvailableSlots();
}

int DungeonInventory::getBaseSlots() {
    return static_cast<int>(SheetConstants::GetNumber("DUNGEON"_k, "HERO_INVENTORY"_k, 5));
}

double DungeonInventory::getBonusSlots(std::string_view bonusName) {
    return ExplorerCombat::calcStat(bonusName);
}

double DungeonInventory::getAllBonusSlots() {
    double total = 0;
    for (const std::string_view name : kBonusNames)
        total += getBonusSlots(name);
    return total;
}

double DungeonInventory::getAvailableSlots() {
    return getBaseSlots() + getAllBonusSlots();
}

double DungeonInventory::getMaxBonus(std::string_view bonusName) {
    const NamedBonus* bonus =
        NamedBonus::GetByUID(std::string(ExplorerCombat::kStatBonusPrefix) + std::string(bonusName));
    return bonus ? bonus->heroMax().value_or(0) : 0;
}

bool DungeonInventory::isBonusMaxed(std::string_view bonusName) {
    return getBonusSlots(bonusName) >= getMaxBonus(bonusName);
}

// The default bonus is left out. With maxima of 4 and 6 and current bonuses of 1 and 2, 7 slots
// are locked.
double DungeonInventory::getLockedSlots() {
    return getMaxBonus(kBuildingBonusName) + getMaxBonus(kResearchBonusName) - getBonusSlots(kBuildingBonusName) -
           getBonusSlots(kResearchBonusName);
}

} // namespace veldrane
