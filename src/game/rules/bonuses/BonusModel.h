#pragma once

#include "framework/data/SyncedData.h"

#include <set>

namespace veldrane {

class NamedBonus;

/// The bonus values that the server has worked out for one empire, city, hero, province, alliance or tile.
/// Each payload is the whole table.
class BonusModel : public SyncedData {
public:
    /// A further set of values, which the BonusManager holds.
    struct ScopeInfo {
        std::string scope_class;
        std::string scope_key;
        bool scope_active = false;
    };

    /// Bonuses that displays show together, under one key, and not by themselves.
    struct IncludedValue {
        std::string_view displayKey;
        std::string_view bonusUid;
    };

    static constexpr std::string_view subclass_names[] = {"EmpireBonus",
                                                          "CityBonus",
                                                          "HeroBonus",
                                                          "ProvinceBonus",
                                                          "HomeProvinceBonus",
                                                          "EmpireProvinceBonus",
                                                          "EmpireHomeProvinceBonus",
                                                          "AllianceBonus",
                                                          "TileBonus"};
    /// Bonuses that displays leave out.
    static constexpr std::span<const std::string_view> exclude_bonus = {};
    static constexpr IncludedValue include_values[] = {{"relic_duration", "relic_duration_craft_bonus"}};

    /// 0 when there is no such record.
    static double ValueIn(const Ref<BonusModel>& model, std::string_view uid) {
        return model ? model->getBonus(uid) : 0;
    }
    /// The factor for a cost or time: max(cap, 1 - additive) / (1 + multiplicative).
    static double CombineAdditiveMultiplicative(double additive, double multiplicative, double additiveCap = 0);
    /// Every uid of either, with the larger value.
    static CountMap CombineBonuses(CountMap first, const CountMap& second);
    /// The definitions of these uids in display order.
    static std::vector<const NamedBonus*> sortRawBenefits(const std::set<std::string>& benefits);

    /// The record's own value and those of its active scopes.
    double getBonus(std::string_view uid) const;
    /// Here the inactive scopes count too.
    CountMap getBonuses() const;
    /// These two look at the record's own values only.
    bool hasBonuses() const;
    bool hasDisplayingBonuses() const;

    const CountMap& bonuses() const { return _bonuses; }
    const std::vector<ScopeInfo>& newBonusScopeInfos() const { return _scopes; }

protected:
    bool _update(const Delta& what) override;

private:
    CountMap _bonuses;
    std::vector<ScopeInfo> _scopes;
};

/// One record: `Get()`.
class EmpireBonus final : public SyncedRecord<EmpireBonus, BonusModel> {};
/// By city id.
class CityBonus final : public SyncedRecord<CityBonus, BonusModel> {};
/// By hero id.
class HeroBonus final : public SyncedRecord<HeroBonus, BonusModel> {};
/// These two by province id.
class ProvinceBonus final : public SyncedRecord<ProvinceBonus, BonusModel> {};
class HomeProvinceBonus final : public SyncedRecord<HomeProvinceBonus, BonusModel> {};
/// These two have one record each.
class EmpireProvinceBonus final : public SyncedRecord<EmpireProvinceBonus, BonusModel> {};
class EmpireHomeProvinceBonus final : public SyncedRecord<EmpireHomeProvinceBonus, BonusModel> {};
/// By alliance id.
class AllianceBonus final : public SyncedRecord<AllianceBonus, BonusModel> {};
/// By province, chunk and tile id.
class TileBonus final : public SyncedRecord<TileBonus, BonusModel> {};

} // namespace veldrane
