#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A currency of either sheet: a city resource (Currency) or an account-wide balance (LegacyCurrency).
class IDisplayable : public StaticData {
public:
    std::string name() const { return getName(); }
    std::string image() const { return getImage(); }
    std::string description() const { return text("description"_k); }
    std::string group() const { return text("group"_k); }
    std::optional<int> tier() const { return optionalInteger("tier"_k); }
    int group_order_id() const { return integer("group_order_id"_k); }
    /// Whether a missing amount can be bought.
    bool purchasable() const { return number("purchasable"_k) != 0; }
    /// The type of the items that give this currency; empty when there is none.
    std::string getFavorType() const { return text("favor_type"_k); }
    /// The key of the city's resource tables; may be empty for a legacy currency.
    std::string getInternalName() const { return text("internal_name"_k); }

    /// The player's balance.
    virtual double getCount() const = 0;
    /// The currency that stands for the group, or null.
    virtual const IDisplayable* getGroupBase() const { return this; }
    virtual std::optional<std::string> getGroupName() const = 0;
    virtual bool isUpkeepCurrency() const { return false; }
    bool meetsDisplayRequirements() const;

    /// The price of one unit in premium currencies.
    CountMap getFavorRates() const;
    /// Adds the premium price of `count` units, unrounded.
    CountMap& addFavorRates(double count, CountMap& totals) const;
    CountMap addFavorRates(double count = 1) const;
};

} // namespace veldrane
