/*
 * Sends hero actions to the server by handing an action name and its named parameters to
 * WaitRequest(). Nothing here changes local state, so a caller that wants the screen to react at
 * once must do that itself, as Hero::UnequipItem() does.
 */
#include "game/military/heroes/HeroController.h"

#include "game/military/heroes/HeroSlot.h"

namespace veldrane {

// The three ids are plain ints, so the compiler will not notice a swapped pair: the inventory slot
// comes first, then the equipment slot, then the hero.
Promise<> HeroController::EquipItem(int inventorySlotId, int equipSlotId, int heroId, RequestOwner owner) {
    return WaitRequest("equip_item",
                       {{"invslot_id", inventorySlotId}, {"equipslot_id", equipSlotId}, {"hero_id", heroId}},
                       std::move(owner));
}

// Hero::UnequipItem() wraps this call with the local expectation and its revert; a direct call has
// neither.
Promise<> HeroController::UnequipItem(int equipSlotId, int heroId, RequestOwner owner) {
    return WaitRequest("unequip_item", {{"equipslot_id", equipSlotId}, {"hero_id", heroId}}, std::move(owner));
}

Promise<> HeroController::UnlockHero(int heroId, RequestOwner owner) {
    return WaitRequest("unlock_hero", {{"hero_id", heroId}}, std::move(owner), {._noqueue = true});
}

Promise<> HeroController::UnlockNextLevel(int heroId, RequestOwner owner) {
    return WaitRequest("unlock_next_level", {{"hero_id", heroId}}, std::move(owner));
}

Promise<> HeroController::TransferItem(int inventorySlotId, int equipSlotId, int heroId, RequestOwner owner) {
    return WaitRequest("transfer_item",
                       {{"invslot_id", inventorySlotId}, {"equipslot_id", equipSlotId}, {"hero_id", heroId}},
                       std::move(owner));
}

// User and empire ids are doubles, which hold whole numbers exactly up to 2^53, far beyond the
// range of a 32-bit int.
Promise<> HeroController::GetOthersHeroV2(double userId, double empireId, int heroId, RequestOwner owner) {
    return WaitRequest("get_others_hero_v2", {{"user_id", userId}, {"empire_id", empireId}, {"hero_id", heroId}},
                       std::move(owner));
}

Promise<> HeroController::GetOthersHeroes(double userId, double empireId, RequestOwner owner) {
    return WaitRequest("get_others_heroes", {{"user_id", userId}, {"empire_id", empireId}}, std::move(owner));
}

Promise<> HeroController::DeleteHeroChargingSlot(int heroSlotId, RequestOwner owner) {
    return WaitRequest("delete_hero_charging_slot", {{"hero_slot_id", heroSlotId}}, std::move(owner));
}

Promise<> HeroController::CreateHeroChargingSlot(const std::map<int, Ref<Hero>>& heroesBySlotId, RequestOwner owner) {
    // The map travels as one parameter, converted by HeroSlot, rather than as one parameter per
    // slot.
    return WaitRequest("create_hero_charging_slot",
                       {{"hero_slot_ids_to_hero_ids", HeroSlot::GetJsonHeroSlotIdsToHeroIds(heroesBySlotId)}},
                       std::move(owner));
}

} // namespace veldrane
