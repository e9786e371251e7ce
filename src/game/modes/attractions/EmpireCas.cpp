/*
 * Keeps the casino's state on the client: whether it is on, free spins, high roller mode, spin
 * prices, the layout request and work that waits for a spin to end. The switch and popup marks are
 * class-wide and live in Runtime, while the spinning flag, callbacks, timers and layout waiters
 * sit on the current record. Most static methods fetch that record first and cope with its
 * absence. A spin goes from StartSpinning to StopSpinning, which starts a timer that runs the
 * callbacks queued by RunAfterSpinningStop; ResetSpinning drops them instead.
 */
#include "game/modes/attractions/EmpireCas.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/city/City.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "platform/app/ServerTime.h"

#include <set>
#include <utility>

namespace veldrane {

namespace {

/// What belongs to the class rather than to a record: the server's switch and the popup marks, which last until the
/// client restarts.
struct CasinoClassState {
    // The casino counts as off until SetEnable has been given a number other than 0.
    bool enabled = false;
    std::set<std::string, std::less<>> popupMarks;
};

CasinoClassState& classState() {
    return Runtime::get<CasinoClassState>();
}

std::string popupMark(int eventType, int eventId) {
    // The separator keeps pairs apart: type 1 with id 23 gives "1_23", and type 12 with id 3 gives
    // "12_3".
    return std::to_string(eventType) + "_" + std::to_string(eventId);
}

Ref<EmpireCas> record() {
    // The class is looked up before the current record is asked for, so callers get null while
    // EmpireCas is not among the synced classes.
    const SyncedClass* records = SyncedData::FindClass("EmpireCas");
    return records ? EmpireCas::current() : nullptr;
}

} // namespace

bool& EmpireCas::enabled() {
    return classState().enabled;
}

void EmpireCas::SetEnable(const Value& flag) {
    enabled() = flag.optionalNumber().value_or(0) != 0;
}

bool EmpireCas::IsEnabled() {
    const Ref<City> city = City::current();
    // A city in a special event has no casino, whatever the server's switch says.
    if (city && city->inSpecialEvent())
        return false;
    return GameFeatureProvince::isActive("CasFeature") && enabled();
}

bool EmpireCas::IsCasinoBuildingEnabled() {
    if (!IsEnabled() || !GameFeatureProvince::isActive("CasBuildingFeature"))
        return false;
    const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(BuildingSlot::CASINO);
    const Ref<City> city = City::current();
    return slot && city && city->getBuildingAtSlot(*slot);
}

bool EmpireCas::HasFreePlay() {
    if (!IsEnabled())
        return false;
    const Ref<EmpireCas> casino = record();
    // A player without a casino record counts as having the free play.
    return !casino || casino->CanFreeSpin();
}

bool EmpireCas::CanFreeSpin() const {
    // The comparison is strict, so the spin returns only once more than a full day has passed.
    return serverTime() - spin_last_free_ts() > NumberFormatter::SECS_PER_DAY;
}

bool EmpireCas::spin_hr_active() const {
    const Value active = field("spin_hr_active"_k);
    return active.isPresent() && active != Value(false);
}

bool EmpireCas::HasHighRoller() {
    const Ref<City> city = City::current();
    return city && city->getBonusValue("unlock_high_roller_mode") > 0;
}

bool EmpireCas::HighRollerActive() {
    const Ref<EmpireCas> casino = record();
    return HasHighRoller() && casino && casino->spin_hr_active();
}

std::optional<CountMap> EmpireCas::GetCost(int layoutId) {
    const CasSpinLayout* layout = CasSpinLayout::Get(layoutId);
    if (!layout)
        return std::nullopt;
    // High roller prices need the city's bonus, the record's flag and a layout that defines them;
    // otherwise the normal price applies. An unknown layout gives no value at all, which differs
    // from an empty cost.
    if (HighRollerActive() && layout->has("hr_spin_cost"_k))
        return layout->hr_spin_cost();
    return layout->spin_cost();
}

// The result turns negative once an event is past its end, so callers should test for 0 or less.
// An unknown event or type gives 0.
double EmpireCas::GetEventRemainingTime(int eventId, int eventType) {
    if (eventId <= 0)
        return 0;
    if (eventType == kRegularEvent) {
        const Ref<GameEvents> event = GameEvents::Get(eventId);
        return event ? event->end_time() - serverTime() : 0;
    }
    if (eventType == kExpertEvent) {
        const Ref<GameEventSolo> event = GameEventSolo::Get(std::to_string(eventId));
        return event ? event->getEndTime() - serverTime() : 0;
    }
    return 0;
}

void EmpireCas::RequestValidLayouts(std::function<void(const Value&)> callback,
                                    std::function<void(const NetError&)> failed) {
    const Ref<EmpireCas> casino = record();
    if (!casino)
        return;
    // Callers that arrive while a request is under way only join the list, and the one answer
    // serves them all.
    casino->layout_waiters.push_back({std::move(callback), std::move(failed)});
    if (casino->requesting_layout)
        return;
    casino->requesting_layout = true;
    NetController::GetInstance().netRequest(
        {.controller = "cas",
         .action = "get_layout_list",
         .callback =
             [casino](const Value& data) {
                 // The flag is lowered and the list emptied before any callback runs. A callback
                 // that asks again therefore starts a new request and is not added to the list
                 // being walked.
                 casino->requesting_layout = false;
                 for (const LayoutWaiter& waiter : std::exchange(casino->layout_waiters, {}))
                     if (waiter.callback)
                         waiter.callback(data);
             },
         ._onError =
             [casino](const NetError& error) {
                 casino->requesting_layout = false;
                 for (const LayoutWaiter& waiter : std::exchange(casino->layout_waiters, {}))
                     if (waiter.failed)
                         waiter.failed(error);
             },
         ._noqueue = true});
}

bool EmpireCas::WasPopupDisplayedFor(int eventType, int eventId) {
    // A type or id of 0 names no event and is reported as already displayed, so no popup is due
    // for it.
    return eventType == 0 || eventId == 0 || classState().popupMarks.contains(popupMark(eventType, eventId));
}

void EmpireCas::SetPopupDisplayedFor(int eventType, int eventId) {
    classState().popupMarks.insert(popupMark(eventType, eventId));
}

bool EmpireCas::IsSpinning() {
    const Ref<EmpireCas> casino = record();
    return IsEnabled() && casino && casino->is_spinning;
}

void EmpireCas::StartSpinning() {
    const Ref<EmpireCas> casino = record();
    if (IsEnabled() && casino)
        casino->is_spinning = true;
}

// A stop and a reset need only the record: work queued before the casino was switched off must not be stranded.
void EmpireCas::StopSpinning() {
    const Ref<EmpireCas> casino = record();
    if (!casino || !casino->is_spinning)
        return;
    casino->is_spinning = false;
    if (casino->postspin_callbacks.empty())
        return;
    // The record owns the timer, so the timer holds it only weakly. A strong reference would form
    // a cycle and keep a deleted record alive until the timer is gone.
    casino->postspin_timer_queue.push_back(make<ZRTimer>(POSTSPIN_DELAY, [weak = Weak<EmpireCas>(casino.get())] {
        if (const Ref<EmpireCas> alive = weak.lock())
            alive->runPostSpinCallbacks();
    }));
}

void EmpireCas::ResetSpinning() {
    const Ref<EmpireCas> casino = record();
    if (!casino)
        return;
    casino->is_spinning = false;
    casino->postspin_callbacks.clear();
    // Timers are cancelled before they are dropped, so a stop from before the reset cannot run
    // callbacks queued after it.
    for (const Ref<ZRTimer>& timer : casino->postspin_timer_queue)
        timer->cancel();
    casino->postspin_timer_queue.clear();
}

void EmpireCas::RunAfterSpinningStop(std::function<void()> callback) {
    const Ref<EmpireCas> casino = record();
    if (!callback || !IsEnabled() || !casino)
        return;
    // The callback is queued whether or not a spin is under way, and it waits for the next stop
    // that ends one.
    casino->postspin_callbacks.push_back(std::move(callback));
}

void EmpireCas::runPostSpinCallbacks() {
    // Taking the whole list first sends anything a callback queues to the next batch. If two stops
    // fall within one delay, the first timer runs all callbacks queued so far and the second may
    // find none left.
    const std::vector<std::function<void()>> due = std::exchange(postspin_callbacks, {});
    if (!postspin_timer_queue.empty()) {
        // Every timer has the same delay and is appended at the back, so the one that has just
        // fired is at the front.
        postspin_timer_queue.front()->cancel();
        postspin_timer_queue.pop_front();
    }
    for (const std::function<void()>& callback : due)
        callback();
}

void EmpireCas::init() {
    // The first record becomes the current one, and later records do not replace it.
    if (!current())
        setCurrent(this);
}

bool EmpireCas::_update(const Delta& what) {
    if (!SyncedRecord::_update(what))
        return false;
    // An update without this field leaves the class-wide switch as it was, and an update the base
    // class refuses never gets here.
    if (what.has("enabled"_k))
        SetEnable(what.field("enabled"_k));
    return true;
}

void EmpireCas::_delete() {
    // Only the current record clears the pointer, so deleting another one leaves the casino's
    // state in place.
    if (current() == this)
        setCurrent(nullptr);
    SyncedRecord::_delete();
}

} // namespace veldrane
