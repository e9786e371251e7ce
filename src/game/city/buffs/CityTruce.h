#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// The peace shield that is bought by the hour.
class CityTruce final : public SyncedRecord<CityTruce> {
public:
    static constexpr std::string_view buff_name = "fuel_based_peaceshield";
    static constexpr std::string_view TIER_COST_REDUCTION_MULTI_POSTFIX = "_peace_shield_cost_reduction_multiplicative";

    static Ref<CityTruce> GetCurrentTruce() { return Get(); }

    int tier() const { return integer("tier"_k); }
    double getStartTime() const { return number("start_ts"_k); }
    double getEndTime() const { return number("end_ts"_k); }
    /// It does not run down before the end of an extension.
    double getRawRemainingTime() const;
    int getRawRemainingTimeHrs() const;
    bool isActive() const { return getRawRemainingTime() > 0; }
    std::string getIcon() const;

private:
    void init() override { write("buff_name"_k, buff_name); }
};

struct TruceCurrencies {
    /// The sum of all five prices.
    CountMap costs;
    /// Each currency's place in a display, from 1.
    std::map<std::string, int, std::less<>> order;
};

/// The prices of one tier of that shield, from one stronghold level on.
class CityTruceCost final : public StaticRecord<CityTruceCost> {
public:
    int level() const { return integer("level"_k); }
    int tier() const { return integer("tier"_k); }
    /// The most hours that can be bought.
    int high_range_cap() const { return integer("high_range_cap"_k); }

    static const CityTruceCost* GetCurrentTruceInfo(int tier);
    /// What it costs to have the shield run until that many hours from now; nothing when that cannot be bought.
    static std::optional<CountMap> GetCostFor(int hours, int tier);
    /// The price of the hour with that number.
    static CountMap _GetCostFor(int hour, const CityTruceCost& prices);
    static TruceCurrencies GetAllPossibleCosts(int tier);
    static int GetMaxTier();
};

} // namespace veldrane
