#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A reward that a building level hands out once in each period.
class BuildingRewardGenerator final : public StaticRecord<BuildingRewardGenerator> {
public:
    bool isUsable(double last_redeemed_time = 0) const;
    /// Whether its conditions hold. One that this client does not know never does.
    bool isSatisfied() const;
    /// The classes, by name, whose changes may change isSatisfied().
    std::map<std::string, SyncedClass*> getDependentModels() const;

private:
    CountMap conditions() const { return counts("custom_requirements"_k); }
};

/// When the reward of a building kind was last redeemed.
class BuildingRewardTimer final : public SyncedRecord<BuildingRewardTimer> {
public:
    static Ref<BuildingRewardTimer> GetByBuildingUID(std::string_view building_uid);
    /// The timer is empty for a reward that was never redeemed.
    static bool canRedeem(const Ref<BuildingRewardTimer>& buildingRT, std::string_view building_uid);

    int building_id() const { return integer("building_id"_k); }
    double last_redeemed_time() const { return number("last_redeemed_time"_k); }
};

} // namespace veldrane
