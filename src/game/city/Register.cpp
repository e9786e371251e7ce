/*
 * Makes the city feature known to the rest of the program. `Register` is the single entry point:
 * it adds the push destinations, then registers the requirement checks, the record classes in four
 * groups, the popups and pages, the timers and the goto destinations. A new class of this feature
 * belongs in the group helper that fits it.
 */
#include "game/city/Register.h"

#include "framework/scene/SceneManager.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/city/City.h"
#include "game/city/CityRequirementChecks.h"
#include "game/city/CityResource.h"
#include "game/city/Empire.h"
#include "game/city/buffs/CityActivePotion.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/CityDisenchantCooldown.h"
#include "game/city/buffs/CityTruce.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/city/buffs/PVECityBuff.h"
#include "game/city/buffs/TimedResetLimit.h"
#include "game/city/defense/CityInvasionDef.h"
#include "game/city/defense/CityWallNotOnFireRequirement.h"
#include "game/city/defense/UserCityWall.h"
#include "game/city/defense/UserCityWallSlot.h"
#include "game/city/empire/ActionCount.h"
#include "game/city/empire/BadgeCounts.h"
#include "game/city/empire/EmpireStats.h"
#include "game/city/empire/EmpireTarget.h"
#include "game/city/empire/PermaVipRequirement.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/empire/UlvCharacter.h"
#include "game/city/empire/UserAbility.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterScreens.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/city/production/CityInvestment.h"
#include "game/city/screens/BuffMainPage.h"
#include "game/city/screens/BuffPopup.h"
#include "game/city/screens/CityDestinations.h"
#include "game/city/screens/DefensePopups.h"
#include "game/city/timers/Timer.h"
#include "game/store/chests/CertificateDeposit.h"

namespace veldrane::CityFeature {

namespace {

// The two spellings follow the base class: `CityResource`, a `SyncedRecord`, is registered with
// `_subclass`, and `CitySectionDef`, a `StaticRecord`, with `Subclass`. A new type must use the
// call that its base offers.
void registerCity() {
    City::_subclass();
    CityResource::_subclass();
    CityBuildingQueue::_subclass();
    CityBuildingProduction::_subclass();
    CityInvestment::_subclass();
    CityInvestmentConcurrentTimer::_subclass();
    UserCityWall::_subclass();
    UserCityWallSlot::_subclass();
    CitySectionDef::Subclass();
    TimedResetLimit::Subclass();
    TimedResetLimitTarget::Subclass();
    CityInvasionDef::Subclass();
    CityWallNotOnFireRequirement::Subclass();
    CertificateDeposit::Subclass();
}

void registerEmpire() {
    Empire::_subclass();
    EmpireStats::_subclass();
    EmpireCombatStats::_subclass();
    EmpireTarget::_subclass();
    EmpireActionCount::_subclass();
    UserAbility::_subclass();
    // Passes a name of its own that differs from the class name, so renaming the class must leave
    // this string alone.
    SyncedUserVip::_subclass("UserVip");
    PermaVipRequirement::Subclass();
    // The one registration here that also states a sync mode.
    BadgeCounts::_subclass("BadgeCounts", "BadgeCounts", SyncMode::SyncRequired);
    ActionCount::Subclass();
    VipLevel::Subclass();
    // Installed in `Runtime` rather than registered as a record class like its neighbours.
    Runtime::install<UlvCharacter>();
}

void registerBuffs() {
    CityBuff::_subclass();
    EmpireBuff::_subclass();
    PVECityBuff::_subclass();
    CityActivePotion::_subclass();
    CityDisenchantCooldown::_subclass();
    CityTruce::_subclass();
    Buff::Subclass();
    CityTruceCost::Subclass();
}

void registerMonsters() {
    MonsterRank::Subclass();
    MonsterToggle::Subclass();
    MonsterToggleTarget::Subclass();
    CityMonsterToggle::_subclass();
    EmpireMonsterDefense::_subclass();
    // Popup variants and rewards have their own `Register` call instead of a subclass call.
    MonsterToggleBenefitsPopupVariant::Register();
    MonsterRankRewards::Register();
}

// This handler and the two below ignore both arguments, so a push can choose the destination but
// pass no details to it, such as which city to show.
bool handleCity(std::string_view, const Value&) {
    SceneManager::GetInstance().setActiveScene(City::GetSceneName());
    return true;
}

bool handleVip(std::string_view, const Value&) {
    SyncedUserVip::LoadVipPage();
    return true;
}

// The popup is pushed with an empty map, as there are no parameters to give it.
bool handleBuff(std::string_view, const Value&) {
    PushDestinations::PushOnNavigationScene(BuffPopup::kDocument, Value::map());
    return true;
}

} // namespace

// The destination names are matched as strings, so changing one here cuts off pushes that still
// use the old name.
void Register() {
    PushDestinations::Add("city", handleCity);
    PushDestinations::Add("vip", handleVip);
    PushDestinations::Add("buff", handleBuff);
    CityRequirementChecks::Register();
    registerCity();
    registerEmpire();
    registerBuffs();
    registerMonsters();
    DefensePopups::Register();
    BuffMainPage::Register();
    BuffPopup::Register();
    Timer::Register();
    GotoManager::Register<CityViewGotoDestination>();
    GotoManager::Register<CityWallFireGotoDestination>();
}

} // namespace veldrane::CityFeature
