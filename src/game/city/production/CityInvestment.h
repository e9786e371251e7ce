#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class City;

/// A deposit in a treasury. It stays until it has been collected. Locations are those of CertificateDeposit.
class Investment : public SyncedData {
public:
    int city_id() const { return keyInteger(0); }
    int location() const { return keyInteger(1); }
    double completion_ts() const { return number("completion_ts"_k); }
    CountMap deposit_items() const { return counts("deposit_items"_k); }
    CountMap vested_items() const { return counts("vested_items"_k); }
    /// The deposit that it was made in, where the server names it.
    std::optional<double> depositId() const { return optionalNumber("cd_id"_k); }
    bool isFinished() const;
};

/// The one deposit of a treasury, keyed by city id and location.
class CityInvestment final : public SyncedRecord<CityInvestment, Investment> {
public:
    /// By default in the ordinary treasury.
    static Ref<CityInvestment> GetForCity(const Ref<City>& city, std::optional<int> location = {});
};

/// One of a treasury's deposits of different types, keyed by city id, location and deposit type.
class CityInvestmentConcurrentTimer final : public SyncedRecord<CityInvestmentConcurrentTimer, Investment> {
public:
    static Ref<CityInvestmentConcurrentTimer> GetForCity(const Ref<City>& city, std::optional<int> location, int cdId);

    int cd_id() const { return keyInteger(2); }
};

/// Answers for whichever of the two forms is in force. A single deposit keeps its form until it has been collected.
namespace CityInvestmentHelper {

SyncedClass& GetInvestmentClass(const Ref<City>& city, int location);
std::vector<Ref<Investment>> GetActiveInvestments(const Ref<City>& city, int location);
/// A single deposit is the answer whatever its type.
Ref<Investment> GetActiveInvestmentOnDepositId(const Ref<City>& city, int location, int cdId);
bool HasActiveInvestment(const Ref<City>& city, int location);
bool HasActiveInvestmentOnDepositId(const Ref<City>& city, int location, int cdId);
bool HasFinishedInvestment(const Ref<City>& city, int location);
/// Both are 0 for an unknown deposit type.
double GetVestingTime(int cdId, double vestingTimeBonus);
double GetInterestRate(int cdId, double interestRateBonus);

} // namespace CityInvestmentHelper

} // namespace veldrane
