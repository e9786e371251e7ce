/*
 * Answers how much of each item the player owns by joining the catalogue in FavorItem with the
 * synced stock records. Most questions by uid or type end in CountItemById, where a missing record
 * means 0. The records also judge their own expiry and breakability from their catalogue entry.
 */
#include "game/items/EmpireInventory.h"

#include "game/items/catalogue/FavorItem.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

// Shared by all records through Runtime; the first record's init sets it, which lets callers tell
// an empty stock from one that has not arrived.
struct InventoryState {
    bool synced = false;
};

bool isOwned(const FavorItem* item) {
    return EmpireInventory::CountItemById(item->id()) > 0;
}

} // namespace

void EmpireInventory::init() {
    write("id"_k, _id);
    Runtime::get<InventoryState>().synced = true;
}

bool EmpireInventory::_update(const Delta& what) {
    // Must run before the base update, after which item_count may already be the new one: going
    // from 5 to 8 leaves 5 here.
    write("old_item_count"_k, field("item_count"_k));
    return SyncedData::_update(what);
}

bool EmpireInventory::synced() {
    return Runtime::get<InventoryState>().synced;
}

double EmpireInventory::CountItem(std::string_view item_uid) {
    const FavorItem* item = FavorItem::GetByUID(item_uid);
    return item ? CountItemById(item->id()) : 0;
}

double EmpireInventory::CountItemById(int item_id) {
    const Ref<EmpireInventory> owned = Get(item_id);
    return owned ? owned->item_count() : 0;
}

bool EmpireInventory::HasItemInType(const ItemTypes& item_types) {
    return !CountItemsOfType(item_types).empty();
}

bool EmpireInventory::HasItemInTypeSubType(std::string_view favor_type, std::string_view favor_sub_type) {
    return std::ranges::any_of(FavorItem::GetByTypeSubType(favor_type, favor_sub_type), isOwned);
}

EmpireInventory::CountsById EmpireInventory::CountItemsOfType(const ItemTypes& item_types,
                                                              const std::optional<std::string>& sub_type,
                                                              const std::optional<std::string>& tier_uid) {
    CountsById counts;
    for (const FavorItem* item : FavorItem::itemsInType(item_types)) {
        // An item without a sub-type passes this filter, but the tier filter below makes no such
        // exception: an item without a tier fails any named tier.
        if (sub_type && !item->subType().empty() && item->subType() != *sub_type)
            continue;
        if (tier_uid && item->itemTier() != *tier_uid)
            continue;
        if (const double count = CountItemById(item->id()); count > 0)
            counts[item->id()] = count;
    }
    return counts;
}

double EmpireInventory::GetBalanceByType(const ItemTypes& item_types, const std::optional<std::string>& sub_type) {
    double balance = 0;
    for (const auto& [id, count] : CountItemsOfType(item_types, sub_type))
        balance += count * FavorItem::Get(id)->value();
    return balance;
}

bool EmpireInventory::HasOpenAllChestsItems() {
    return std::ranges::any_of(FavorItem::GetByCategory(FavorItem::kCategoryTreasures), [](const FavorItem* item) {
        return item->isOpenAll() && item->isValidLevel() && isOwned(item);
    });
}

void EmpireInventory::CheckAndAwardNextSHLevelChest() {
    EmpireInventoryVariant::checkAndAwardNextSHLevelChest();
}

const FavorItem* EmpireInventory::getDefinition() const {
    return FavorItem::Get(_id);
}

bool EmpireInventory::isExpirable() const {
    const FavorItem* item = getDefinition();
    return item && item->expireDuration() > 0;
}

bool EmpireInventory::isExpired() const {
    // The isExpirable test comes first because an item without a duration may have an expire_ts of
    // 0, which would otherwise read as long past. At the exact second of expire_ts the item is
    // expired.
    return isExpirable() && serverTime() >= expire_ts();
}

bool EmpireInventory::isBreakable() const {
    const FavorItem* item = getDefinition();
    return item && item_count() > 0 && item->isBreakable();
}

// Copies both parts of the key into fields, so they can also be read by field name.
void EmpireVanityInventory::init() {
    write("category_id"_k, category_id());
    write("vanity_id"_k, vanity_id());
}

} // namespace veldrane
