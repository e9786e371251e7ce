/*
 * Keeps an index from army key to unit records, so one army's troops are found without scanning
 * them all. Each record enters it in init and leaves it in _delete, while ownership is asked of
 * the army on every call.
 */
#include "game/military/marches/ArmyUnit.h"

#include "base/Runtime.h"
#include "framework/core/containers/Collections.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"

#include <map>

namespace veldrane {

namespace {

/// Each army's unit records, by army key.
struct ArmyUnitIndex {
    std::map<std::string, std::vector<Ref<ArmyUnit>>, std::less<>> byArmy;
};

ArmyUnitIndex& index() {
    return Runtime::get<ArmyUnitIndex>();
}

} // namespace

void ArmyUnit::init() {
    if (const Ref<Empire> empire = Empire::current()) {
        write("user_id"_k, static_cast<double>(empire->user_id()));
        write("empire_id"_k, empire->empire_id());
    }
    write("army_key"_k, army_key());
    index().byArmy[army_key()].push_back(Ref<ArmyUnit>(this));
}

void ArmyUnit::_delete() {
    // The entry stays when its last unit goes, so GetByArmy then gives an empty list, not null.
    if (const auto found = index().byArmy.find(army_key()); found != index().byArmy.end())
        std::erase_if(found->second, [this](const Ref<ArmyUnit>& each) { return each->key() == key(); });
    SyncedData::_delete();
}

const std::vector<Ref<ArmyUnit>>* ArmyUnit::GetByArmy(const std::string& armyKey) {
    const auto found = index().byArmy.find(armyKey);
    // This points into the live index: init and _delete change the list, so do not create or
    // delete units while looping over it.
    return found == index().byArmy.end() ? nullptr : &found->second;
}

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
    // Units whose army record is absent count as not owned.
    return army && army->areUnitsOwned();
}

} // namespace veldrane
