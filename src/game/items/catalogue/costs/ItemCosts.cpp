/*
 * Turns cost maps into prices to show, works out which items would finish something at once, and
 * describes what bonuses add to a currency item. GetFavorCostsForValue finds the instant costs.
 * UpdateInstantButtonLabel shows a cost map on a button, asking IsMultiCurrency first and
 * GetSingleCurrencyCost only when one price is enough. Both description functions build on boostOf
 * and return the given text unchanged when it finds no boost.
 */
#include "game/items/catalogue/costs/ItemCosts.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/CurrencyTarget.h"
#include "game/items/currency/LegacyCurrency.h"

#include <algorithm>
#include <cmath>

namespace veldrane::ItemCosts {

namespace {

bool isCharged(const CountMap::value_type& cost) {
    return cost.second > 0;
}

struct Boost {
    std::string multiplier;
    std::string amount;
};

std::optional<Boost> boostOf(const FavorItem& item) {
    const auto* currency = Currency::GetByFavorItemType(item.type());
    // A value of 0 has to be turned away here, as the multiplier below divides by it.
    if (!currency || currency->as<LegacyCurrency>() || item.value() == 0)
        return {};
    const double adjusted = CurrencyTarget::GetAdjustedValueFromItem(item);
    if (adjusted == item.value())
        return {};
    // Rounded down, while the amount keeps the full value: an item of 1000 adjusted to 2500 has a
    // multiplier of 2 and an amount of 2500.
    const std::string multiplier = numberToText(std::floor(adjusted / item.value()));
    return Boost{.multiplier = localize("inventory_resource_multiplier", {{"multiplier", multiplier}}),
                 .amount = comma_format(adjusted) + " " + localize(currency->getName())};
}

} // namespace

bool IsMultiCurrency(const CountMap& costs) {
    return std::ranges::count_if(costs, isCharged) > 1 && GameFeatureProvince::isActive("MultiCurrInstantFeature");
}

Price GetSingleCurrencyCost(const CountMap& costs) {
    if (costs.empty())
        return {0, std::string(LegacyCurrency::FAVOR)};
    const auto charged = std::ranges::find_if(costs, isCharged);
    // With no amount above 0 the first entry serves, so its currency is kept with a price of 0.
    // The check for an empty map makes sure that there is one.
    const auto& [currency, amount] = charged == costs.end() ? *costs.begin() : *charged;
    return {amount, currency};
}

Price GetPrice(const FavorItem* item) {
    return item ? item->getCost() : Price{.amount = -1};
}

InstantCost GetFavorCostsForValue(std::string_view type, double value, const std::vector<std::string>& tiers) {
    InstantCost result;
    // Written this way round so that NaN is turned away along with values below 1.
    if (!(value >= 1))
        return result;
    ItemList offered = FavorItem::GetByTypeAndTierSorted(type, tiers.empty() ? "" : tiers.front());
    std::erase_if(offered, [](const FavorItem* item) { return item->value() <= 0 || !item->isPurchasable(); });
    if (offered.empty())
        return result;

    const auto add = [&](const FavorItem& item, double count) {
        // Adds up, since the covering item can be the biggest again: 170 from items of 5 and 60
        // takes two of 60 and then a third.
        result.items[item.uid()] += count;
        Counts::accumulate(result.costs, item.getFavorCostsWithBonus(count));
    };
    // Reads the list as ascending in value. With items of 5, 15 and 60, a value of 130 takes two
    // of 60, leaves 10, and is covered by one of 15.
    const FavorItem& biggest = *offered.back();
    const double count = std::floor(value / biggest.value());
    add(biggest, count);

    const double rest = value - count * biggest.value();
    const auto covering = std::ranges::find_if(offered, [=](const FavorItem* item) { return item->value() >= rest; });
    // The very first item would cover a rest of 0, so without this test an exact fit would buy one
    // too many.
    if (rest > 0 && covering != offered.end())
        add(**covering, 1);
    return result;
}

InstantCost GetSpeedupFavorCosts(double seconds, const std::vector<std::string>& tiers) {
    return GetFavorCostsForValue(FavorItem::kTypeSpeedUp, seconds, tiers);
}

void UpdateInstantButtonLabel(Subtree& document, const CountMap& costs, const InstantButton& button) {
    const bool several = IsMultiCurrency(costs);
    document.setVisible(button.cost_label_id, !several);
    // Several currencies do not fit the one label, so it stays hidden and its text and icon are
    // left as they were.
    if (several) {
        if (!button.action_disabled)
            document.setClass(button.button_id, button.disabled_class, false);
        return;
    }
    const Price price = GetSingleCurrencyCost(costs);
    document.setText(button.cost_id, comma_format(price.amount));
    if (const auto* currency = Currency::GetByUID(price.currency))
        document.setAttribute(button.icon_id, "src", currency->getImage());
}

Markup GetBoostDescFromCurrencyItem(const FavorItem& item, const Markup& description) {
    const auto boost = boostOf(item);
    if (!boost)
        return description;
    const Markup lead = description.empty() ? Markup() : markup("<div>{}</div>", description);
    return lead + markup("<div>{}</div><h3>{}</h3>", boost->multiplier, boost->amount);
}

std::string GetBoostDescFromCurrencyItem(const FavorItem& item, const std::string& description) {
    const auto boost = boostOf(item);
    if (!boost)
        return description;
    // Each part ends with a line break, the last one too, and an empty description adds no blank
    // line.
    return (description.empty() ? "" : description + "\n") + boost->multiplier + "\n" + boost->amount + "\n";
}

} // namespace veldrane::ItemCosts
