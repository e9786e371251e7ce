#pragma once

#include "framework/data/Watcher.h"

namespace veldrane {

class EmpireInventory;
class FavorItem;
class SyncedBuilding;
struct MarketItem;

/// One cell of an item list. The screen that lists it sets the members; what changes under the player's finger is
/// kept in the observable fields, so that the cell can follow.
class ItemCellRecord : public Watcher {
public:
    static constexpr std::string_view kFreeSpeedupAction = "free_speedup";

    struct SliderInfo {
        std::function<double(int itemId, double timeLeft, std::optional<double> atOnce, bool isFreeSpeedup)>
            get_number_of_items_useable;
        std::optional<double> num_speedups_useable_at_once;
        std::optional<double> num_vip_points_useable_at_once;
        bool is_request_use_x_flow = false;
    };

    explicit ItemCellRecord(const FavorItem* item = nullptr) : def(item) {}

    /// The player's stock of the item as it is now, if any.
    Ref<EmpireInventory> inventory() const;
    double ownedCount() const;

    /// A use is in flight.
    bool requesting() const { return get("requesting"_k).truthy(); }
    void setRequesting(bool inFlight) { set("requesting"_k, inFlight); }
    /// A purchase is in flight.
    bool requesting_buy() const { return get("requesting_buy"_k).truthy(); }
    void setRequestingBuy(bool inFlight) { set("requesting_buy"_k, inFlight); }
    /// The amount chosen on the cell.
    double selected() const { return get("selected"_k).number(); }
    double selectedOrOne() const { return selected() > 0 ? selected() : 1; }
    void select(double amount) { set("selected"_k, amount); }

    /// Null on a cell that is no item.
    const FavorItem* def;
    /// In place of the item's own description.
    std::function<std::string(const ItemCellRecord&)> get_description;

    bool is_item_store = false;
    bool locked = false;
    std::function<bool()> can_use;
    /// The item is for sale here.
    bool purchase_only = false;
    /// It can be used from a cell that sells it.
    bool usable = false;
    bool hide_count = false;
    bool should_disable_btn = false;
    bool is_gem_saver = false;
    bool close_on_use = false;
    bool is_get_more_btn = false;
    std::string special_btn_class;
    /// Added to the get button while that is enabled.
    std::string get_btn_class;

    Ref<MarketItem> black_market_item_info;
    std::optional<SliderInfo> slider_info;
    std::optional<double> slider_max;
    std::string action_type;
    Ref<SyncedBuilding> city_building;
    std::optional<int> help_type;
};

} // namespace veldrane
