#pragma once

#include "base/Signal.h"
#include "platform/app/ZRTimer.h"

#include <vector>

namespace veldrane {

class EmpireActionCount;

/// Tells the server when the player has sent the day's first alliance message, which counts toward the members'
/// loyalty reward, and marks the alliance rooms with one more badge while that message is still to be sent. It
/// follows its feature gate on and off.
class AllianceControllerLoyaltyAdapter final {
public:
    /// A burst of messages sends one request while the count has not caught up.
    static constexpr double kLockoutSeconds = 10;
    /// How long after a period's end its expiry is noticed.
    static constexpr double kExpiryDelay = 0.5;

    AllianceControllerLoyaltyAdapter();
    /// Lets go of the chat without refreshing anything, since the alliance controller that owns it is going.
    ~AllianceControllerLoyaltyAdapter();
    AllianceControllerLoyaltyAdapter(const AllianceControllerLoyaltyAdapter&) = delete;
    AllianceControllerLoyaltyAdapter& operator=(const AllianceControllerLoyaltyAdapter&) = delete;

    void enable();
    void disable();
    /// Ends the adapter for good.
    void destroy();
    bool isEnabled() const { return loyalty_chat_enabled; }
    bool isLockedOut() const { return daily_chat_lockout; }

    void addChatHook();
    void removeChatHook();
    /// Runs as the player sends a message.
    void checkDailyLoyaltyChat();
    void createLoyaltyChatExpireTimer();
    void addLoyaltyChatBadgeListeners();
    void removeLoyaltyChatBadgeListeners();
    void updateLoyaltyChatBadgeCount();

private:
    bool loyalty_chat_enabled = false;
    bool daily_chat_lockout = false;
    bool destroyed = false;
    ScopedTimer loyalty_chat_action_expire_timer;
    ScopedTimer lockout_timer;
    Ref<EmpireActionCount> empire_action_count;
    Connection send_chat_hook;
    Connection empire_action_count_listener;
    Connection action_count_class_listener;
    Connection alliance_joined_listener;
    Connection loyalty_chat_feature_active_listener;
    Connection loyalty_chat_feature_disable_listener;
    /// The entries of the chat's join queue that refresh the badge, oldest first.
    std::vector<int> chat_joined_listeners;
    void queueChatJoinedListener();
};

} // namespace veldrane
