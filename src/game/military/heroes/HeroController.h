/*
 * Declares the hero requests as static calls, so no controller object is needed. Each returns a
 * promise without a value, so a caller learns of success or failure, not of data.
 */
#pragma once

#include "framework/core/Promise.h"
#include "framework/net/PromiseController.h"

#include <map>

namespace veldrane {

// A forward declaration is enough, because Hero appears here just as the argument of Ref in a
// signature.
class Hero;

/// The hero server controller's requests that answer with a promise. Ids go as numbers.
struct HeroController : PromiseController<HeroController> {
    // The calls name just their action, such as "equip_item"; the controller's part of the name is
    // kept here.
    static constexpr std::string_view CONTROLLER = "hero";

    static Promise<> EquipItem(int inventorySlotId, int equipSlotId, int heroId, RequestOwner owner = {});
    static Promise<> UnequipItem(int equipSlotId, int heroId, RequestOwner owner = {});
    /// Outside the request queue.
    static Promise<> UnlockHero(int heroId, RequestOwner owner = {});
    static Promise<> UnlockNextLevel(int heroId, RequestOwner owner = {});
    static Promise<> TransferItem(int inventorySlotId, int equipSlotId, int heroId, RequestOwner owner = {});
    static Promise<> GetOthersHeroV2(double userId, double empireId, int heroId, RequestOwner owner = {});
    static Promise<> GetOthersHeroes(double userId, double empireId, RequestOwner owner = {});
    static Promise<> DeleteHeroChargingSlot(int heroSlotId, RequestOwner owner = {});
    static Promise<> CreateHeroChargingSlot(const std::map<int, Ref<Hero>>& heroesBySlotId, RequestOwner owner = {});
};

} // namespace veldrane
