#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "framework/net/PromiseController.h"

namespace veldrane {

/// An item subscription that is offered; `preset_uid` names its messages.
class ItemSubscription final : public StaticRecord<ItemSubscription> {};

class ItemSubscriptionRewardMessagePreset final : public StaticRecord<ItemSubscriptionRewardMessagePreset> {};

/// One item subscription that the player holds. The client claims its items when the server says they are due.
class ItemSubscriptionSubscriber final : public SyncedRecord<ItemSubscriptionSubscriber> {
public:
    int subscription_id() const { return integer("subscription_id"_k); }
    bool is_visible() const { return flag("is_visible"_k); }
    double last_claimed_ts() const { return number("last_claimed_ts"_k); }
    double half_jitter_range() const { return number("half_jitter_range"_k); }

private:
    bool _update(const Delta& what) override;
};

/// Keeps the one timer that claims every item subscription: it fires when the next claim is due, the claim's answer
/// says when to claim next, within a jitter that the server chooses, and a new time only ever pulls it forward.
class ItemSubscriptionController final : public PromiseController<ItemSubscriptionController> {
public:
    static constexpr const char* CONTROLLER = "item_subscription";
    static constexpr std::string_view kFeature = "ItemSubscriptionFeature";
    static constexpr double kRateLimitRetry = 60;

    static void ScheduleTimer(double timeSeconds = 1, double halfJitterRange = 0);
    /// The delay of the last re-arming; nothing before the first.
    static std::optional<double> GetTimeout();
    /// When the claim is due, in system time; nothing while none is.
    static std::optional<double> NextClaimTime();
};

} // namespace veldrane
