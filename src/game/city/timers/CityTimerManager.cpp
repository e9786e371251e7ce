/*
 * Turns the changes of each kind of timer into one ordered list for the bar. Init fills the list
 * with placeholders and then connects the feeds. After that a change arrives through SyncTimer,
 * which creates, updates or drops the timer of that kind and key, swaps it with a placeholder in
 * the list and tells the listeners last. A displaced placeholder waits in a queue for its kind and
 * comes back when a timer leaves, so the number of placeholders stays the same.
 */
#include "game/city/timers/CityTimerManager.h"

#include "base/Runtime.h"
#include "game/alliance/war/AllianceWarCityTimer.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/timers/BuildingCityTimer.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/city/timers/TroopCityTimers.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/troops/MercBarracksTrainingCityTimer.h"
#include "game/military/troops/TroopOrders.h"
#include "game/research/ResearchCityTimer.h"

#include <algorithm>
#include <deque>

namespace veldrane::CityTimerManager {

namespace {

struct State {
    bool started = false;
    // Running timers by kind name and then by key. The outer key is a view, so a kind's name must
    // outlive this state.
    std::map<std::string_view, std::map<std::string, Ref<CityTimerBase>>> Timers;
    TimerList SortedTimers;
    /// The placeholders whose places running timers have taken, by the kind that they stand for.
    std::map<std::string_view, std::deque<Ref<CityTimerBase>>> FakeTimers;
    Signal<std::string_view, const std::string&, const Ref<CityTimerBase>&> onChange;
    Connections feeds;
};

State& state() {
    return Runtime::get<State>();
}

TimerList entriesWhere(FunctionRef<bool(const Ref<CityTimerBase>&)> test) {
    TimerList entries = state().SortedTimers;
    std::erase_if(entries, [&](const Ref<CityTimerBase>& entry) { return !test(entry); });
    return entries;
}

// Takes the place of the first placeholder of the timer's kind, or the front of the list when none
// is left.
void putIntoList(const Ref<CityTimerBase>& timer) {
    TimerList& list = state().SortedTimers;
    const auto placeholder = std::find_if(list.begin(), list.end(), [&](const Ref<CityTimerBase>& entry) {
        const auto fake = entry.as<FakeCityTimer>();
        return fake && fake->getCategory() == timer->kindName();
    });
    if (placeholder == list.end())
        list.insert(list.begin(), timer);
    else
        state().FakeTimers[timer->kindName()].push_back(std::exchange(*placeholder, timer));
}

// Fills the gap with the placeholder that has waited longest, whichever timer displaced it. With
// places A and B both taken, the end of the second timer puts A in the second place and leaves B
// waiting. The list gets shorter only when none waits.
void takeOutOfList(const Ref<CityTimerBase>& timer) {
    TimerList& list = state().SortedTimers;
    const auto place = std::find(list.begin(), list.end(), timer);
    if (place == list.end())
        return;
    auto& displaced = state().FakeTimers[timer->kindName()];
    if (displaced.empty()) {
        list.erase(place);
        return;
    }
    *place = displaced.front();
    displaced.pop_front();
}

template <class T> void start() {
    T::Init();
    if constexpr (std::is_base_of_v<NotifSyncedCityTimerBase, T>) {
        for (const std::string_view name : T::NotificationNames)
            state().feeds += ZRNotificationCenter::GetInstance().addObserver(name, &T::ProcessNotification);
    } else {
        using Record = typename T::SyncClass;
        state().feeds += Record::_addListener(
            [](const typename Record::Notice& notice) { SyncTimer(KindOf<T>(), notice.key, notice.record); });
        // Takes in the records that were there before the listener was added.
        for (const Ref<Record>& record : Record::GetAll())
            SyncTimer(KindOf<T>(), record->key(), record);
    }
}

} // namespace

void Init() {
    if (std::exchange(state().started, true))
        return;
    // The placeholders must be in the list before the first sync. A timer that found none would go
    // to the front, and the placeholder would then be added beside it.
    for (const FakeCityTimer::Definition& definition : FakeCityTimer::FAKE_TIMER_DATA())
        state().SortedTimers.push_back(make<FakeCityTimer>(definition));

    start<AllianceWarCityTimer>();
    start<BuildingCityTimer>();
    start<HealingCityTimer>();
    start<MarchingCityTimer>();
    start<MercBarracksTrainingCityTimer>();
    start<ResearchCityTimer>();
    start<TrainingCityTimer>();
    start<WallHealingCityTimer>();
    start<WallTrainingCityTimer>();
}

void SyncTimer(const Kind& kind, const std::string& key, const Ref<Object>& data) {
    Ref<CityTimerBase> timer;
    if (data && kind.CanSync(*data)) {
        auto& timers = state().Timers[kind.name];
        if (const auto known = timers.find(key); known != timers.end()) {
            timer = known->second;
            // Leaving and entering again can move a timer forward. With the list [A, 2] and B
            // waiting, a sync of timer 2 gives [A, B] and then [2, B], with A waiting. A timer
            // whose kind has no placeholders moves to the front.
            takeOutOfList(timer);
        } else {
            timer = kind.create(key, data);
            timers.emplace(key, timer);
        }
        timer->update(data);
        putIntoList(timer);
    } else {
        RemoveTimer(kind.name, key);
    }
    // Listeners are told even when there was nothing to remove, and then get an empty timer. The
    // list is up to date by now, so they may read it.
    state().onChange(kind.name, key, timer);
}

void RemoveTimer(std::string_view kindName, const std::optional<std::string>& key) {
    const auto kind = state().Timers.find(kindName);
    if (kind == state().Timers.end())
        return;
    // Walks a copy, because the loop erases from the map itself. The copy also keeps the timers
    // and keys alive until the loop ends.
    for (const auto& [timerKey, timer] : std::map(kind->second)) {
        if (key && timerKey != *key)
            continue;
        timer->destroy();
        takeOutOfList(timer);
        kind->second.erase(timerKey);
    }
}

TimerList GetTimersByType(std::string_view kindName) {
    // A placeholder's own kind name is FakeCityTimer, so it isn't counted for the kind that it
    // stands for.
    return entriesWhere([&](const Ref<CityTimerBase>& entry) { return entry->kindName() == kindName; });
}

int GetTimersCountByType(std::string_view kindName) {
    return static_cast<int>(GetTimersByType(kindName).size());
}

TimerList GetActiveTimers() {
    return entriesWhere([](const Ref<CityTimerBase>& entry) { return !entry.as<FakeCityTimer>(); });
}

int GetActiveTimerCount() {
    return static_cast<int>(GetActiveTimers().size());
}

TimerList GetEnabledSortedTimers() {
    return entriesWhere([](const Ref<CityTimerBase>& entry) {
        const auto fake = entry.as<FakeCityTimer>();
        return !fake || fake->isFeatureEnabled();
    });
}

Connection AddListener(TimerListener listener) {
    return AddListener({}, std::move(listener));
}

Connection AddListener(std::string_view kindName, TimerListener listener) {
    // An empty kind name stands for all kinds. The name is copied, so the caller's view need not
    // outlive the call.
    return state().onChange.connect(
        [wanted = std::string(kindName), listener = std::move(listener)](std::string_view kind, const std::string& key,
                                                                         const Ref<CityTimerBase>& timer) {
            if (wanted.empty() || wanted == kind)
                listener(key, timer);
        });
}

} // namespace veldrane::CityTimerManager
