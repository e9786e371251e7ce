/*
 * Keeps one cached list of inventory spender chests, which GetAll hands out as it stands. While
 * the list is absent, SyncAll or SyncPendingChests can request it, and the answer fills the cache
 * before the waiting callback runs. The two notifications observed here only empty the cache, so
 * new data comes with the next sync. SyncPendingChests does nothing until Initialize has run.
 * Redeeming replaces the cache with the server's answer, and the popup code adds up chest contents
 * per item.
 */
#include "game/store/chests/EmpireInventorySpenderChest.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::EmpireInventorySpenderChest {

namespace {

constexpr std::string_view kRedeemSuccess = "IAP.redeemSuccess";
constexpr std::string_view kScheduleChanged = "EVENT_INVENTORY_CHEST_SCHEDULE_CHANGED";

struct State {
    // Absent means that nothing is cached and a sync may fetch. An empty list counts as cached.
    Value chests;
    /// The answer of the fetch under way goes here; empty when no one waits.
    Callback pending;
    /// The pending callback is the one of the fetches that nobody asked for.
    bool pendingIsDefault = false;
    bool initialized = false;
    Connections observers;
};

State& state() {
    return Runtime::get<State>();
}

void answered(const Value& chests) {
    State& cache = state();
    // A failed request, or an answer that is no table, is stored as an empty list, so later syncs
    // send nothing until Invalidate runs.
    cache.chests = chests.isTable() ? chests : Value::list();
    cache.pendingIsDefault = false;
    // The slot is emptied before the call, so a callback that starts another fetch can store its
    // own there without having it wiped afterwards.
    if (const Callback waiting = std::exchange(cache.pending, nullptr))
        waiting(cache.chests);
}

void fetch(const Ref<rml::Document>& owner);

// Returns true only when this call sends the request. With a cached list the callback is not run,
// so a caller that gets false may have to read GetAll itself.
bool syncAll(const Ref<rml::Document>& owner, const Callback& callback, bool isDefault) {
    State& cache = state();
    if (cache.chests.isPresent()) {
        log::warning("Ignoring Sync - Spender Chests are cached!");
        return false;
    }
    if (cache.pending) {
        if (!isDefault)
            log::warning("Attempting to SyncAll from multiple sources!");
        // There is one slot for the fetch under way: the newer callback takes it, and the one it
        // replaces is not called.
        cache.pending = callback;
        cache.pendingIsDefault = isDefault;
        return false;
    }
    cache.pending = callback;
    cache.pendingIsDefault = isDefault;
    fetch(owner);
    return true;
}

void fetch(const Ref<rml::Document>& owner) {
    NetRequest request{.controller = "inventory_spender_chest",
                       .action = "get_active_inventory_spender_chests",
                       .callback = [](const Value& answer) { answered(answer); },
                       ._onError = [](const NetError&) { answered(Value::list()); },
                       ._noqueue = true,
                       ._silent = true};
    if (owner)
        netRequest(*owner, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

} // namespace

void Initialize() {
    State& cache = state();
    if (cache.initialized)
        return;
    cache.observers += ZRNotificationCenter::GetInstance().addObserver(kRedeemSuccess, [] { Invalidate(); });
    cache.observers +=
        RTE::addObserver(std::string(kScheduleChanged), [](const std::string&, const Value&) { Invalidate(); });
    // Has to be set before the first sync, because SyncPendingChests checks it.
    cache.initialized = true;
    SyncPendingChests();
}

void Terminate() {
    State& cache = state();
    if (!cache.initialized)
        return;
    cache.observers.clear();
    cache.chests = {};
    cache.initialized = false;
}

void Invalidate() {
    state().chests = {};
}

void SyncPendingChests() {
    const State& cache = state();
    if (cache.initialized && cache.chests.isAbsent() && !cache.pending)
        syncAll(nullptr, [](const Value&) {}, true);
}

Value GetAll() {
    return state().chests;
}

bool SyncAll(const Ref<rml::Document>& owner, const Callback& callback) {
    return syncAll(owner, callback, false);
}

void RedeemChest(const Ref<rml::Document>& owner, int scheduleId, int chestId, std::function<void()> callback) {
    NetRequest request{.controller = "inventory_spender_chest",
                       .action = "redeem_chest",
                       .params = {{"schedule_id", scheduleId}, {"chest_id", chestId}},
                       .callback = [callback](const Value& answer) {
                           // The answer is taken as the whole new list, and is stored before the
                           // callback so that the callback reads the new state through GetAll.
                           state().chests = answer.isTable() ? answer : Value::list();
                           if (callback)
                               callback();
                       }};
    if (owner)
        netRequest(*owner, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// Adds the counts of equal uids over both lists. Entries {a: 5} and {a: 3, b: 1} with a dynamic
// entry {a: 2} give {a: 10, b: 1}.
Value ConvertContentsToPopupFormat(const Value& contents, const Value& dynamicContents) {
    Value totals = Value::map();
    const auto add = [&totals](const Value& list) {
        for (const Value& entry : list.items()) {
            for (const auto& [uid, count] : entry.fields())
                totals.set(uid, totals[uid].number() + count.number());
        }
    };
    add(contents);
    if (dynamicContents.isTable())
        add(dynamicContents);
    return totals;
}

void ShowChestUnlockedPopups(const Value& purchaseRewards) {
    if (!purchaseRewards.isTable())
        return;
    for (const Value& chest : purchaseRewards["unlocked_inventory_spender_chests"_k].items()) {
        const Value dynamic = chest["dynamic_chest"_k];
        Popup::LoadModal("spender_reward_unlocked_popup.rml",
                         {{"title", chest["title"_k]},
                          {"tip", "spender_reward_tip"},
                          {"chest_contents", ConvertContentsToPopupFormat(chest["contents"_k], dynamic["contents"_k])},
                          {"is_inventory_spender_chest", true}});
    }
}

} // namespace veldrane::EmpireInventorySpenderChest
