/*
 * Looks up a city's treasury deposits and works out their duration and interest. Deposits come in
 * two forms, a single one per treasury or one per deposit type, and the helper functions choose
 * between them through isConcurrent() on each call. Callers can therefore work with the shared
 * Investment base.
 */
#include "game/city/production/CityInvestment.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/store/chests/CertificateDeposit.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// The concurrent form needs both its location's feature and no single deposit left there. If the
// feature is switched on while a single deposit exists, that deposit is still the one found; once
// it is gone, the next call switches form. Other locations are always single.
bool isConcurrent(const Ref<City>& city, int location) {
    const bool isAllowed =
        (location == CertificateDeposit::kTreasury && GameFeatureProvince::isActive("TreasuryConcurrentFeature")) ||
        (location == CertificateDeposit::kSpeedupTreasury &&
         GameFeatureProvince::isActive("SpeedUpTreasuryConcurrentFeature"));
    return isAllowed && !CityInvestment::GetForCity(city, location);
}

} // namespace

bool Investment::isFinished() const {
    return serverTime() >= completion_ts();
}

Ref<CityInvestment> CityInvestment::GetForCity(const Ref<City>& city, std::optional<int> location) {
    const Ref<CityInvestment> found =
        city ? Get(city->id(), location.value_or(CertificateDeposit::kTreasury)) : nullptr;
    // A row marked as deleted counts as no deposit, which also lets isConcurrent() move on to the
    // other form.
    return found && !found->isDeleted() ? found : nullptr;
}

Ref<CityInvestmentConcurrentTimer> CityInvestmentConcurrentTimer::GetForCity(const Ref<City>& city,
                                                                             std::optional<int> location, int cdId) {
    return city ? Get(city->id(), location.value_or(CertificateDeposit::kTreasury), cdId) : nullptr;
}

namespace CityInvestmentHelper {

SyncedClass& GetInvestmentClass(const Ref<City>& city, int location) {
    // The answer can change when a single deposit goes away, so it should be asked for again
    // rather than kept.
    return isConcurrent(city, location) ? CityInvestmentConcurrentTimer::Class() : CityInvestment::Class();
}

std::vector<Ref<Investment>> GetActiveInvestments(const Ref<City>& city, int location) {
    std::vector<Ref<Investment>> active;
    if (isConcurrent(city, location)) {
        for (const CertificateDeposit* type : CertificateDeposit::GetAll())
            active.push_back(CityInvestmentConcurrentTimer::GetForCity(city, location, type->id()));
    } else {
        active.push_back(CityInvestment::GetForCity(city, location));
    }
    // Both lookups return null where there is no deposit, or no city, so the empty entries are
    // dropped here. Finished deposits stay in: active means present, not still running.
    std::erase_if(active, std::logical_not());
    return active;
}

Ref<Investment> GetActiveInvestmentOnDepositId(const Ref<City>& city, int location, int cdId) {
    if (isConcurrent(city, location))
        return CityInvestmentConcurrentTimer::GetForCity(city, location, cdId);
    return CityInvestment::GetForCity(city, location);
}

bool HasActiveInvestment(const Ref<City>& city, int location) {
    return !GetActiveInvestments(city, location).empty();
}

bool HasActiveInvestmentOnDepositId(const Ref<City>& city, int location, int cdId) {
    return bool(GetActiveInvestmentOnDepositId(city, location, cdId));
}

bool HasFinishedInvestment(const Ref<City>& city, int location) {
    return collections::count_if(GetActiveInvestments(city, location), &Investment::isFinished) > 0;
}

double GetVestingTime(int cdId, double vestingTimeBonus) {
    const CertificateDeposit* type = CertificateDeposit::Get(cdId);
    // The bonus is a fraction that speeds up each period: 24 periods of 3600 seconds with a bonus
    // of 0.2 take 3600 / 1.2 * 24 = 72000 seconds.
    return type ? type->seconds_per_period() / (1 + vestingTimeBonus) * type->periods() : 0;
}

double GetInterestRate(int cdId, double interestRateBonus) {
    const CertificateDeposit* type = CertificateDeposit::Get(cdId);
    // The bonus is added to the base rate, not multiplied with it: 0.10 and 0.05 give 0.15.
    return type ? type->GetBaseInterestRate() + interestRateBonus : 0;
}

} // namespace CityInvestmentHelper

} // namespace veldrane
