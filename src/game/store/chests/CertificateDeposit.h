#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A type of deposit that a treasury takes.
class CertificateDeposit final : public StaticRecord<CertificateDeposit> {
public:
    static constexpr int kTreasury = 1;
    static constexpr int kSpeedupTreasury = 2;

    double seconds_per_period() const { return number("seconds_per_period"_k); }
    double periods() const { return number("periods"_k); }
    double GetBaseInterestRate() const { return number("interest_rate"_k); }
};

} // namespace veldrane
