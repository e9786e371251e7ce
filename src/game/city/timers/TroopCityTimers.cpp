/*
 * Runs the timers for healing and training orders, reading each order from the synced job that the
 * timer holds in `data`. The static CanSync checks sort jobs by location: a healing or training
 * job at the wall goes to a wall timer, one elsewhere to the hospital or barracks timer. The wall
 * timers inherit texts, store parameters and cancelling, and supply their own item type, which
 * getStoreParams fetches through a virtual call.
 */
#include "game/city/timers/TroopCityTimers.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/app/Globals.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/troops/HospitalUtils.h"
#include "game/military/troops/TroopCommons.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// The cast is unchecked, so the job must be a SyncedHealing, the SyncClass of both timers that
// call this.
bool isAtWall(const Object& healing) {
    return static_cast<const SyncedHealing&>(healing).location() == Unit::LocationId::WALL;
}

std::vector<std::string> generalSpeedupsAnd(std::string_view itemType) {
    return {std::string(FavorItem::kTypeSpeedUp), std::string(itemType)};
}

} // namespace

// The location is read from `timed` before the base is built, so `timed` must already hold a
// SyncedHealing.
HealingCityTimer::HealingCityTimer(std::string timerKey, const Ref<Object>& timed)
    : HelpableCityTimerBase(std::move(timerKey), timed, g_kHospitalHelp, timed.as<SyncedHealing>()->location()) {}

Ref<SyncedHealing> HealingCityTimer::order() const {
    return data.as<SyncedHealing>();
}

bool HealingCityTimer::CanSync(const Object& job) {
    return !isAtWall(job) && CityTimerBase::CanSync(job);
}

std::vector<DisplayText> HealingCityTimer::getTimerTexts() const {
    const Value values{{"count", NumberFormatter::abbreviateNum(order()->count())}};
    return {"timer_hospital_short", {"timer_healingtroops_desc", values}};
}

// `filter_data` is the time left at the moment of the call, not the order's full length, so
// parameters kept for later go stale.
std::optional<CityTimerBase::StoreParams> HealingCityTimer::getStoreParams() const {
    return StoreParams{.title = "favorpopup_speedup_healing",
                       .favor_type = generalSpeedupsAnd(speedupItemType()),
                       .speedup_target = order()->location(),
                       .speedup_type = "Healing",
                       .filter_data = end_time - serverTime()};
}

void HealingCityTimer::cancel() {
    HospitalUtils::ShowCancel(order());
}

std::string_view HealingCityTimer::speedupItemType() const {
    return FavorItem::kTypeEmpireHealTroopsSpeedup;
}

// The place is compared first, so the base check runs just for jobs at that location. The cast
// needs a SyncedTraining.
bool TrainingCityTimer::RunsAt(const Object& job, int location) {
    return static_cast<const SyncedTraining&>(job).location() == location && CityTimerBase::CanSync(job);
}

Ref<SyncedTraining> TrainingCityTimer::order() const {
    return data.as<SyncedTraining>();
}

std::optional<std::string> TrainingCityTimer::getMaxSpeedupTier() const {
    return order()->getMaxSpeedupTier();
}

bool TrainingCityTimer::CanSync(const Object& job) {
    using At = Unit::LocationId;
    // A job at the wall matches none of the three and is left to WallTrainingCityTimer.
    return RunsAt(job, At::BARRACK) || RunsAt(job, At::RANGED_BARRACK) || RunsAt(job, At::CAVALRY_BARRACK);
}

std::vector<DisplayText> TrainingCityTimer::getTimerTexts() const {
    const Unit* unit = Unit::Get(order()->unit_id());
    // An id that Unit does not know leaves the name empty, and the count is still shown.
    const Value values{{"quantity", NumberFormatter::abbreviateNum(order()->count())},
                       {"name", unit ? localize(unit->getName()) : ""}};
    return {"timer_traintroop_short", {"quantity_x_name", values}};
}

// Unlike healing, this passes the building's id as a second target beside the location.
std::optional<CityTimerBase::StoreParams> TrainingCityTimer::getStoreParams() const {
    return StoreParams{.title = "favorpopup_speedup_training",
                       .favor_type = generalSpeedupsAnd(speedupItemType()),
                       .speedup_target = order()->location(),
                       .speedup_target_2 = order()->building_id(),
                       .speedup_type = "Training",
                       .filter_data = end_time - serverTime()};
}

void TrainingCityTimer::cancel() {
    TroopCommons::ShowCancel(order());
}

std::string_view TrainingCityTimer::speedupItemType() const {
    return FavorItem::kTypeEmpireTroopsSpeedup;
}

bool WallHealingCityTimer::CanSync(const Object& job) {
    return isAtWall(job) && CityTimerBase::CanSync(job);
}

// Called from the inherited getStoreParams, so the store offers trap items without a second copy
// of that method.
std::string_view WallHealingCityTimer::speedupItemType() const {
    return FavorItem::kTypeEmpireHealTrapsSpeedup;
}

bool WallTrainingCityTimer::CanSync(const Object& job) {
    return RunsAt(job, Unit::LocationId::WALL);
}

std::string_view WallTrainingCityTimer::speedupItemType() const {
    return FavorItem::kTypeEmpireTrapsSpeedup;
}

} // namespace veldrane
