/*
 * Answers the account switch from the live game: whether it has started, what the city's bonuses
 * allow, and whether the stronghold could be marked. The class keeps no state; city and scene are
 * looked up anew at each call, so an answer holds for that moment.
 */
#include "game/boot/BootAccountSwitchHooks.h"

#include "game/app/Globals.h"
#include "game/app/accounts/AccountSwitchHooks.h"
#include "game/boot/AppStartupManager.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"

namespace veldrane::BootAccountSwitchHooks {

namespace {

// Without a city the bonus reads as 0, so both callers, which test for more than 0, answer false.
double cityBonus(std::string_view bonus) {
    const Ref<City> city = City::current();
    return city ? city->getBonusValue(bonus) : 0;
}

// The references taken here end with the function, so the plain pointer is for use at once and not
// for keeping.
RenderBuilding* stronghold() {
    const Ref<CityScene> scene = CityScene::GetInstance();
    if (!scene)
        return nullptr;
    const auto buildings = scene->getRenderBuildingsByUID(Building::kStrongholdUid);
    return buildings.empty() ? nullptr : buildings.front().get();
}

class Hooks final : public AccountSwitchHooks {
public:
    bool gameFullyStarted() const override { return AppStartupManager::getGameFullyStarted(); }
    bool portalUnlocked() const override { return cityBonus(City::kUnlockPortalBonus) > 0; }
    bool prestigeTrialActive() const override { return cityBonus(City::kPrestigeTrialBonus) > 0; }

    bool canPortLinkedCity() const override {
        const Ref<City> city = City::current();
        return city && city->canPortLinkedCity();
    }

    RequestOwner cityScene() const override { return CityScene::GetInstance(); }

    bool markStronghold(bool on) override {
        RenderBuilding* building = stronghold();
        if (!building)
            return false;
        if (on)
            building->addState(gBuildingStates::kCongratulationState);
        else
            building->removeState(gBuildingStates::kCongratulationState);
        // True means that a stronghold was found, not that its state changed.
        return true;
    }
};

} // namespace

void Install() {
    Runtime::install<AccountSwitchHooks, Hooks>();
}

} // namespace veldrane::BootAccountSwitchHooks
