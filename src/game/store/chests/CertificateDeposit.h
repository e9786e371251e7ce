#pragma once

#include "base/NotBuilt.h"
#include "base/Sort.h"
#include "framework/data/StaticData.h"

namespace veldrane {

class FavorItem;

/// A type of deposit that a treasury takes.
class CertificateDeposit final : public StaticRecord<CertificateDeposit> {
public:
    static constexpr int kTreasury = 1;
    static constexpr int kSpeedupTreasury = 2;
    static constexpr std::string_view kFavorType = "favor";

    static std::vector<const CertificateDeposit*> getSorted(std::string_view type) {
        std::vector<const CertificateDeposit*> deposits = GetAll();
        std::erase_if(deposits, [type](const CertificateDeposit* each) { return each->text("type"_k) != type; });
        stableSort(deposits, [](const auto* a, const auto* b) {
            return a->number("display_priority"_k) < b->number("display_priority"_k);
        });
        return deposits;
    }

    /// A text key.
    std::string short_extra_name() const { return text("short_extra_name"_k); }
    bool IsAvailableForBuilding(std::string_view buildingUid, int level) const {
        return flag("available"_k) && row("requirements"_k).number(buildingUid) <= level;
    }
    /// Both take the entry of a treasury's level.
    double GetMaxDepositForBuilding(const Fields& level) const {
        return benefitOf(level, "max_dep_", "maximum_deposit");
    }
    double GetBonusInterestRateForBuilding(const Fields& level) const {
        return benefitOf(level, "int_rate_", "interest_rate");
    }

    /// The way to split speed-ups that gives this item, or null.
    static const CertificateDeposit* GetBySplitSpeedupItemId(int /*itemId*/) {
        NOT_BUILT("CertificateDeposit::GetBySplitSpeedupItemId");
        return nullptr;
    }
    /// The owned speed-ups that this deposit can split, by value.
    static std::vector<const FavorItem*> GetSplittableSpeedups(int /*depositId*/) {
        NOT_BUILT("CertificateDeposit::GetSplittableSpeedups");
        return {};
    }

    double seconds_per_period() const { return number("seconds_per_period"_k); }
    double periods() const { return number("periods"_k); }
    double GetBaseInterestRate() const { return number("interest_rate"_k); }

private:
    double benefitOf(const Fields& level, const char* ownPrefix, Key general) const {
        const Fields benefits = level.row("benefit"_k);
        const double own = benefits.number(ownPrefix + uid());
        return own > 0 ? own : benefits.number(general);
    }
};

} // namespace veldrane
