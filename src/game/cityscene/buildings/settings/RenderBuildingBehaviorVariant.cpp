/*
 * Picks the art state of the two deposit buildings from the city's unlock bonus and its investment
 * at the building's location. One shared function makes that choice, and a small wrapper for each
 * building supplies the bonus name and the location. The wrappers are reached either as behaviours
 * handed out by uid or through a direct update of the treasury.
 */
#include "game/cityscene/buildings/settings/RenderBuildingBehaviorVariant.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/city/City.h"
#include "game/city/production/CityInvestment.h"
#include "game/cityscene/buildings/RenderBuildingBehaviors.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/store/chests/CertificateDeposit.h"

namespace veldrane::RenderBuildingBehaviorVariant {

namespace {

constexpr std::string_view kInvest = "cd_invest";
constexpr std::string_view kInProgress = "cd_inprogress";
constexpr std::string_view kCollect = "cd_collect";
constexpr std::string_view kLocked = RenderBuildingBase::State::LOCKED;

// The tests run in order of precedence. Without a city or a positive bonus the answer is locked,
// even if an investment exists; without an active investment it is the invite to invest. A bonus
// of 1 with an active, unfinished deposit passes both tests and gives cd_inprogress.
std::string_view depositState(std::string_view unlockBonus, int depositLocation) {
    const Ref<City> city = City::current();
    if (!city || city->getHeroBonus(unlockBonus) <= 0)
        return kLocked;
    if (!CityInvestmentHelper::HasActiveInvestment(city, depositLocation))
        return kInvest;
    return CityInvestmentHelper::HasFinishedInvestment(city, depositLocation) ? kCollect : kInProgress;
}

void showTreasury(RenderBuildingBase& treasury) {
    // The full list of four names goes along with the chosen one, so that a state left from an
    // earlier update does not stay on beside it.
    treasury.showOnly(depositState("unlock_treasury", CertificateDeposit::kTreasury),
                      {kInProgress, kInvest, kCollect, kLocked});
}

void showSpeedupTreasury(RenderBuildingBase& treasury) {
    treasury.showOnly(depositState("unlock_speedup_treasury", CertificateDeposit::kSpeedupTreasury),
                      {kInProgress, kInvest, kCollect, kLocked});
}

} // namespace

bool isSalvagingTraps() {
    return GameFeatureProvince::isActive("SalvageableTrapsFeature") && SyncedCityUnit::hasInWallUnit();
}

void updateTreasuryVariant(RenderBuildingBase* building) {
    if (const Ref<RenderBuildingBase> treasury = building ? building : findRenderBuilding(BuildingSlot::TREASURY))
        showTreasury(*treasury);
}

Behavior updateDynamicBehaviorCallbacksVariant(std::string_view uid) {
    if (uid == "building_u_treasury")
        return showTreasury;
    return uid == "building_u_speedup_treasury" ? showSpeedupTreasury : nullptr;
}

} // namespace veldrane::RenderBuildingBehaviorVariant
