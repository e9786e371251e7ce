#pragma once

#include "base/Markup.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

class Subtree;

/// Prices: of cost maps, and of finishing something at once.
namespace ItemCosts {

/// Whether more than one currency has an amount above 0. Never, while costs in several currencies are switched off.
bool IsMultiCurrency(const CountMap& costs);
/// The first currency that has an amount; no premium currency at all for an empty map.
Price GetSingleCurrencyCost(const CountMap& costs);
/// The amount is -1 without an item.
Price GetPrice(const FavorItem* item);

struct InstantCost {
    CountMap costs;
    /// The items that would be bought, by uid.
    CountMap items;
};

/// The price of covering a value with items of a type and of the first tier given: as many of the biggest as fit, and
/// then the smallest that covers the rest.
InstantCost GetFavorCostsForValue(std::string_view type, double value, const std::vector<std::string>& tiers = {});
InstantCost GetSpeedupFavorCosts(double seconds, const std::vector<std::string>& tiers = {});

struct InstantButton {
    std::string_view button_id;
    std::string_view cost_label_id;
    std::string_view cost_id;
    std::string_view icon_id;
    std::string_view disabled_class = "disabled_btn";
    bool action_disabled = false;
};
void UpdateInstantButtonLabel(Subtree& document, const CountMap& costs, const InstantButton& button);

/// The description, followed by what bonuses make of a resource item. The second form is plain text.
Markup GetBoostDescFromCurrencyItem(const FavorItem& item, const Markup& description);
std::string GetBoostDescFromCurrencyItem(const FavorItem& item, const std::string& description);

} // namespace ItemCosts
} // namespace veldrane
