#pragma once

#include "framework/data/SyncedData.h"
#include "game/military/troops/Unit.h"

namespace veldrane {

/// What a march may take: troops, traps while they may march, and beasts when asked.
struct MarchableUnits {
    /// Count by unit id.
    std::map<int, double> units;
    /// Rows for lists, sorted: `id`, `image`, `count`, `name`, `tier`, `type`, `load`, `type_name`, `location`,
    /// `priority`.
    std::vector<Value> tiered_units;
    std::vector<Value> tiered_beasts;
};

/// A city's troops of one kind, keyed by city id and unit id. Each enters itself in its city's `units`, and leaves
/// again when the server deletes it.
class SyncedCityUnit final : public SyncedRecord<SyncedCityUnit> {
public:
    /// Shows `count` more idle troops until the server's next word on them.
    static Expectation ExpectUnits(int cityId, int unitId, double count);
    /// Shows the troops being healed at that location (hospital or wall) as idle.
    static void ExpectHealed(int cityId, int location);

    /// Whether any troops from a barracks, of any kind, are injured or being healed.
    static bool hasInHospitalUnit();
    /// The same for the traps on the wall.
    static bool hasInWallUnit();
    /// Over all the player's cities; with a location, only the units kept there.
    static double countForAllUnit(std::string_view location = {});
    static double countForAllInjuredUnit(std::string_view location = {});
    static double countForAllInHealUnit(std::string_view location = {});
    static MarchableUnits buildUnitList(bool addBeasts, bool forGathering = false);

    int city_id() const { return keyInteger(0); }
    int unit_id() const { return _unitId; }
    /// Null when the sheet lacks it.
    const Unit* unit() const { return _unit; }
    /// Those that are idle.
    double unit_count() const { return number("unit_count"_k); }
    double injured_count() const { return number("injured_count"_k); }
    double in_heal_count() const { return number("in_heal_count"_k); }
    double infirmary_count() const { return number("infirmary_count"_k); }
    double infirmary_heal_count() const { return number("infirmary_heal_count"_k); }
    double getPower() const { return unit() ? unit_count() * unit()->power() : 0; }

private:
    void init() override;
    void _delete() override;

    const int _unitId = keyInteger(1);
    const Unit* _unit = nullptr;
};

} // namespace veldrane
