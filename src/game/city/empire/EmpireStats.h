#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A record whose fields are statistics by name. Bindings read them as `stats`.
class StatsRecord : public SyncedData {
public:
    Fields getStats() const { return Fields(values()); }
    double getStat(Key stat) const { return number(stat); }
    Value getField(Key key) const override { return key == "stats"_k ? values() : SyncedData::getField(key); }
};

/// The player's general statistics, such as "login_count" and "first_alliance_id".
class EmpireStats final : public SyncedRecord<EmpireStats, StatsRecord> {
    void init() override {
        if (!current())
            setCurrent(this);
    }
};

class EmpireCombatStats final : public SyncedRecord<EmpireCombatStats, StatsRecord> {};

} // namespace veldrane
