#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class City;

/// Hands out ids for the slots that the client makes itself, clear of the server's. Keyed by city id.
class FreeformBuildingSlotIndex final : public SyncedRecord<FreeformBuildingSlotIndex> {
public:
    /// Nothing while the server has sent no index for the city.
    static std::optional<int> GetNextClientIdByCity(const City& city);
    static std::optional<int> GetNextClientId();

private:
    int _nextClientId = 0;
};

} // namespace veldrane
