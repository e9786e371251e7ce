#pragma once

#include "framework/data/SyncedData.h"

#include <map>

namespace veldrane {

class FavorItem;

/// The player's stock of one consumable item, keyed by item id. Only the server changes it.
class EmpireInventory final : public SyncedRecord<EmpireInventory> {
public:
    static constexpr int STATUS_LOCATION_INVENTORY = 1;
    static constexpr int STATUS_LOCATION_BUFF_PAGE = 2;

    /// One item type or several.
    struct ItemTypes : std::vector<std::string> {
        ItemTypes(std::convertible_to<std::string_view> auto const& type) { emplace_back(type); }
        ItemTypes(std::initializer_list<std::string_view> types) : vector(types.begin(), types.end()) {}
        template <class Range>
            requires std::convertible_to<decltype(*std::begin(std::declval<const Range&>())), std::string_view>
        ItemTypes(const Range& types) : vector(std::begin(types), std::end(types)) {}
    };
    using CountsById = std::map<int, double>;

    /// Whether any record has arrived yet.
    static bool synced();
    static Ref<EmpireInventory> GetByItemId(int item_id) { return Get(item_id); }
    /// 0 for an item that is unknown or not owned.
    static double CountItem(std::string_view item_uid);
    static double CountItemById(int item_id);
    static bool HasItem(std::string_view item_uid) { return CountItem(item_uid) > 0; }
    static bool HasItemInType(const ItemTypes& item_types);
    static bool HasItemInTypeSubType(std::string_view favor_type, std::string_view favor_sub_type);
    /// The counts above 0. An item without a sub-type passes every sub-type filter.
    static CountsById CountItemsOfType(const ItemTypes& item_types, const std::optional<std::string>& sub_type = {},
                                       const std::optional<std::string>& tier_uid = {});
    /// The summed value of the owned items: seconds, for speed-ups.
    static double GetBalanceByType(const ItemTypes& item_types, const std::optional<std::string>& sub_type = {});
    static bool HasOpenAllChestsItems();
    static void CheckAndAwardNextSHLevelChest();

    int id() const { return _id; }
    double item_count() const { return number("item_count"_k); }
    /// The count before the latest change.
    std::optional<double> old_item_count() const { return optionalNumber("old_item_count"_k); }
    double expire_ts() const { return number("expire_ts"_k); }

    /// Null when the catalogue lacks the item.
    const FavorItem* getDefinition() const;
    bool isExpirable() const;
    bool isExpired() const;
    bool isBreakable() const;

private:
    void init() override;
    bool _update(const Delta& what) override;

    int _id = keyInteger(0);
};

namespace EmpireInventoryVariant {

/// Where a deployment may award the chest of the next stronghold level. This one does not.
inline void checkAndAwardNextSHLevelChest() {}

} // namespace EmpireInventoryVariant

/// One cosmetic entry that the player owns.
class EmpireVanityInventory final : public SyncedRecord<EmpireVanityInventory> {
public:
    static bool IsAvailable(int category_id, int vanity_id) { return bool(Get(category_id, vanity_id)); }

    int category_id() const { return keyInteger(0); }
    int vanity_id() const { return keyInteger(1); }

private:
    void init() override;
};

} // namespace veldrane
