#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

/// Asks the server to pay out a subscription's due days: on every return to the foreground and whenever the server
/// says so, one request at a time. Also fetches, and keeps, the payout lists of rewards.
class SubscriptionController final : public LegacyBaseController<SubscriptionController> {
public:
    static constexpr std::string_view EVENT_SUBSCRIPTION_COLLECT = "EVENT_SUBSCRIPTION_COLLECT";
    static constexpr int kDefaultRetries = 3;

    /// Dropped while a collect is under way; a failure is tried again at once, `retry` more times.
    void collectAndSync(std::optional<int> retry = std::nullopt);
    void getRewardPayouts(int rewardId, std::function<void(const Value&)> callback,
                          std::optional<int> retry = std::nullopt);

private:
    void init() override;
    void _processRTE(const std::string& event, const Value& payload);

    RequestMarker _collecting;
    Connections _observers;
};

} // namespace veldrane
