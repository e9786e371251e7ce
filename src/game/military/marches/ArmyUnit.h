#pragma once

#include "framework/data/SyncedData.h"
#include "game/military/troops/Unit.h"

namespace veldrane {

/// An army's troops of one kind, keyed by city id, army id and unit id.
class ArmyUnit final : public SyncedRecord<ArmyUnit> {
public:
    /// Those that count as the player's and pass the filters of Unit::PassesFilters.
    static std::vector<Ref<ArmyUnit>> GetAllOwned(const Value& filters = {});
    static double CountAllOwned(const Value& filters = {});

    int city_id() const { return keyInteger(0); }
    int army_id() const { return keyInteger(1); }
    int unit_id() const { return keyInteger(2); }
    std::string army_key() const { return MakeKey(city_id(), army_id()); }
    /// Null when the sheet lacks it.
    const Unit* unit() const { return Unit::Get(unit_id()); }
    double unit_count() const { return number("unit_count"_k); }
    double getPower() const { return isOwned() && unit() ? unit_count() * unit()->power() : 0; }

private:
    bool isOwned() const;
};

} // namespace veldrane
