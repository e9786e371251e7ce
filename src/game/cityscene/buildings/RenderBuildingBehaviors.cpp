/*
 * Picks, by uid, the function that keeps a building's feature-dependent art up to date. The choice
 * is made when a place gets a new uid or asset and is stored as a plain function pointer, which
 * updateDynamicBehaviors() then runs at every refresh. The graveyard is found by its location
 * instead, so it can be updated without a building at hand.
 */
#include "game/cityscene/buildings/RenderBuildingBehaviors.h"

#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/settings/RenderBuildingBehaviorVariant.h"
#include "game/military/troops/SyncedCityUnit.h"

namespace veldrane {

namespace {

namespace Variant = RenderBuildingBehaviorVariant;
using State = RenderBuildingBase::State;

void showPrisoner(RenderBuildingBase& prison) {
    if (const Ref<CityScene> scene = prison.getCityScene())
        scene->updateCaptureState();
}

void showInjuredTroops(RenderBuildingBase& hospital) {
    hospital.setState("injuredtroops", SyncedCityUnit::hasInHospitalUnit());
}

void showWall(RenderBuildingBase& wall) {
    wall.fixDepthForScale();
    Variant::updateWallColor(wall);
    wall.setState("salvagetraps", Variant::isSalvagingTraps());
}

void showAltarBuff(RenderBuildingBase& altar) {
    altar.setState("Active", bool(CityBuff::GetBuffInType("Altar")));
}

void showBannerLock(RenderBuildingBase& stand) {
    const Ref<City> city = City::current();
    if (!city)
        return;
    // A bonus of 0 locks the stand and 1 unlocks it. Without a city the method has already
    // returned, and the lock stays as last shown.
    stand.setState(State::LOCKED, city->getHeroBonus("unlock_banner_stand") <= 0);
    Variant::updateBannerActive(stand);
}

RenderBuildingBase::Behavior behaviorOf(RenderBuildingBase& building, std::string_view uid) {
    // The variant is asked first, so its answer overrides the rules below for the same uid.
    if (const auto own = Variant::updateDynamicBehaviorCallbacksVariant(uid))
        return own;
    // Refreshing the stronghold updates another place, the graveyard, so the argument is ignored.
    // The lambda must stay without captures, or it would not convert to the function pointer that
    // Behavior is.
    if (uid == Building::kStrongholdUid)
        return [](RenderBuildingBase&) { updateGraveyard(); };
    if (uid == Building::kHospitalUid)
        return Variant::createHospitalCallback(showInjuredTroops, building);
    if (uid == "building_c_urban_prison")
        return showPrisoner;
    if (uid == "building_u_wall")
        return showWall;
    if (uid == "building_c_urban_altar")
        return showAltarBuff;
    return uid == "building_u_banner_stand" ? showBannerLock : nullptr;
}

} // namespace

Ref<RenderBuildingBase> findRenderBuilding(std::string_view location) {
    const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(location);
    // An unknown location leaves the scene null, so `slot` is dereferenced only when it holds a
    // value.
    const Ref<CityScene> scene = slot ? CityScene::GetInstance() : nullptr;
    return scene ? scene->getRenderSlotById(*slot) : nullptr;
}

void updateGraveyard() {
    const Ref<RenderBuildingBase> graveyard = findRenderBuilding(BuildingSlot::GRAVEYARD);
    // Until the city's record comes again, the graveyard keeps the state it shows.
    const Ref<City> city = City::current();
    if (!graveyard || !city)
        return;
    const bool locked = city->getCityBonus("unlock_graveyard") < 1;
    graveyard->setState(State::LOCKED, locked);
    Variant::updateGraveyardVariant(*graveyard, locked);
}

void updateTreasury(RenderBuildingBase* building) {
    Variant::updateTreasuryVariant(building);
}

void RenderBuildingBase::updateDynamicBehaviorCallbacks(std::string_view forUid) {
    _upgradeAnimation = true;
    // A null result is stored as well: it drops the previous building's behaviour, which would
    // otherwise go on setting states on the new one.
    _updateCallback = behaviorOf(*this, forUid);
}

void RenderBuildingBase::updateDynamicBehaviors() {
    if (_updateCallback)
        _updateCallback(*this);
}

} // namespace veldrane
