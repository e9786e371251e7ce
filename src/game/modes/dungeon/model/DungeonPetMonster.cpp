/*
 * Tells which pet the hero has and which captured one awaits a decision, and sends the player's
 * choice to the server. The static getters start from the current record and treat a missing
 * record and an id of 0 or less alike, as no monster. The request methods do not write the ids
 * themselves, so the getters keep their answers until the record changes.
 */
#include "game/modes/dungeon/model/DungeonPetMonster.h"

#include "framework/net/NetController.h"
#include "game/military/heroes/beasts/Pets.h"

namespace veldrane {

bool DungeonPetMonster::hasCurrentMonster() {
    const Ref<DungeonPetMonster> pets = current();
    return pets && pets->current_pet_type_id() > 0;
}

bool DungeonPetMonster::hasPendingMonster() {
    const Ref<DungeonPetMonster> pets = current();
    return pets && pets->pending_pet_type_id() > 0;
}

int DungeonPetMonster::getCurrentPetTypeId() {
    // current() may be null, and hasCurrentMonster is true only with a record, so it has to be
    // asked before the dereference.
    return hasCurrentMonster() ? current()->current_pet_type_id() : 0;
}

int DungeonPetMonster::getPendingPetTypeId() {
    return hasPendingMonster() ? current()->pending_pet_type_id() : 0;
}

const PetMonsterType* DungeonPetMonster::getCurrentPetType() {
    const int id = getCurrentPetTypeId();
    return id > 0 ? PetMonsterType::Get(id) : nullptr;
}

const PetMonsterType* DungeonPetMonster::getPendingPetType() {
    const int id = getPendingPetTypeId();
    return id > 0 ? PetMonsterType::Get(id) : nullptr;
}

// Both callbacks are optional and are moved into the request, so they outlive this call. Invoking
// an empty std::function would throw, hence the test before each call.
void DungeonPetMonster::resolvePendingPet(bool keep, std::function<void()> callback, std::function<void()> onError) {
    NetController::GetInstance().netRequest({.controller = "dungeon",
                                             .action = "resolve_pending_pet",
                                             .params = {{"keep_pending", keep}},
                                             .callback =
                                                 [callback = std::move(callback)](const Value&) {
                                                     if (callback)
                                                         callback();
                                                 },
                                             ._onError =
                                                 [onError = std::move(onError)](const NetError&) {
                                                     if (onError)
                                                         onError();
                                                 },
                                             ._noqueue = true});
}

// The request carries no error handler, so the caller hears only of success.
void DungeonPetMonster::releaseCurrentPet(std::function<void()> callback) {
    NetController::GetInstance().netRequest({.controller = "dungeon",
                                             .action = "release_current_pet",
                                             .params = Value::map(),
                                             .callback =
                                                 [callback = std::move(callback)](const Value&) {
                                                     if (callback)
                                                         callback();
                                                 },
                                             ._noqueue = true});
}

} // namespace veldrane
