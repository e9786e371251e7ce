#include "game/military/marches/ArmyUnit.h"

#include "framework/core/containers/Collections.h"
#include "game/military/marches/Army.h"

namespace veldrane {

std::vector<Ref<ArmyUnit>> ArmyUnit::GetAllOwned(const Value& filters) {
    return collections::filter_values(GetAll(), [&](const Ref<ArmyUnit>& troops) {
        return troops->isOwned() && Unit::PassesFilters(filters, troops->unit());
    });
}

double ArmyUnit::CountAllOwned(const Value& filters) {
    return collections::sum(GetAllOwned(filters), &ArmyUnit::unit_count);
}

bool ArmyUnit::isOwned() const {
    const Ref<Army> army = Army::Get(army_key());
    return army && army->areUnitsOwned();
}

} // namespace veldrane
