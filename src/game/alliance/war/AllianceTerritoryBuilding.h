#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/world/TileLocation.h"

namespace veldrane {

/// A building that an alliance has placed on the world map.
class AllianceTerritoryBuilding final : public SyncedRecord<AllianceTerritoryBuilding> {
public:
    /// Those of the player's alliance; without a uid, of every kind.
    static std::vector<Ref<AllianceTerritoryBuilding>> GetTerritories(std::string_view /*buildingUid*/ = {}) {
        NOT_BUILT("AllianceTerritoryBuilding::GetTerritories");
        return {};
    }

    /// What the alliance tab's badge counts for territory.
    static double getBadgeCount() {
        NOT_BUILT("AllianceTerritoryBuilding::getBadgeCount");
        return 0;
    }

    TileLocation location() const { return TileLocation::From(*this); }
};

} // namespace veldrane
