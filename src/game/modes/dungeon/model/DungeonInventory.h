#pragma once

#include "framework/data/SyncedData.h"

#include <array>
#include <string_view>
#include <vector>

namespace veldrane {

/// What the hero carries out of the dungeon, slot by slot.
class DungeonInventory final : public SyncedRecord<DungeonInventory> {
public:
    static constexpr std::string_view kDefaultBonusName = "inventory_capacity";
    static constexpr std::string_view kBuildingBonusName = "inventory_capacity_building";
    static constexpr std::string_view kResearchBonusName = "inventory_capacity_research";
    static constexpr std::array<std::string_view, 3> kBonusNames = {kDefaultBonusName, kBuildingBonusName,
                                                                    kResearchBonusName};

    /// The server's entries; slot n (from 1) at position n − 1 here.
    std::vector<Value> getItems() const;
    /// Absent outside the filled slots.
    Value getItemPair(int slot) const;
    int getFilledSlots() const;
    bool isFull() const;

    static int getBaseSlots();
    static double getBonusSlots(std::string_view bonusName);
    static double getAllBonusSlots();
    static double getAvailableSlots();
    /// 0 when the bonus is not defined.
    static double getMaxBonus(std::string_view bonusName);
    static bool isBonusMaxed(std::string_view bonusName);
    /// The slots that buildings and research can still add.
    static double getLockedSlots();

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
