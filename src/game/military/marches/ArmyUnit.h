#pragma once

#include "framework/data/SyncedData.h"
#include "game/military/troops/Unit.h"

#include <string>
#include <vector>

namespace veldrane {

/// An army's troops of one kind, keyed by city id, army id and unit id.
class ArmyUnit final : public SyncedRecord<ArmyUnit> {
public:
    /// The records of the army of that key ("city_id.army_id"), in the order they came; null for an army never seen.
    static const std::vector<Ref<ArmyUnit>>* GetByArmy(const std::string& armyKey);
    /// Those of armies whose troops count as the player's that pass the filters of Unit::PassesFilters.
    static std::vector<Ref<ArmyUnit>> GetAllOwned(const Value& filters = {});
    static double CountAllOwned(const Value& filters = {});

    int city_id() const { return keyInteger(0); }
    int army_id() const { return keyInteger(1); }
    int unit_id() const { return keyInteger(2); }
    std::string army_key() const { return MakeKey(city_id(), army_id()); }
    /// Null when the sheet lacks it.
    const Unit* unit() const { return Unit::Get(unit_id()); }
    double unit_count() const { return number("unit_count"_k); }
    /// 0 while its army's troops are not the player's.
    double getPower() const { return isOwned() && unit() ? unit_count() * unit()->power() : 0; }
    double getGatherRate() const { return isOwned() && unit() ? unit_count() * unit()->gather_rate() : 0; }
    std::string getLocation() const { return unit() ? unit()->location() : std::string(); }
    bool isInDeploymentGroup(std::string_view group) const { return unit() && unit()->isInDeploymentGroup(group); }

protected:
    void init() override;
    void _delete() override;

private:
    bool isOwned() const;
};

} // namespace veldrane
