/*
 * Collects subscription rewards from the server and fetches reward payouts, repeating failed
 * requests a limited number of times. After init, a server event and a return to the foreground
 * both lead to collectAndSync, which lets one collection run at a time. getRewardPayouts works
 * apart from that and answers from the cache when it can. The content of the collect answer is not
 * read here, only its arrival matters.
 */
#include "game/store/chests/SubscriptionController.h"

#include "framework/core/requests/Cache.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

std::string payoutsKey(int rewardId) {
    return "subscription/" + std::to_string(rewardId);
}

} // namespace

void SubscriptionController::init() {
    _observers +=
        RTE::addObserver(std::string(EVENT_SUBSCRIPTION_COLLECT),
                         [this](const std::string& event, const Value& payload) { _processRTE(event, payload); });
    _observers += ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationForeground, [] {
        SubscriptionController::getInstance().collectAndSync();
    });
}

void SubscriptionController::_processRTE(const std::string& event, const Value&) {
    if (event == EVENT_SUBSCRIPTION_COLLECT)
        collectAndSync();
}

// _collecting holds the request in flight and serves as the lock: calls made meanwhile are
// dropped, not queued. The retry count is the number of repeats still allowed, so a value of 2
// permits three requests in all.
void SubscriptionController::collectAndSync(std::optional<int> retry) {
    if (!GameFeatureProvince::isActive("LoginBonusFeature") || _collecting)
        return;
    const int left = retry.value_or(kDefaultRetries);
    _collecting =
        NetController::GetInstance().netRequest({.controller = "subscription",
                                                 .action = "collect_subscription_reward",
                                                 .callback = guard([this](const Value&) { _collecting = {}; }),
                                                 ._onError = guard([this, left](const NetError&) {
                                                     // Must be cleared before the retry, which would
                                                     // otherwise see the failed request as still running
                                                     // and return at once.
                                                     _collecting = {};
                                                     if (left > 0)
                                                         collectAndSync(left - 1);
                                                 }),
                                                 ._noqueue = true,
                                                 ._silent = true});
}

// An empty callback is allowed and merely fills the cache. A cached answer reaches the callback
// before this method returns, a fetched one later, and when the last retry fails the callback is
// not called.
void SubscriptionController::getRewardPayouts(int rewardId, std::function<void(const Value&)> callback,
                                              std::optional<int> retry) {
    const std::string key = payoutsKey(rewardId);
    if (const Value cached = Cache::getInstance().Get(key); cached.isPresent()) {
        if (callback)
            callback(cached);
        return;
    }
    const int left = retry.value_or(kDefaultRetries);
    NetController::GetInstance().netRequest({.controller = "subscription",
                                             .action = "get_subscription_reward_payouts",
                                             .params = {{"reward_id", rewardId}},
                                             .callback =
                                                 [key, callback](const Value& payload) {
                                                     // Stored before the callback runs, so that a
                                                     // callback asking for the same reward again finds it
                                                     // in the cache.
                                                     Cache::getInstance().Set(key, payload);
                                                     if (callback)
                                                         callback(payload);
                                                 },
                                             ._onError = guard([this, rewardId, callback, left](const NetError&) {
                                                 if (left > 0)
                                                     getRewardPayouts(rewardId, callback, left - 1);
                                             }),
                                             ._noqueue = true,
                                             ._silent = true});
}

} // namespace veldrane
