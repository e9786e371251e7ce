#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

namespace veldrane {

class FavorItem;

/// A type of deposit that a treasury takes.
class CertificateDeposit final : public StaticRecord<CertificateDeposit> {
public:
    static constexpr int kTreasury = 1;
    static constexpr int kSpeedupTreasury = 2;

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
};

} // namespace veldrane
