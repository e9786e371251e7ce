/*
 * Turns the synced "boosts" rows into DungeonBoost values and answers which boost is last and
 * which would be replaced.
 */
#include "game/modes/dungeon/model/DungeonBoosts.h"

#include "framework/data/SheetConstants.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

// The list is built anew on each call and keeps the row order, on which the uses of back() depend.
std::vector<DungeonBoost> DungeonBoosts::boosts() const {
    std::vector<DungeonBoost> list;
    for (const Fields& entry : rows("boosts"_k))
        list.push_back({.item_uid = entry.text("item_uid"_k), .expire_move = entry.number("expire_move"_k)});
    return list;
}

std::optional<DungeonBoost> DungeonBoosts::getLastBoost() const {
    std::vector<DungeonBoost> list = boosts();
    if (list.empty())
        return std::nullopt;
    return list.back();
}

const FavorItem* DungeonBoosts::getBoostItemToReplace() const {
    const std::vector<DungeonBoost> list = boosts();
    // The empty test also protects back() when the limit is 0. With a limit of 1 and one boost
    // running, that boost's item is returned.
    if (list.empty() || static_cast<int>(list.size()) != getBoostLimit())
        return nullptr;
    return FavorItem::GetByUID(list.back().item_uid);
}

std::optional<DungeonBoost> DungeonBoosts::getLastUsedBoost() {
    const Ref<DungeonBoosts> record = current();
    return record ? record->getLastBoost() : std::nullopt;
}

int DungeonBoosts::getBoostLimit() {
    return static_cast<int>(SheetConstants::GetNumber("DUNGEON"_k, "DUNGEON_BOOST_LIMIT"_k, 1));
}

} // namespace veldrane
