#pragma once

#include "framework/data/StaticData.h"

/// What a chest, a bundle or a sale holds, as rows to show. `ContentsDisplay` draws them.
namespace veldrane::TreasureContents {

struct Entry {
    /// Of any sheet record.
    std::string uid;
    /// For a craft recipe, its quality.
    double amount = 0;
};
using Contents = std::vector<Entry>;

/// From a map of uid to amount, or a list of tables with `uid` and `amount`, in the order given.
Contents FromValue(const Value& contents);
Contents FromCounts(const CountMap& contents);

struct ItemInfo {
    /// A text key.
    std::string name;
    std::string image;
    std::string background;
    std::string override_bg;
    double amount = 0;
    std::string description;
    std::string type;
};

/// Only the amount is set for an unknown uid.
ItemInfo GetItemInfo(std::string_view uid, double amount);
/// Empty when the record has none.
std::string GetBackground(const StaticData* record);
/// The localised name, followed by the multiplier of a resource item that bonuses at least double.
std::string GetSaleItemNameWithMultiplier(std::string_view nameKey, const StaticData* itemObject = nullptr);
/// The classes in turn; the position counts from 1.
std::string SelectStripeClass(std::size_t position, const std::vector<std::string>& classes);

struct Row {
    std::string uid;
    /// A text key.
    std::string item_name;
    double amount = 1;
    std::string image;
    std::string background;
    std::string override_bg;
    std::string highlight;
    std::string stripe_class;
    /// A tap shows the drop rates.
    bool is_loot = false;
    bool is_select = false;
};

/// Where the player met a sale.
struct Impression {
    std::string impression_uid;
    Value type;
    std::optional<int> referrer;
};
using ImpressionSource = std::function<Impression(const Value& saleId)>;

struct Options {
    /// "uid:1, uid:1"; only the uids count.
    std::string highlight_contents;
    std::string bonus_items;
    std::optional<std::size_t> limit;
    std::vector<std::string> stripe_classes;
    /// The sale that is shown.
    Value fp_id;
    ImpressionSource callback;
    bool hide_info = false;
    /// Takes the first row of a lazy table, which then leaves it out.
    std::function<void(const Row&)> firstItemProcessor;
};

struct Formatted {
    std::vector<Row> data;
    bool hasBonus = false;
};

/// Leaves out what has no name or no image.
Formatted formatTreasureContents(const Contents& contents, const Options& options = {});

} // namespace veldrane::TreasureContents
