#pragma once

#include "base/Signal.h"
#include "framework/data/Listener.h"
#include "game/items/currency/IDisplayable.h"

namespace veldrane {

class SyncedData;

/// A currency that is no city resource: the premium currency, loyalty, market credits and empire-wide balances.
class LegacyCurrency final : public StaticRecord<LegacyCurrency, IDisplayable> {
public:
    static constexpr const char* FAVOR = "cur_favor";
    static constexpr const char* LOYALTY = "cur_loyalty";
    static constexpr const char* CREDIT = "cur_credit";
    static constexpr const char* DEFAULT_SPEED_DUNGEON_CURRENCY = "cur_dark_energy";
    static constexpr const char* FAVOR_GROUP = "Favor";
    static constexpr const char* FIRST_CITY_CURRENCY_GROUP = "1stCityBMCredits";
    static constexpr const char* SECOND_CITY_CURRENCY_GROUP = "2ndCityBMCredits";

    /// A cost of nothing is always met; any other cost in a currency that the sheet lacks never is.
    static bool CanAfford(std::string_view uid, double amount);
    /// Whether FindMissing() finds nothing.
    static bool CanAffordAll(const CountMap& costs);

    /// A currency of a cost map that the player cannot pay.
    struct Missing {
        std::string uid;
        /// Null when the sheet lacks the uid.
        const LegacyCurrency* currency = nullptr;
    };
    /// The first currency of the map, in its order, that falls short; an unknown currency falls short too.
    static std::optional<Missing> FindMissing(const CountMap& costs);

    static const LegacyCurrency* GetByName(std::string_view internal_name);
    /// Case matters here, unlike in Currency.
    static const LegacyCurrency* GetByFavorItemType(std::string_view type);
    static std::vector<const LegacyCurrency*> GetByFavorSubType(std::string_view sub_type);
    /// Ignores case.
    static std::vector<const LegacyCurrency*> GetByGroup(std::string_view group, bool sort_by_tier = false);
    static bool SortByTier(const LegacyCurrency* a, const LegacyCurrency* b);
    /// The premium currencies by tier; at least FAVOR.
    static std::vector<const LegacyCurrency*> GetFavorCurrencies();
    static int GetVisibleCount(std::optional<std::string_view> group = {});
    static int GetVisibleFavorCount() { return GetVisibleCount(FAVOR_GROUP); }

    /// Shows the player's market credits.
    static void LoadCurrencyBalancePopup();

    double getCount() const override;
    std::optional<std::string> getGroupName() const override { return optionalText("group"_k); }
    RequirementAnswer meetsRequirement(double value) const override;
    bool canAfford(double amount) const { return getCount() >= amount; }

    std::string getFavorSubType() const { return text("favor_subtype"_k); }
    /// Whether its items may be used all at once.
    bool allow_open_all() const { return number("allow_open_all"_k) == 1; }
    /// Whether the HUD shows the balance.
    bool isVisible() const;
    std::string getButtonBackground() const;

    /// Hears of the record that holds the balance, until the Connection goes. Only the premium currency and those of
    /// empire scope can be followed; the others give an empty Connection.
    Connection registerListener(Listener<SyncedData&> listener) const;

private:
    bool hasEmpireScope() const;
};

} // namespace veldrane
