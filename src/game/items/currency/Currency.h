#pragma once

#include "base/Signal.h"
#include "framework/data/Listener.h"
#include "game/items/currency/IDisplayable.h"

namespace veldrane {

class SyncedData;

/// A resource that a city produces, stores and spends. The look-ups by uid, name and item type fall back to
/// LegacyCurrency and give null for what neither sheet has; `Get` and `GetAll` see city resources only.
class Currency final : public StaticRecord<Currency, IDisplayable> {
public:
    static const IDisplayable* GetByUID(std::string_view uid);
    static const IDisplayable* GetByName(std::string_view internal_name);
    /// Ignores case.
    static const IDisplayable* GetByFavorItemType(std::string_view favor_type);
    static std::optional<std::string> GetInternalName(std::string_view uid);
    /// Logs an unknown name.
    static std::optional<std::string> GetUIDFromName(std::string_view internal_name);

    static std::vector<const Currency*> GetByGroup(std::string_view group);
    static const std::vector<std::string>& GetUpkeepGroupNames();
    static std::vector<const Currency*> GetUpkeepCurrencies();
    static std::vector<const Currency*> GetSortedList();
    static int MaxTier();

    static bool SortInGroupFirst(const IDisplayable* a, const IDisplayable* b);
    static bool SortInTierFirst(const IDisplayable* a, const IDisplayable* b);
    static bool SortInTierDescFirst(const IDisplayable* a, const IDisplayable* b);
    static constexpr auto DefaultSortFunc = &SortInGroupFirst;

    /// Adds each cost times `count` to the totals.
    static CountMap& AccumulateCosts(const CountMap& costs, double count, CountMap& totals);
    static CountMap AccumulateCosts(const CountMap& costs, double count = 1);

    double getCount() const override;
    /// Calls the listener with the current city's balance record of this currency whenever it changes.
    Connection registerListener(Listener<SyncedData&> listener) const;
    const Currency* getGroupBase() const override;
    std::optional<std::string> getGroupName() const override;
    bool isUpkeepCurrency() const override;
    bool isTradable() const;

    std::string getGenBonusName() const;
    std::string getGroupGenBonusName() const;
    std::string getTierGenBonusName() const;
    std::string getTierGenCapacityBonusName() const;
};

} // namespace veldrane
