#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A currency that the server refills over time.
class RechargableCurrency final : public StaticRecord<RechargableCurrency> {
public:
    double maxRegenCount() const { return number("maxRegenCount"_k); }
};

/// The player's amount of one rechargeable currency, keyed by its id.
class UserRechargableCurrency final : public SyncedRecord<UserRechargableCurrency> {
public:
    int recharge_curr_id() const { return integer("recharge_curr_id"_k, keyInteger(0)); }
    double getCount() const { return number("count"_k); }
};

} // namespace veldrane
