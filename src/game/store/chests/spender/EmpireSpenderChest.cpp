/*
 * Answers what the spender chest screens ask: which schedules run, how far the player has come in
 * a chain of chests, and which bonus goes with it. Server deltas enter through the _update
 * methods, which file each accepted record in a shared state under its schedule id, and the static
 * getters look it up there. A schedule also passes its times on to its chain and posts a
 * notification when it starts and ends. Progress is worked out from the chain's current chest and
 * the gold spent, and the unlock checks and the final status build on that.
 */
#include "game/store/chests/EmpireSpenderChest.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "game/items/currency/Currency.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <set>

namespace veldrane {

namespace {

// Stands in wherever a chest names no currency, or one whose name can't be found.
constexpr std::string_view kFavorUid = "cur_favor";

/// What the classes keep between their records; it outlives every deletion.
struct SpenderState {
    // Holds every schedule whose update was accepted, by id, whether it has started or ended. Code
    // that needs one running right now must also check the clock.
    std::map<int, Ref<ChestSpenderSchedule>> allRunning;
    // Keyed by schedule id, not by the chain's own id, so a schedule has one chain at most.
    std::map<int, Ref<EmpireSpenderChest>> chests;
    // Keyed by schedule id. A value can be null, because an update creates the slot before it
    // decides whether to fill it.
    std::map<int, Ref<EmpireSpenderDynamic>> dynamics;
    /// The schedules whose rewards are being redeemed: a second tap before the answer sends nothing.
    std::set<int> redeeming;
};

SpenderState& state() {
    return Runtime::get<SpenderState>();
}

int scheduleNumber(const Value& scheduleId) {
    return scheduleId.integer();
}

// Null when the theme class isn't loaded, or when the record has no theme.
const StaticData* themeOf(std::optional<int> themeId) {
    const StaticClass* themes = StaticData::FindClass("SpenderTemplateTheme");
    return themes && themeId ? themes->Get(*themeId) : nullptr;
}

bool anyScheduleRunning() {
    return !ChestSpenderSchedule::GetAllRunningSchedules().empty();
}

// A finished chain stays in the map, so a lookup that succeeds is not enough to show or unlock its
// chests.
bool isLiveChain(const Ref<EmpireSpenderChest>& chain) {
    return chain && !chain->finished_schedule();
}

} // namespace

// Schedules

const std::map<int, Ref<ChestSpenderSchedule>>& ChestSpenderSchedule::all_running() {
    return state().allRunning;
}

// When several schedules run at once, the first in GetAll's order wins.
Ref<ChestSpenderSchedule> ChestSpenderSchedule::GetRunningSchedule() {
    const double now = serverTime();
    for (const Ref<ChestSpenderSchedule>& schedule : GetAll()) {
        if (schedule->isRunning(now))
            return schedule;
    }
    return nullptr;
}

std::map<int, Ref<ChestSpenderSchedule>> ChestSpenderSchedule::GetAllRunningSchedules() {
    std::map<int, Ref<ChestSpenderSchedule>> running;
    const double now = serverTime();
    for (const Ref<ChestSpenderSchedule>& schedule : GetAll()) {
        if (schedule->isRunning(now))
            running[schedule->id()] = schedule;
    }
    return running;
}

// Finds the schedule by id alone and doesn't compare its times with the clock, so one that has
// ended or is yet to start is returned too.
Ref<ChestSpenderSchedule> ChestSpenderSchedule::GetRunningScheduleById(const Value& scheduleId) {
    const auto found = state().allRunning.find(scheduleNumber(scheduleId));
    return found == state().allRunning.end() ? nullptr : found->second;
}

const StaticData* ChestSpenderSchedule::GetTheme(const Value& scheduleId) {
    const Ref<ChestSpenderSchedule> schedule = GetRunningScheduleById(scheduleId);
    return schedule ? themeOf(schedule->theme_id()) : nullptr;
}

bool ChestSpenderSchedule::_update(const Delta& what) {
    // The chain shows the schedule's times, even when this delta is refused below.
    if (const Ref<EmpireSpenderChest> chain = EmpireSpenderChest::GetSpenderChestByScheduleId(id())) {
        // Only the times present in the delta are passed on. A delta with just end_ts leaves the
        // chain's start_ts as it was.
        Value times = Value::map();
        if (what.has("start_ts"_k))
            times.set("start_ts"_k, what.number("start_ts"_k));
        if (what.has("end_ts"_k))
            times.set("end_ts"_k, what.number("end_ts"_k));
        if (!times.empty())
            chain->_applySingleUpdate(times);
    }
    if (!SyncedData::_update(what))
        return false;
    // Filed only after the base class has accepted the delta, so a refused one does not register
    // the schedule.
    state().allRunning[id()] = this;
    schedulePrediction(start_ts());
    return true;
}

void ChestSpenderSchedule::schedulePrediction(double time) {
    // A time already past is moved up to now. With start 100 and end 200, an update at 50 predicts
    // 100, while an update at 250 predicts 250 and leads straight to the end status.
    _predict(std::max(serverTime(), time));
}

void ChestSpenderSchedule::_onPrediction() {
    const double now = serverTime();
    std::string_view status;
    // The end is tested first, since a schedule past its end is also past its start and would
    // otherwise be announced as started.
    if (now >= end_ts()) {
        status = kEnd;
    } else if (now >= start_ts()) {
        status = kStart;
        // The start arms the second prediction. Without it the end would go unannounced until
        // another update came.
        schedulePrediction(end_ts());
    } else {
        log::error("Predicting while not running or ended");
    }
    sendNotification(status);
}

void ChestSpenderSchedule::sendNotification(std::string_view status) {
    ZRNotificationCenter::GetInstance().post(kStatusChangeNotification, {{"status", status}});
}

// Chains

bool EmpireSpenderChest::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // A record without a schedule id can't be looked up by the getters, so it isn't filed.
    if (has("schedule_id"_k))
        state().chests[schedule_id()] = this;
    return true;
}

// Chests are stored under their number as text, so chest 3 is the row "3". A negative number or a
// chain without chests gives empty fields, which callers can test with exists().
Fields EmpireSpenderChest::node(int n) const {
    const Fields nodes = row("chests_in_schedule"_k);
    if (n < 0 || !nodes.exists())
        return {};
    return nodes.row(std::to_string(n));
}

const std::map<int, Ref<EmpireSpenderChest>>& EmpireSpenderChest::GetAllSpenderChests() {
    return state().chests;
}

Ref<EmpireSpenderChest> EmpireSpenderChest::GetSpenderChestByScheduleId(const Value& scheduleId) {
    const auto found = state().chests.find(scheduleNumber(scheduleId));
    return found == state().chests.end() ? nullptr : found->second;
}

// The map is ordered, so this is the chain with the lowest schedule id, whether it is finished or
// not.
Ref<EmpireSpenderChest> EmpireSpenderChest::GetSpenderChest() {
    return state().chests.empty() ? nullptr : state().chests.begin()->second;
}

const StaticData* EmpireSpenderChest::GetTheme(const Value& scheduleId) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    return chain ? themeOf(chain->theme_id()) : nullptr;
}

// Gives an empty list for an unknown schedule, an unknown chest or contents that are no table, so
// callers can iterate over the result without a check.
Value EmpireSpenderChest::GetContents(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    const Value contents = chain ? chain->node(n).field("contents"_k) : Value();
    return contents.isTable() ? contents : Value::list();
}

std::string EmpireSpenderChest::GetName(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    return chain ? chain->node(n).text("name"_k) : std::string();
}

double EmpireSpenderChest::GetUnlockValue(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    return chain ? chain->node(n).number("unlock_gold"_k) : 0;
}

// An empty uid is treated like a missing one, and both give the favor currency.
std::string EmpireSpenderChest::GetCurrencyUid(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    const std::optional<std::string> uid = chain ? chain->node(n).nonEmptyText("currency_uid"_k) : std::nullopt;
    return uid.value_or(std::string(kFavorUid));
}

std::string EmpireSpenderChest::GetUnlockImage(std::string_view currencyUid) {
    if (const IDisplayable* currency = Currency::GetByUID(currencyUid))
        return currency->getImage();
    return SheetConstants::Get("CHEST", "DEFAULT_UNLOCK_IMAGE", "favor.png");
}

std::string EmpireSpenderChest::GetCurrencyName(std::string_view currencyUid) {
    // Returned as it is, with neither a currency lookup nor localization.
    if (currencyUid == "USD")
        return "USD";
    const IDisplayable* currency = Currency::GetByUID(currencyUid);
    // An unknown currency takes the favor currency's name, and the fixed key below serves when
    // that gives no name either.
    if (!currency)
        currency = Currency::GetByUID(kFavorUid);
    std::string key = currency ? currency->getName() : std::string();
    if (key.empty())
        key = "resource_name_gold";
    return localize(key);
}

// Splits spent_gold over the chests from the current one on. Let the current chest be 2, chests 2,
// 3 and 4 cost 100, 200 and 300, and 250 be spent: chest 2 gets 100, chest 3 gets 150 and chest 4
// gets 0. An empty result means that there is no such chain or chest, which is not the same as
// nothing spent.
std::optional<double> EmpireSpenderChest::GetAmountSpent(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    if (n < 0 || !chain)
        return std::nullopt;
    const Fields target = chain->node(n);
    if (!target.exists())
        return std::nullopt;
    const int current = chain->chest_id();
    const double unlock = target.number("unlock_gold"_k);
    // Chests before the current one are already passed and spent_gold doesn't cover them, so they
    // count as paid in full.
    if (n < current)
        return unlock;
    double rest = chain->spent_gold();
    for (int earlier = current; earlier < n; ++earlier) {
        rest -= chain->node(earlier).number("unlock_gold"_k);
        if (rest <= 0)
            return 0.0;
    }
    // Capped at the chest's own price, so any surplus shows up in the chests after it.
    return std::min(unlock, rest);
}

int EmpireSpenderChest::GetTotalChests(const Value& scheduleId) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    int total = 0;
    if (chain) {
        for ([[maybe_unused]] const auto& node : chain->field("chests_in_schedule"_k).fields())
            ++total;
    }
    return total;
}

// The amount is capped at the price, so the test passes exactly when the chest is fully paid.
// Chests before the current one pass as well, so this alone doesn't tell a redeemed chest from one
// waiting to be redeemed.
bool EmpireSpenderChest::IsUnlocked(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    if (!isLiveChain(chain))
        return false;
    const std::optional<double> amount = GetAmountSpent(scheduleId, n);
    return amount && *amount >= GetUnlockValue(scheduleId, n);
}

// Asks about the chain's current chest only.
bool EmpireSpenderChest::IsChestUnlocked(const Value& scheduleId) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    return isLiveChain(chain) && IsUnlocked(chain->schedule_id(), chain->chest_id());
}

// Chest numbers start at 1 here. With chest 2 paid and 150 of 200 gone into chest 3, chest 3 is
// the first locked one, and chest 4 is not because chest 3 before it is still locked.
bool EmpireSpenderChest::IsFirstLocked(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    if (!isLiveChain(chain) || n < 1 || n > GetTotalChests(scheduleId) || IsUnlocked(scheduleId, n))
        return false;
    for (int earlier = 1; earlier < n; ++earlier) {
        if (!IsUnlocked(scheduleId, earlier))
            return false;
    }
    return true;
}

// Gives 0 when no schedule at all is running, even if this chain has an end time. Otherwise the
// chain's own end comes first, and the schedule's serves only while the chain hasn't arrived.
double EmpireSpenderChest::GetEndTs(const Value& scheduleId) {
    if (!anyScheduleRunning())
        return 0;
    const Ref<EmpireSpenderChest> chain = GetSpenderChestByScheduleId(scheduleId);
    const Ref<ChestSpenderSchedule> schedule = ChestSpenderSchedule::GetRunningScheduleById(scheduleId);
    if (!chain && schedule)
        return schedule->end_ts();
    return chain ? chain->end_ts() : 0;
}

// A missing chain or schedule counts as expired, and so does the exact moment of the end. The 0
// that GetEndTs gives when nothing runs has the same effect.
bool EmpireSpenderChest::HasExpired(const Value& scheduleId) {
    if (!GetSpenderChestByScheduleId(scheduleId) || !ChestSpenderSchedule::GetRunningScheduleById(scheduleId))
        return true;
    return GetEndTs(scheduleId) <= serverTime();
}

bool EmpireSpenderChest::ShowChestPages(const Value& scheduleId) {
    if (!isLiveChain(GetSpenderChestByScheduleId(scheduleId)))
        return false;
    // An unlocked chest keeps the pages open past the end, so that its reward can still be
    // collected.
    return IsChestUnlocked(scheduleId) || !HasExpired(scheduleId);
}

// Doesn't look at the clock, so a chain whose schedule has ended is still found while its current
// chest is unlocked.
Ref<EmpireSpenderChest> EmpireSpenderChest::GetFirstUnlocked() {
    for (const auto& [scheduleId, chain] : state().chests) {
        if (!chain->finished_schedule() && IsChestUnlocked(scheduleId))
            return chain;
    }
    return nullptr;
}

// Unlike GetFirstUnlocked, this needs the schedule to be running now, but not that a chest is
// unlocked. The lowest schedule id wins.
Ref<EmpireSpenderChest> EmpireSpenderChest::GetFirstAvailable() {
    const std::map<int, Ref<ChestSpenderSchedule>> running = ChestSpenderSchedule::GetAllRunningSchedules();
    if (running.empty())
        return nullptr;
    for (const auto& [scheduleId, chain] : state().chests) {
        if (running.contains(scheduleId) && !chain->finished_schedule())
            return chain;
    }
    return nullptr;
}

// True when at least one running schedule has no chain yet. Finished chains count as present, so
// they don't cause another request.
bool EmpireSpenderChest::NeedsSynch() {
    const std::map<int, Ref<ChestSpenderSchedule>> running = ChestSpenderSchedule::GetAllRunningSchedules();
    if (running.empty())
        return false;
    for (const auto& [scheduleId, schedule] : running) {
        if (!state().chests.contains(scheduleId))
            return true;
    }
    return false;
}

// The callback runs after an error too, so a screen that waits for it isn't left hanging. It can't
// tell from the call whether new chains came.
void EmpireSpenderChest::RequestNewSynch(std::function<void()> callback) {
    const auto answered = [callback] {
        if (callback)
            callback();
    };
    NetController::GetInstance().netRequest({.controller = "spender_chest",
                                             .action = "sync_new_spender_chest",
                                             .callback = [answered](const Value&) { answered(); },
                                             ._onError = [answered](const NetError&) { answered(); },
                                             ._noqueue = true});
}

void EmpireSpenderChest::AutoNewSynch() {
    NetController::GetInstance().netRequest(
        {.controller = "spender_chest", .action = "sync_new_spender_chest_auto", ._noqueue = true, ._silent = true});
}

void EmpireSpenderChest::Redeem(const Value& scheduleId, std::function<void()> callback) {
    const int schedule = scheduleNumber(scheduleId);
    // The insert fails while a redeem for the same schedule is under way. That second call is
    // dropped together with its callback.
    if (!state().redeeming.insert(schedule).second)
        return;
    NetController::GetInstance().netRequest(
        {.controller = "spender_chest",
         .action = "redeem_rewards",
         .params = {{"schedule_id", schedule}},
         .callback =
             [callback, schedule](const Value&) {
                 // Freed before the callback runs, so the callback may redeem the next chest of
                 // the same schedule. An error frees the id as well, but doesn't run the callback.
                 state().redeeming.erase(schedule);
                 if (callback)
                     callback();
             },
         ._onError = [schedule](const NetError&) { state().redeeming.erase(schedule); },
         ._noqueue = true});
}

// Dynamic bonuses

bool EmpireSpenderDynamic::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    const double now = serverTime();
    // The slot is shared by all bonuses of the schedule. One that is neither locked into a chest
    // nor inside its time window leaves the slot as it was.
    Ref<EmpireSpenderDynamic>& shown = state().dynamics[schedule_id()];
    if (unlock_chest_id() > 0) {
        // Locked into its chest: found for that chest only, and no longer offered on its own.
        shown = this;
    } else if (start_ts() && end_ts() && *start_ts() <= now && now < *end_ts()) {
        shown = this;
    }
    return true;
}

Ref<EmpireSpenderDynamic> EmpireSpenderDynamic::current(const Value& scheduleId) {
    const auto found = state().dynamics.find(scheduleNumber(scheduleId));
    return found == state().dynamics.end() ? nullptr : found->second;
}

// Available means on offer by itself: not yet locked into a chest, with a chain to go to. The
// window is checked again here because a bonus filed while it was valid may have run out since.
// The end moment itself is outside.
bool EmpireSpenderDynamic::IsAvailable(const Value& scheduleId) {
    const Ref<EmpireSpenderDynamic> bonus = current(scheduleId);
    if (!bonus || bonus->unlock_chest_id() > 0 || !EmpireSpenderChest::GetSpenderChestByScheduleId(scheduleId))
        return false;
    const double now = serverTime();
    return bonus->number("start_ts"_k) <= now && now < bonus->number("end_ts"_k);
}

double EmpireSpenderDynamic::GetEndTs(const Value& scheduleId) {
    return IsAvailable(scheduleId) ? current(scheduleId)->number("end_ts"_k) : 0;
}

// Matches only the chest the bonus is locked into, and ignores the bonus's time window: once
// locked in, it stays with that chest.
Ref<EmpireSpenderDynamic> EmpireSpenderDynamic::GetValidChest(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderDynamic> bonus = current(scheduleId);
    if (!bonus || bonus->number("unlock_chest_id"_k) != n ||
        !EmpireSpenderChest::GetSpenderChestByScheduleId(scheduleId))
        return nullptr;
    return bonus;
}

// Gives false, not an empty list, when chest n has no bonus. The name and image getters below do
// the same.
Value EmpireSpenderDynamic::GetContents(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderDynamic> bonus = GetValidChest(scheduleId, n);
    return bonus ? bonus->field("contents"_k) : Value(false);
}

Value EmpireSpenderDynamic::GetName(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderDynamic> bonus = GetValidChest(scheduleId, n);
    return bonus ? bonus->field("name"_k) : Value(false);
}

Value EmpireSpenderDynamic::GetImage(const Value& scheduleId, int n) {
    const Ref<EmpireSpenderDynamic> bonus = GetValidChest(scheduleId, n);
    return bonus ? bonus->field("image"_k) : Value(false);
}

int EmpireSpenderChestHelper::GetSpenderChestStatus(int redeemable, int n, const Ref<ChestSpenderSchedule>& schedule,
                                                    const Value& scheduleId) {
    // Tested first because IsUnlocked is also true for chests before the current one. With
    // redeemable at 3, chests 1 and 2 are REDEEMED and chest 3 goes on to the checks below.
    if (redeemable > n)
        return REDEEMED;
    if (EmpireSpenderChest::IsUnlocked(scheduleId, n))
        return UNLOCKED;
    // Time matters only for a chest that isn't paid for: an unlocked one has already returned
    // above, even after the end. Without a schedule the chest can't be unlocked any more and
    // counts as expired.
    if (schedule && EmpireSpenderChest::GetEndTs(scheduleId) > serverTime())
        return LOCKED;
    return EXPIRED;
}

} // namespace veldrane
