/*
 * Hands the store its list of spender chests, redeems a chosen one and turns a chest's raw title
 * into display text. One State per runtime holds the last callback given to GetChests. A redeemed
 * purchase or a changed schedule invalidates the chest data and runs that callback, so that the
 * store can ask again.
 */
#include "game/store/chests/SpenderChestData.h"

#include "base/Runtime.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::SpenderChestData {

namespace {

/// The store's latest callback, run again whenever a purchase or a new schedule renews the chests.
struct State {
    std::function<void()> latest;
    Connection redeemed;
    Connection scheduleChanged;

    // Both observers capture this, so the State must stay at one address while they are connected.
    State() {
        redeemed = ZRNotificationCenter::GetInstance().addObserver("IAP.redeemSuccess", [this] { renew(); });
        // The chests listed stay in the store's rows until asked again: without this a schedule that ended left its
        // chest listed and the new schedule's missing.
        scheduleChanged = RTE::addObserver("EVENT_INVENTORY_CHEST_SCHEDULE_CHANGED",
                                           [this](const std::string&, const Value&) { renew(); });
    }

    void renew() {
        EmpireInventorySpenderChest::Invalidate();
        if (latest)
            latest();
    }
};

State& state() {
    return Runtime::get<State>();
}

} // namespace

// Builds the State, so that the observers are in place before the first GetChests call.
void Load() {
    state();
}

std::vector<Value> GetChests(std::function<void()> callback) {
    state().latest = callback;
    const Value cached = EmpireInventorySpenderChest::GetAll();
    if (cached.isAbsent()) {
        // With nothing cached the caller gets an empty list now and its callback once the sync has
        // answered.
        EmpireInventorySpenderChest::SyncAll(nullptr, [callback](const Value&) {
            if (callback)
                callback();
        });
        return {};
    }
    std::vector<Value> shown;
    const double now = serverTime();
    for (const Value& chest : cached.items()) {
        // An ended chest stays listed if its gold goal is met: with 500 purchased of 500 required
        // it shows after end_ts, with 499 it does not.
        if (chest["end_ts"_k].number() > now || chest["gold_purchased"_k].number() >= chest["gold_required"_k].number())
            shown.push_back(chest);
    }
    return shown;
}

void UseSpenderChest(const Value& row, std::function<void()> onSuccess) {
    const Value chest = row["chest"_k];
    EmpireInventorySpenderChest::RedeemChest(
        nullptr, chest["schedule_id"_k].integer(), chest["chest_id"_k].integer(), [chest, onSuccess] {
            Toasts::pushToast("title_success",
                              DisplayText("inventory_spender_chest_toast_text",
                                          {{"chest_name", GetLocalizedChestTitle(chest["title"_k])}}),
                              chest["image"_k].text());
            if (onSuccess)
                onSuccess();
        });
}

std::string GetLocalizedChestTitle(const Value& title) {
    if (!title.isText())
        return title.text();
    std::string uid = title.text();
    // A title such as sword_name is looked up as sword. A bare _name is left whole, since cutting
    // it would leave no uid.
    if (uid.size() > 5 && uid.ends_with("_name"))
        uid.resize(uid.size() - 5);
    if (const StaticData* item = StaticData::FetchByUID(uid))
        return localize(item->getName());
    return localize(title);
}

} // namespace veldrane::SpenderChestData
