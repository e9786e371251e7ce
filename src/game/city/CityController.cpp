/*
 * Turns typed calls into named server actions. Each method packs its arguments into a parameter
 * map and returns the promise from WaitRequest, without touching local state.
 */
#include "game/city/CityController.h"

#include "base/Json.h"
#include "game/military/heroes/HeroSlot.h"

namespace veldrane {

Promise<> CityController::SetDisplayHero(int heroId, RequestOwner owner) {
    return WaitRequest("set_display_hero", {{"hero_id", heroId}}, std::move(owner));
}

Promise<> CityController::SetLandingPageHero(int heroId, const Object* owner) {
    // The owner is tested for null and goes no further: WaitRequest gets an empty owner, so the
    // promise isn't tied to the caller's object. Without an owner, _noqueue is set.
    return WaitRequest("set_landing_page_hero", {{"hero_id", heroId}}, {}, {._noqueue = !owner});
}

Promise<> CityController::TrainUnits(const Training& training, RequestOwner owner) {
    // The costs travel as a JSON string inside the parameters, not as a nested map. The heroes use
    // the same slot encoding as in AddHeroDefendingSlot.
    return WaitRequest("train_units",
                       {{"unit_id", training.unit_id},
                        {"train_count", training.train_count},
                        {"location", training.location},
                        {"instant_train_costs_json", json::encode(Counts::toValue(training.instant_train_costs))},
                        {"hero_slot_ids_to_hero_ids", HeroSlot::GetJsonHeroSlotIdsToHeroIds(training.slotted_heroes)},
                        {"building_slot_id", training.building_slot_id}},
                       std::move(owner));
}

Promise<> CityController::AddHeroDefendingSlot(const SlottedHeroes& heroes, RequestOwner owner) {
    return WaitRequest("update_hero_defending_slot",
                       {{"hero_slot_ids_to_hero_ids", HeroSlot::GetJsonHeroSlotIdsToHeroIds(heroes)}},
                       std::move(owner));
}

Promise<> CityController::SendLineupReinforcementBack(int armyId, RequestOwner owner) {
    return WaitRequest("send_lineup_reinforcement_back", {{"army_id", armyId}}, std::move(owner));
}

} // namespace veldrane
