/*
 * Builds the player's pet list, measures it against the alliance's storage bonus, and sends pet
 * requests to the server. The list is computed afresh from the synced records on each call, and
 * the slot check counts that list rather than the raw records. Requests change no pet record here;
 * the reply only goes to the caller's callback.
 */
#include "game/military/heroes/beasts/Pets.h"

#include "base/Sort.h"
#include "framework/net/NetController.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/rules/bonuses/BonusModel.h"

namespace veldrane {

namespace {

void sendPetRequest(std::string action, Value params, EmpirePetMonster::Callback callback) {
    NetController::GetInstance().netRequest({.controller = "pet_monster",
                                             .action = std::move(action),
                                             .params = std::move(params),
                                             .callback =
                                                 [callback = std::move(callback)](const Value& payload) {
                                                     // The callback is optional, and calling an empty
                                                     // std::function throws.
                                                     if (callback)
                                                         callback(payload);
                                                 },
                                             ._noqueue = true});
}

} // namespace

std::string PetMonsterType::getBackgroundImage() const {
    const CraftItemQuality* row = CraftItemQuality::Get(quality());
    return row ? row->background() : std::string("cm_bg_0.png");
}

void EmpirePetMonster::dismiss(Callback callback) const {
    sendPetRequest("dismiss", {{"pet_id", id()}}, std::move(callback));
}

void EmpirePetMonster::RequestMyAllianceMonsters(Callback callback) {
    sendPetRequest("get_user_pet_monsters", Value::map(), std::move(callback));
}

std::vector<EmpirePetMonster::Row> EmpirePetMonster::GetMyPetsArray() {
    const Ref<Empire> empire = Empire::current();
    std::vector<Row> rows;
    for (const Ref<EmpirePetMonster>& pet : GetAll()) {
        // A pet whose kind has no static record is left out, so it does not count towards the
        // slots either.
        if (!PetMonsterType::Get(pet->pet_type_id()))
            continue;
        rows.push_back({.user_id = empire ? empire->user_id() : 0,
                        .id = pet->id(),
                        .pet_type_id = pet->pet_type_id(),
                        .empire_name = empire ? empire->text("name"_k) : std::string(),
                        .level = pet->level()});
    }
    stableSort(rows, sortByPetRank);
    return rows;
}

// Equal ranks fall back to the type id: ranks 2, 1, 2 with types 4, 9, 3 come out as types 9, 3,
// 4. Pets of one type keep their GetAll order through the stable sort.
bool EmpirePetMonster::sortByPetRank(const Row& a, const Row& b) {
    const PetMonsterType* kindA = PetMonsterType::Get(a.pet_type_id);
    const PetMonsterType* kindB = PetMonsterType::Get(b.pet_type_id);
    const double rankA = kindA ? kindA->rank() : 0;
    const double rankB = kindB ? kindB->rank() : 0;
    if (rankA != rankB)
        return rankA < rankB;
    return a.pet_type_id < b.pet_type_id;
}

double EmpirePetMonster::GetMySlotCount() {
    const int allianceId = PlayerContext::allianceId();
    if (allianceId <= 0)
        return 0;
    const Ref<AllianceBonus> bonus = AllianceBonus::Get(allianceId);
    return bonus ? bonus->getBonus(kPetMonsterSlotBonus) : 0;
}

bool EmpirePetMonster::AreMySlotsFull() {
    // Zero slots count as full even with no pets, since 0 >= 0; with 3 slots, the third pet fills
    // them.
    return static_cast<double>(GetMyPetsArray().size()) >= GetMySlotCount();
}

} // namespace veldrane
