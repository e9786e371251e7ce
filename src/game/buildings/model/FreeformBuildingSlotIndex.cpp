/*
 * Picks slot ids for what the client places itself, and remembers on the city's record where to go
 * on.
 */
#include "game/buildings/model/FreeformBuildingSlotIndex.h"

#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

#include <algorithm>

namespace veldrane {

std::optional<int> FreeformBuildingSlotIndex::GetNextClientIdByCity(const City& city) {
    const Ref<FreeformBuildingSlotIndex> index = Get(city.id());
    if (!index)
        return std::nullopt;
    // With a start of 1000, 1003 remembered and 1004 the highest slot seen, this gives 1005 and
    // remembers 1006.
    const int id = std::max(
        {index->integer("client_slot_start"_k), index->_nextClientId, SyncedBuilding::GetHighestSlotSeen() + 1});
    index->_nextClientId = id + 1;
    return id;
}

std::optional<int> FreeformBuildingSlotIndex::GetNextClientId() {
    return GetNextClientIdByCity(*City::current());
}

} // namespace veldrane
