/*
 * Runs two kinds of subscription that a sale can start. The first pays a list of days: its record
 * is made at the sale, a tick tells the client when a day is due, and the collect request pays all
 * days reached and moves the period on. The second, the item subscription, pays the same contents
 * at an interval, claimed on request. They meet in the elite type, which ends a running normal
 * subscription and can shorten the interval of the item subscriptions.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/QuestRewards.h"
#include "sandbox/rules/Subscriptions.h"

#include <cmath>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr double kDay = 86400;
constexpr const char* kSubscription = "EmpireSubscription";
constexpr const char* kSubscriber = "ItemSubscriptionSubscriber";
/// The subscription types, as the rewards name them; the record of each is keyed by its type.
constexpr int kElite = 2;
constexpr const char* kNormalKey = "1";
/// Claims closer together than this are refused for rate.
constexpr double kClaimSpacing = 1;
// Given to the client in the subscriber record and beside the next claim time; the times reckoned
// here do not include it.
constexpr double kHalfJitter = 5;

// item_uid holds the whole reward of the day, which collect hands to grantRewards as it is.
Value payoutEntry(const Value& items) {
    return {{"item_uid", items}, {"collected", false}};
}

/// The day index that the period has reached, from 1 on its first day to its last.
int reachedIndex(const Value& period, double now) {
    // 90000 seconds after activation gives floor(1.04) + 1 = day 2. The upper bound is at least 1
    // because std::clamp needs a range whose top is not below its bottom, even for a period
    // without days.
    const int reached = static_cast<int>(std::floor((now - period["activation_ts"].number()) / kDay)) + 1;
    return std::clamp(reached, 1, std::max(1, period["last_index"].integer()));
}

void startSubscription(Call& call, const Value& reward) {
    const std::string key = std::to_string(reward["type"].integer(1));
    const Value existing = call.player.record(kSubscription, key);
    // A running period is neither extended nor restarted; one that has stopped is replaced by a
    // new period from day 1.
    if (existing["is_running"].truthy())
        return;
    Value days = Value::map();
    int index = 0;
    for (const Value& items : reward["payouts"].items())
        days.set(std::to_string(++index), payoutEntry(items));
    // The index is now the number of days, which sets the streak's place, last_index and the end:
    // 30 payouts give a period of 30 days.
    Value streak = payoutEntry(reward["streak"]);
    streak.set("index", index);
    call.player.set(kSubscription, key,
                    {{"is_running", true},
                     {"last_created", call.now},
                     {"pending", Value::list()},
                     {"current",
                      {{"current_index", 1},
                       {"last_index", index},
                       {"next_ts", call.now + kDay},
                       {"end_ts", call.now + index * kDay},
                       {"activation_ts", call.now},
                       {"reward_uid", reward["uid"]},
                       {"payout_data", days},
                       {"streak_data", streak}}}});
}

void startItemSubscription(Call& call, const Value& subscription) {
    const std::string key = subscription["id"].text();
    // Keeping an existing record preserves its last_claimed_ts. A new one starts at 0, which the
    // claim reads as never claimed, so its first claim pays at once.
    if (call.player.record(kSubscriber, key).isPresent())
        return;
    call.player.set(kSubscriber, key,
                    {{"subscription_id", subscription["id"]},
                     {"is_visible", true},
                     {"last_claimed_ts", 0},
                     {"half_jitter_range", kHalfJitter}});
}

/// Pays every day reached that is not collected yet, the streak once every day is, and moves the period on.
Value collect(Call& call) {
    for (const auto& [key, subscription] : call.player.records(kSubscription).fields()) {
        if (!subscription["is_running"].truthy())
            continue;
        Value period = subscription["current"];
        const int reached = reachedIndex(period, call.now);
        Value days = period["payout_data"];
        bool allCollected = true;
        for (const auto& [day, entry] : days.fields()) {
            // Missed days are paid together: a first collect on day 3 pays days 1 to 3. Days not
            // reached still count as uncollected below, so the streak waits for the last day.
            if (Value(day).integer() <= reached && !entry["collected"].truthy()) {
                grantRewards(call, entry["item_uid"]);
                Value paid = entry;
                paid.set("collected", true);
                days.set(day, paid);
            }
            allCollected &= days[day]["collected"].truthy();
        }
        Value streak = period["streak_data"];
        if (allCollected && streak.isTable() && !streak["collected"].truthy()) {
            grantRewards(call, streak["item_uid"]);
            streak.set("collected", true);
        }
        const double end = period["end_ts"].number();
        // The period is stored as a whole, so the fields that stay the same, such as activation_ts
        // and reward_uid, are carried over first.
        Value next = Value::map();
        for (const auto& [name, value] : period.fields())
            next.set(name, value);
        next.set("current_index", reached);
        // With 3 days reached the next is due 3 days after activation, when day 4 begins. On the
        // last day this equals end_ts, so announceDueDays prompts one more collect then, and that
        // one clears is_running.
        next.set("next_ts", std::min(end, period["activation_ts"].number() + reached * kDay));
        next.set("payout_data", days);
        next.set("streak_data", streak);
        call.player.set(kSubscription, std::string(key), {{"current", next}, {"is_running", call.now < end}});
    }
    return {};
}

/// Once a new day is due, the client is told to collect.
void announceDueDays(Call& call) {
    for (const auto& [key, subscription] : call.player.records(kSubscription).fields()) {
        const Value period = subscription["current"];
        if (!subscription["is_running"].truthy() || call.now < period["next_ts"].number())
            continue;
        const std::string noted = "subscription_due_" + std::string(key);
        // Ticks go on while the client has not collected. The note holds the due time already
        // announced, so the event is not repeated for it; once collect moves next_ts, the next day
        // can be announced.
        if (call.player.notes()[noted].number() == period["next_ts"].number())
            continue;
        call.player.notes().set(noted, period["next_ts"]);
        call.player.pushEvent("EVENT_SUBSCRIPTION_COLLECT");
    }
}

Value payouts(Call& call) {
    const Value reward = call.row("SubscriptionReward", "id", call.integer("reward_id"));
    return {{"reward_id", reward["id"]}, {"payouts", reward["payouts"]}, {"streak", reward["streak"]}};
}

bool isEliteRunning(const Call& call) {
    return call.player.record(kSubscription, std::to_string(kElite))["is_running"].truthy();
}

/// Seconds between two payouts of an item subscription: its `elite_interval` while an elite subscription runs, where it
/// has one.
double intervalOf(const Call& call, const Value& subscription) {
    const Value elite = subscription["elite_interval"];
    return isEliteRunning(call) && elite.number() > 0 ? elite.number() : subscription["interval"].number();
}

/// Tells the client of each item subscription whose next claim an elite subscription has brought forward.
void announceEarlierClaims(Call& call) {
    Value earlier = Value::map();
    for (const auto& [key, subscriber] : call.player.records(kSubscriber).fields()) {
        const Value subscription = call.findRow("ItemSubscription", "id", subscriber["subscription_id"]);
        const double claimed = subscriber["last_claimed_ts"].number();
        if (!subscription.isPresent() || claimed == 0 || subscription["elite_interval"].number() <= 0 ||
            subscription["elite_interval"].number() >= subscription["interval"].number())
            continue;
        // A subscription claimed 10800 seconds ago, with an interval of 28800 and an elite one of
        // 14400, is now due in 3600 seconds instead of 18000. An overdue one gives 0.
        earlier.set(std::string(key), std::max(0.0, claimed + intervalOf(call, subscription) - call.now));
    }
    if (!earlier.empty())
        call.player.pushEvent("EVENT_NEXT_TS_DECREASED", earlier);
}

/// Pays what is due of each item subscription and says when the next claim is, in seconds from now.
Value claimItemSubscriptions(Call& call) {
    const double last = call.player.notes()["item_subscription_claimed"].number();
    if (call.now - last < kClaimSpacing)
        throw Refusal("item_subscription_rate_limited", "rate_limit");
    call.player.notes().set("item_subscription_claimed", call.now);
    std::optional<double> nextDue;
    for (const auto& [key, subscriber] : call.player.records(kSubscriber).fields()) {
        const Value subscription = call.findRow("ItemSubscription", "id", subscriber["subscription_id"]);
        const double interval = intervalOf(call, subscription);
        if (!subscription.isPresent() || interval <= 0)
            continue;
        double claimed = subscriber["last_claimed_ts"].number();
        // However many intervals have passed, the contents are paid once, and the next interval
        // runs from now rather than from the missed due time.
        if (claimed == 0 || call.now >= claimed + interval) {
            grantRewards(call, subscription["contents"]);
            claimed = call.now;
            call.player.set(kSubscriber, std::string(key), {{"last_claimed_ts", claimed}});
        }
        const double due = claimed + interval - call.now;
        nextDue = nextDue ? std::min(*nextDue, due) : due;
    }
    return {{"errors", Value::list()},
            {"next_claim_timestamp", nextDue.value_or(0)},
            {"next_jitter_half_range", nextDue ? kHalfJitter : 0}};
}

/// The elite subscription takes the place of a running normal one: what the normal one owes up to today is paid, and
/// it stops.
void upgradeToElite(Call& call) {
    if (!call.player.record(kSubscription, kNormalKey)["is_running"].truthy())
        return;
    // This must come before the stop, because collect passes over subscriptions that are not
    // running. Days not yet reached are not paid.
    collect(call);
    call.player.set(kSubscription, kNormalKey, {{"is_running", false}});
}

void giveGift(Call& call) {
    if (!call.player.isBot() && !call.player.record("EmpireNpuSubscriptionGift", "1").isPresent())
        call.player.set("EmpireNpuSubscriptionGift", "1", {{"last_redeemed_time", 0}});
}

} // namespace

void startSubscriptionsOfSale(Call& call, const Value& offer) {
    if (const Value uid = offer["subscription_reward_uid"]; uid.isPresent())
        if (const Value reward = call.findRow("SubscriptionReward", "uid", uid); reward.isPresent()) {
            // The order matters: the normal subscription is settled first, and the earlier claims
            // are reckoned after the start, since intervalOf uses the elite interval only once
            // that record is running.
            const bool elite = reward["type"].integer(1) == kElite;
            if (elite)
                upgradeToElite(call);
            startSubscription(call, reward);
            if (elite)
                announceEarlierClaims(call);
        }
    if (const Value id = offer["item_subscription_id"]; id.isPresent())
        if (const Value subscription = call.findRow("ItemSubscription", "id", id); subscription.isPresent())
            startItemSubscription(call, subscription);
}

void addSubscriptionRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveGift);
    rules.onTick.push_back(announceDueDays);
    rules.actions["subscription/collect_subscription_reward"] = collect;
    rules.actions["subscription/get_subscription_reward_payouts"] = payouts;
    rules.actions["item_subscription/claim_rewards_and_get_time"] = claimItemSubscriptions;
}

} // namespace veldrane::sandbox
