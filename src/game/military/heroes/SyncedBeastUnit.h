#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// One of the player's beasts, keyed by city id and beast id.
class SyncedBeastUnit final : public SyncedRecord<SyncedBeastUnit> {
public:
    /// What the building of a kind of beast shows.
    enum BuildingState {
        kBuildingStateLocked,
        kBuildingStateUnlocked,
        kBuildingStateNoBeast,
        kBuildingStateNormal,
        kBuildingStateWounded,
    };

    static BuildingState GetBuildingStateForLocation(std::string_view /*location*/) {
        NOT_BUILT("SyncedBeastUnit::GetBuildingStateForLocation");
        return kBuildingStateLocked;
    }
    /// The beasts that may join a march.
    struct BeastList {
        /// Count by unit id.
        std::map<int, double> beasts;
        /// Rows for lists, in the general order of units.
        std::vector<Value> tiered_beasts;
    };
    static BeastList buildBeastList() {
        NOT_BUILT("SyncedBeastUnit::buildBeastList");
        return {};
    }
    static std::vector<Ref<SyncedBeastUnit>> GetAllActiveBeasts() {
        NOT_BUILT("SyncedBeastUnit::GetAllActiveBeasts");
        return {};
    }

    /// The definition, whose `category_uids` is the set of its skill categories.
    const StaticData* getBeast() const {
        NOT_BUILT("SyncedBeastUnit::getBeast");
        return nullptr;
    }
    double getPower() const { return number("power"_k); }
};

} // namespace veldrane
