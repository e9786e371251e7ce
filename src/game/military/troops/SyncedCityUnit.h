#pragma once

#include "framework/data/SyncedData.h"
#include "game/military/troops/Unit.h"

namespace veldrane {

/// A city's troops of one kind, keyed by city id and unit id.
class SyncedCityUnit final : public SyncedRecord<SyncedCityUnit> {
public:
    /// Whether any troops from the barracks are injured or being healed.
    static bool hasInHospitalUnit() { return HasCasualtiesAt(Unit::Location::BARRACK); }
    /// The same for the traps on the wall.
    static bool hasInWallUnit() { return HasCasualtiesAt(Unit::Location::WALL); }

    int city_id() const { return keyInteger(0); }
    int unit_id() const { return _unitId; }
    /// Null when the sheet lacks it.
    const Unit* unit() const { return Unit::Get(unit_id()); }
    /// Those that are idle.
    double unit_count() const { return number("unit_count"_k); }
    double injured_count() const { return number("injured_count"_k); }
    double in_heal_count() const { return number("in_heal_count"_k); }
    double getPower() const { return unit() ? unit_count() * unit()->power() : 0; }

private:
    static bool HasCasualtiesAt(std::string_view location) {
        for (const Ref<SyncedCityUnit>& row : GetAll()) {
            if (row->unit() && row->unit()->location() == location && row->injured_count() + row->in_heal_count() > 0)
                return true;
        }
        return false;
    }

    void init() override;
    void _delete() override;

    const int _unitId = keyInteger(1);
};

} // namespace veldrane
