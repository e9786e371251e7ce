#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

#include <optional>
#include <vector>

namespace veldrane {

class EmpireCraftItem;

/// Pieces of gear that give a bonus when worn together.
class CraftSet final : public StaticRecord<CraftSet> {
public:
    static constexpr std::string_view kLevelUpEnabledBonus = "enable_set_gear_leveling";
    static constexpr int kSetMinCount = 5;
    static constexpr int kSetMaxCount = 7;

    struct SetAndCount {
        std::optional<std::string> uid;
        int count = 0;
    };
    /// The set that the items complete, with how many of them count.
    static SetAndCount getSetUidAndCount(const std::vector<Ref<EmpireCraftItem>>& /*items*/, const Value& /*filter*/,
                                         bool /*customLevelling*/) {
        NOT_BUILT("CraftSet::getSetUidAndCount");
        return {};
    }
    /// Whether the empire has the set research for the item's slot; accessories are counted 1 to 3.
    static bool HasItemSetResearch(const EmpireCraftItem& /*item*/, std::optional<int> /*accessory*/) {
        NOT_BUILT("CraftSet::HasItemSetResearch");
        return false;
    }
};

} // namespace veldrane
