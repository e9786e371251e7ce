#pragma once

#include "base/Ref.h"
#include "framework/data/StaticData.h"

namespace veldrane {

class City;
class FavorItem;

/// A deposit that a treasury takes: premium currency that grows by its interest, speed-up time that comes back as
/// speed-up items, or the size into which owned speed-ups can be split. The names mirror the server's.
class CertificateDeposit final : public StaticRecord<CertificateDeposit> {
public:
    static constexpr int kTreasury = 1;
    static constexpr int kSpeedupTreasury = 2;
    static constexpr std::string_view kFavorType = "favor";
    static constexpr std::string_view kSpeedupType = "speedup";
    static constexpr std::string_view kSpeedupSplitType = "speedup_split";
    /// Lowers the minimum of a speed-up deposit.
    static constexpr std::string_view DEPOSIT_REDUCTION_TARGET = "speedup_treasury_deposit_time";

    /// By location: 1 the treasury, 2 the speed-up treasury.
    static std::string_view investmentLocationToType(int location);
    static std::string_view investmentLocationToUID(int location);
    /// The bonus that shortens the vesting of a type; empty for a split option.
    static std::string_view vestingTimeBonuses(std::string_view type);

    std::string type() const { return text("type"_k); }
    int building_level() const { return integer("building_level"_k); }
    double seconds_per_period() const { return number("seconds_per_period"_k); }
    double periods() const { return number("periods"_k); }
    double minimum_deposit() const { return number("minimum_deposit"_k); }
    CountMap return_items() const { return counts("return_items"_k); }
    std::string icon() const { return text("icon"_k); }
    /// Text keys.
    std::string extra_name() const { return text("extra_name"_k); }
    std::string description() const { return text("description"_k); }
    std::string short_extra_name() const { return text("short_extra_name"_k); }

    static std::vector<const CertificateDeposit*> GetByType(std::string_view type);
    static std::vector<const CertificateDeposit*> getSorted(std::string_view type);
    static std::vector<const CertificateDeposit*> GetByBuildingLevel(std::string_view type, int level);
    /// The type of a location, given as a number or its text; empty for any other.
    static std::string_view getType(const Value& location);
    static bool HasLocked1DayInvestment();
    /// -1 without any split option.
    static int GetMinimumBuildingLevelForSpeedupSplit();
    static const FavorItem* GetFirstReturnFavorItem(const CertificateDeposit& deposit);
    /// The sizes into which speed-ups can be split.
    static std::vector<const FavorItem*> GetSplittableSpeedupOptions();
    /// The owned speed-ups that this split option can split, by value.
    static std::vector<const FavorItem*> GetSplittableSpeedups(int depositId);
    /// The split option that gives this item, or null.
    static const CertificateDeposit* GetBySplitSpeedupItemId(int itemId);
    static std::vector<const CertificateDeposit*> GetSpeedupSplitDataByBuildingLevel(int level);

    std::string_view getVestingTimeBonusName() const { return vestingTimeBonuses(type()); }
    /// Before bonuses.
    double GetVestingTime() const { return seconds_per_period() * periods(); }
    double GetVestingTimeForCity(const Ref<City>& city) const;
    double getMinDeposit(const Ref<City>& city) const;
    double getMaxDeposit(const Ref<City>& city) const;
    double GetBaseInterestRate(const Ref<City>& = nullptr) const { return number("interest_rate"_k); }
    double GetBonusInterestRate(const Ref<City>& city) const;
    double GetInterestRate(const Ref<City>& city) const { return GetBaseInterestRate() + GetBonusInterestRate(city); }
    /// What a deposit of that much pays back.
    double CalculateVestedTotal(const Ref<City>& city, double initialDeposit) const;
    bool IsAvailable() const;
    bool isUnlocked() const;

    /// The three take the entry of a treasury's level.
    double GetMaxDepositForBuilding(const Fields& level) const {
        return benefitOf(level, "max_dep_", "maximum_deposit");
    }
    double GetBonusInterestRateForBuilding(const Fields& level) const {
        return benefitOf(level, "int_rate_", "interest_rate");
    }
    bool IsAvailableForBuilding(std::string_view buildingUid, int level) const {
        return flag("available"_k) && row("requirements"_k).number(buildingUid) <= level;
    }

private:
    double benefitOf(const Fields& level, const char* ownPrefix, Key general) const {
        const Fields benefits = level.row("benefit"_k);
        const double own = benefits.number(ownPrefix + uid());
        return own > 0 ? own : benefits.number(general);
    }
    /// The shape of the maximum and of the bonus interest: a base from the deposit's own bonus or the general one,
    /// raised by the buffs, plus a flat bonus.
    double buffed(const Ref<City>& city, const std::string& ownBase, std::string_view generalBase,
                  const std::string& ownBuff, std::string_view generalBuff, std::string_view flat) const;
};

} // namespace veldrane
