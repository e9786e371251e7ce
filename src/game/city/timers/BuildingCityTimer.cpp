/*
 * Shows a building job in the timer bar and switches its button between a free finish, alliance
 * help and speed-up items, in that order. The free flag drives the switch: it is read again by a
 * timer and at each update, and both the button's look and its click follow it. When it is false,
 * the helpable base class decides.
 */
#include "game/city/timers/BuildingCityTimer.h"

#include "game/app/Globals.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"

namespace veldrane {

// The building's slot serves as the help item id, so a help request is tied to the plot. The timer
// refreshes the free flag between updates, as the job can become free merely because time passes.
BuildingCityTimer::BuildingCityTimer(std::string timerKey, const Ref<Object>& timed)
    : HelpableCityTimerBase(std::move(timerKey), timed, g_kBuildingHelp, timed.as<SyncedBuilding>()->slot()),
      free_update_timer(make<ZRTimer>(1.0, true, [this] { free = building()->hasFreeUpgrade(); })) {}

Ref<SyncedBuilding> BuildingCityTimer::building() const {
    return data.as<SyncedBuilding>();
}

std::optional<std::string> BuildingCityTimer::getMaxSpeedupTier() const {
    return building()->getMaxSpeedupTier();
}

std::vector<DisplayText> BuildingCityTimer::getTimerTexts() const {
    const Ref<SyncedBuilding> job = building();
    std::vector<DisplayText> texts{job->isDestroy() ? "timer_deconstructing_short" : "timer_building_short"};
    if (const Building* kind = job->getBuilding()) {
        // An upgrade shows the level it leads to: a level 4 building being upgraded reads 5. Other
        // jobs show the building's own level.
        const int level = job->level() + (job->isUpgrade() ? 1 : 0);
        texts.emplace_back("timer_leveleddescription", Value{{"name", kind->localizedName()}, {"level", level}});
    }
    return texts;
}

CityTimerBase::ButtonInfo BuildingCityTimer::getButtonInfo() const {
    if (free)
        return {.text = "timer_free_speedup_button", .style = "purple_btn"};
    return HelpableCityTimerBase::getButtonInfo();
}

CityTimerBase::ClickResult BuildingCityTimer::clickHandler(const Ref<rml::Element>& v_button) {
    if (!free)
        return HelpableCityTimerBase::clickHandler(v_button);

    // The promise settles with the server's answer. The callbacks hold copies of it, so it
    // outlives this call.
    const Promise<> done;
    const auto onSuccess = [done](const Value&) {
        BuildingUtils::PushFreeSpeedupToast();
        done.fulfill();
    };
    building()->useFreeSpeedup(onSuccess, [done](const NetError&) { done.reject(); }, true);
    return done;
}

void BuildingCityTimer::update(const Ref<Object>& timed) {
    HelpableCityTimerBase::update(timed);
    // Read at once, so that the button does not show the old job's state until the next tick.
    free = building()->hasFreeUpgrade();
}

void BuildingCityTimer::destroy() {
    // The tick uses this object, so it is stopped before the rest is torn down.
    free_update_timer.cancel();
    HelpableCityTimerBase::destroy();
}

std::optional<CityTimerBase::StoreParams> BuildingCityTimer::getStoreParams() const {
    // The filter gets the job's whole length, not what is left: from 1000 to 4600 gives 3600
    // seconds.
    return StoreParams{.title = "favorpopup_speedup_building",
                       .favor_type = SyncedBuilding::getSpeedupTypes(),
                       .speedup_target = building()->speedupTarget(),
                       .speedup_type = "Building",
                       .filter_data = end_time - start_time,
                       .can_help = g_kBuildingHelp};
}

void BuildingCityTimer::cancel() {
    BuildingUtils::ShowCancel(building());
}

} // namespace veldrane
