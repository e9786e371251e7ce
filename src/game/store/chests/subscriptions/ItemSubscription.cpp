/*
 * Claims item subscription rewards through one shared timer: when it fires, the server is asked
 * for the rewards, and its answer gives the delay until the next claim, which arms the timer
 * again. ScheduleTimer is the way in for record updates, server events, the app coming to the
 * foreground and the claim's own answer. Its first call also starts the listening for feature
 * changes, so nothing is observed before then. ClaimState holds the timer and the connections, and
 * a pending claim is only ever moved to an earlier time.
 */
#include "game/store/chests/ItemSubscription.h"

#include "base/Log.h"
#include "base/Random.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Toasts.h"
#include "platform/app/Clock.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <cmath>
#include <set>

namespace veldrane {

namespace {

struct ClaimState {
    /// Made on first use, stopped when it fires, and re-armed after that.
    Ref<ZRTimer> timer;
    // A delay in seconds, not a clock time; ScheduleTimer writes it when it re-arms the timer.
    std::optional<double> nextTimeout;
    Connection activated;
    Connection deactivated;
    Connection onResume;
    Connection onRteUpdate;
    bool featureListener = false;
    /// The subscriptions whose first claim was asked for since the client started.
    std::set<int> scheduled;

    ~ClaimState() {
        if (timer)
            timer->cancel();
    }
};

ClaimState& state() {
    return Runtime::get<ClaimState>();
}

double systemNow() {
    return platform::Clock::GetInstance().getSystemTime();
}

// One payload may name several subscriptions. They share the one timer, so the earliest resulting
// time wins; ids without a subscriber record are skipped.
void nextTimesDecreased(const Value& payload) {
    for (const auto& [subscriptionId, seconds] : payload.fields()) {
        if (const Ref<ItemSubscriptionSubscriber> subscriber =
                ItemSubscriptionSubscriber::Get(std::string(subscriptionId)))
            ItemSubscriptionController::ScheduleTimer(seconds.number(), subscriber->half_jitter_range());
    }
}

// Runs on activation and deactivation alike and brings the observers in line with the feature's
// present state. The emptiness checks keep a repeated activation from registering twice, and
// emptying the connections lets a later activation register again.
void followFeature() {
    ClaimState& claims = state();
    if (GameFeatureProvince::isActive(ItemSubscriptionController::kFeature)) {
        if (!claims.onResume)
            claims.onResume = ZRNotificationCenter::GetInstance().addObserver(
                platform::notifications::kApplicationForeground, [] { ItemSubscriptionController::ScheduleTimer(); });
        if (!claims.onRteUpdate)
            claims.onRteUpdate =
                RTE::addObserver("EVENT_NEXT_TS_DECREASED",
                                 [](const std::string&, const Value& payload) { nextTimesDecreased(payload); });
    } else {
        claims.onResume = {};
        claims.onRteUpdate = {};
    }
}

void claim() {
    ClaimState& claims = state();
    claims.timer->stop();
    // With the feature off the chain ends here: nothing re-arms the timer until ScheduleTimer is
    // called again.
    if (!GameFeatureProvince::isActive(ItemSubscriptionController::kFeature))
        return;
    ItemSubscriptionController::WaitRequest("claim_rewards_and_get_time", {}, {}, {._noqueue = true, ._silent = true})
        .next(
            [](const Value& answer) {
                if (const Value errors = answer["errors"_k]; errors.isTable() && !errors.empty())
                    log::error("Item subscription claim errors: %s", errors.toString());
                if (const double next = answer["next_claim_timestamp"_k].number(); next != 0)
                    ItemSubscriptionController::ScheduleTimer(next, answer["next_jitter_half_range"_k].number());
            },
            [](const Value& reason) {
                // Only a rate limit is retried by the timer. After another failure the next claim
                // waits for some other call of ScheduleTimer.
                if (reason == Value(NetObject::ERROR_RATE_LIMIT))
                    ItemSubscriptionController::ScheduleTimer(ItemSubscriptionController::kRateLimitRetry);
            });
}

} // namespace

void ItemSubscriptionController::ScheduleTimer(double timeSeconds, double halfJitterRange) {
    ClaimState& claims = state();
    // The range is cut to whole seconds and a negative one counts as none. With timeSeconds 600
    // and halfJitterRange 30.7, half is 30 and the delay lies between 570 and 630.
    const int half = static_cast<int>(std::floor(std::max(0.0, halfJitterRange)));
    const double delay = timeSeconds + (half > 0 ? Random::GetInstance().integer(-half, half) : 0);
    if (!claims.featureListener) {
        claims.featureListener = true;
        claims.activated = GameFeatureCohort::addActivateListener(kFeature, followFeature);
        claims.deactivated = GameFeatureCohort::addDeactivateListener(kFeature, followFeature);
        // The listeners report later changes only, so the present state has to be applied once by
        // hand.
        followFeature();
    }
    if (!claims.timer) {
        claims.timer = make<ZRTimer>(delay, claim);
        return;
    }
    const double now = systemNow();
    const double fires = claims.timer->getFireTime();
    // A timer that has fired or was cancelled takes the new delay; a pending one takes it only if
    // that is sooner. At now 1000 with a claim due at 1300, a delay of 200 moves it to 1200, while
    // a delay of 400 changes nothing.
    if (fires <= now || claims.timer->isCancelled() || now + delay < fires) {
        claims.timer->rearm(delay);
        claims.nextTimeout = delay;
    }
}

std::optional<double> ItemSubscriptionController::GetTimeout() {
    return state().nextTimeout;
}

std::optional<double> ItemSubscriptionController::NextClaimTime() {
    const Ref<ZRTimer>& timer = state().timer;
    return timer && timer->isActive() ? std::optional(timer->getFireTime()) : std::nullopt;
}

bool ItemSubscriptionSubscriber::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    ClaimState& claims = state();
    // Visibility is tested first, so a hidden subscription is not marked as scheduled and still
    // gets its first claim once it becomes visible.
    if (is_visible() && claims.scheduled.insert(subscription_id()).second)
        ItemSubscriptionController::ScheduleTimer(1);
    if (last_claimed_ts() == 0) {
        const ItemSubscription* subscription = ItemSubscription::Get(subscription_id());
        const ItemSubscriptionRewardMessagePreset* preset =
            subscription ? ItemSubscriptionRewardMessagePreset::GetByUID(subscription->text("preset_uid"_k)) : nullptr;
        if (preset)
            Toasts::pushToast("item_subscription_started", preset->text("start_toast_message"_k),
                              preset->text("start_toast_icon"_k));
    }
    return true;
}

} // namespace veldrane
