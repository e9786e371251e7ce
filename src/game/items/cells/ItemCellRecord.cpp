/*
 * Looks up the player's stock of a cell's item by id on each call; without a `def` there is no
 * inventory and the count is 0.
 */
#include "game/items/cells/ItemCellRecord.h"

#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

Ref<EmpireInventory> ItemCellRecord::inventory() const {
    return def ? EmpireInventory::GetByItemId(def->id()) : nullptr;
}

double ItemCellRecord::ownedCount() const {
    return def ? EmpireInventory::CountItemById(def->id()) : 0;
}

} // namespace veldrane
