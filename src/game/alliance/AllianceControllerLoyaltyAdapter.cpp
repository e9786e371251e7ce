/*
 * Keeps a badge on the alliance chat rooms and a server request for the daily loyalty message in
 * step with one feature gate. The gate's listeners call enable() and disable(), which add and
 * remove the chat hook, the badge listeners and the timers together. A sent message goes through
 * checkDailyLoyaltyChat(), which sends at most one request per lockout. Changes to the action
 * count, the end of a period and joining a chat lead instead to updateLoyaltyChatBadgeCount(),
 * which writes the rooms' badge counts. The callbacks capture this, so destroy() disconnects them
 * and takes back queued chat requests.
 */
#include "game/alliance/AllianceControllerLoyaltyAdapter.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/net/NetController.h"
#include "game/alliance/AllianceController.h"
#include "game/city/empire/ActionCount.h"
#include "game/social/chat/AllianceLoyaltyChatUtils.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/chat/screens/UIChatBar.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

namespace {

using AllianceLoyaltyChatUtils::kFeature;
constexpr std::string_view kAction = AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION;

} // namespace

AllianceControllerLoyaltyAdapter::AllianceControllerLoyaltyAdapter() {
    // A gate that is already active is handled here, and the two listeners below cover changes
    // after construction.
    if (GameFeatureCohort::isActive(kFeature))
        enable();
    loyalty_chat_feature_active_listener = GameFeatureCohort::addActivateListener(kFeature, [this] { enable(); });
    loyalty_chat_feature_disable_listener = GameFeatureCohort::addDeactivateListener(kFeature, [this] { disable(); });
}

AllianceControllerLoyaltyAdapter::~AllianceControllerLoyaltyAdapter() {
    // Existing() may give null, and then there is no queue to take the requests back from.
    if (ChatController* chat = ChatController::Existing())
        for (const int id : chat_joined_listeners)
            chat->unqueueRequest(id);
}

void AllianceControllerLoyaltyAdapter::enable() {
    if (!GameFeatureCohort::isActive(kFeature)) {
        log::error("Attempting to enable loyalty chat when feature \"%s\" is off", kFeature);
        return;
    }
    // Without the action's data the adapter stays disabled, and a later activation of the feature
    // tries again.
    if (!ActionCount::GetByUID(kAction)) {
        log::warning("no action count, missing ActionCount data with uid %s", kAction);
        return;
    }
    if (loyalty_chat_enabled) {
        log::warning("Already enabled loyalty chat before");
        return;
    }
    // Set before the hooks go in, so a repeated enable() stops at the check above and does not
    // register everything twice.
    loyalty_chat_enabled = true;
    addChatHook();
    addLoyaltyChatBadgeListeners();
    // The chat empties its join queue when the player leaves an alliance, so a new alliance queues the refresh again.
    alliance_joined_listener = ZRNotificationCenter::GetInstance().addObserver(
        AllianceController::kAllianceJoinedNotification, [this] { queueChatJoinedListener(); });
}

void AllianceControllerLoyaltyAdapter::disable() {
    if (!loyalty_chat_enabled) {
        log::warning("Trying to clean up loyalty chat when it was never enabled");
        return;
    }
    // The refresh comes before the removals because it can itself attach the record listener,
    // which removeLoyaltyChatBadgeListeners() then disconnects. When the gate has closed, the
    // count works out as 0 and the extra badge leaves the rooms.
    updateLoyaltyChatBadgeCount();
    removeChatHook();
    removeLoyaltyChatBadgeListeners();
    alliance_joined_listener.disconnect();
    loyalty_chat_enabled = false;
}

void AllianceControllerLoyaltyAdapter::destroy() {
    if (destroyed)
        return;
    destroyed = true;
    // The gate's listeners go first, so a change of the feature can no longer call enable() or
    // disable() on this adapter.
    loyalty_chat_feature_active_listener.disconnect();
    loyalty_chat_feature_disable_listener.disconnect();
    // disable() logs a warning when nothing was enabled, hence the check.
    if (loyalty_chat_enabled)
        disable();
    send_chat_hook.disconnect();
    // What the chat has not run yet must not outlive the adapter.
    if (ChatController* chat = ChatController::Existing())
        for (const int id : chat_joined_listeners)
            chat->unqueueRequest(id);
    // The destructor walks the same list, so emptying it keeps these ids from being unqueued a
    // second time.
    chat_joined_listeners.clear();
}

void AllianceControllerLoyaltyAdapter::queueChatJoinedListener() {
    // The returned id is kept because it is the only handle for taking the request back.
    chat_joined_listeners.push_back(
        ChatController::GetInstance().queueRequest([this] { updateLoyaltyChatBadgeCount(); }));
}

void AllianceControllerLoyaltyAdapter::addChatHook() {
    send_chat_hook = ChatController::GetInstance().onChat([this] { checkDailyLoyaltyChat(); });
    if (const Ref<UIChatBar> bar = UIChatBar::GetInstance())
        bar->updateBadges();
}

void AllianceControllerLoyaltyAdapter::removeChatHook() {
    // Both the flag and its timer are reset, so a later enable() starts unlocked and no old timer
    // ends a newer lockout early.
    daily_chat_lockout = false;
    lockout_timer.cancel();
    if (ChatController* chat = ChatController::Existing())
        chat->offChat(send_chat_hook);
    send_chat_hook.disconnect();
}

void AllianceControllerLoyaltyAdapter::checkDailyLoyaltyChat() {
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    // A message counts only while the chat scene shows the alliance tab and no lockout is running.
    if (!scene || scene->current_tab != UlvChatUtils::AllianceChatRoomName || daily_chat_lockout)
        return;
    if (!AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash())
        return;
    // Locked before the request goes out, so further messages stop at the check above even though
    // the action count has not changed yet.
    daily_chat_lockout = true;
    // Near the period's end the lockout lasts only until the reset.
    const double lockout = std::min(kLockoutSeconds, AllianceLoyaltyChatUtils::GetTimeTillReset());
    // With 60 seconds until the reset the lockout is 10, with 3 left it is 3, and a negative
    // remainder becomes 0.
    lockout_timer = make<ZRTimer>(std::max(0.0, lockout), [this] { daily_chat_lockout = false; });
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "increase_alliance_loyalty_chat_count", .params = Value::map()});
}

void AllianceControllerLoyaltyAdapter::createLoyaltyChatExpireTimer() {
    const double wait = AllianceLoyaltyChatUtils::GetTimeTillReset() + kExpiryDelay;
    // Each firing refreshes the badge and then starts the timer for the next period, so the chain
    // runs until the timer is cancelled. With 100 seconds until the reset it fires after 100.5,
    // just past the boundary, when the new period can be read.
    loyalty_chat_action_expire_timer = make<ZRTimer>(std::max(0.0, wait), [this] {
        updateLoyaltyChatBadgeCount();
        createLoyaltyChatExpireTimer();
    });
}

void AllianceControllerLoyaltyAdapter::addLoyaltyChatBadgeListeners() {
    queueChatJoinedListener();
    action_count_class_listener = EmpireActionCount::_addClassListener([this] { updateLoyaltyChatBadgeCount(); });
    // Holds after an earlier enable had found the record. On a first enable it is empty, and the
    // refresh at the end looks it up and attaches the listener.
    if (empire_action_count)
        empire_action_count_listener =
            empire_action_count->_addUpdateListener([this](SyncedData&) { updateLoyaltyChatBadgeCount(); });
    createLoyaltyChatExpireTimer();
    updateLoyaltyChatBadgeCount();
}

void AllianceControllerLoyaltyAdapter::removeLoyaltyChatBadgeListeners() {
    if (!chat_joined_listeners.empty()) {
        if (ChatController* chat = ChatController::Existing())
            chat->unqueueRequest(chat_joined_listeners.front());
        chat_joined_listeners.erase(chat_joined_listeners.begin());
    }
    action_count_class_listener.disconnect();
    // The record stays held for a later enable.
    empire_action_count_listener.disconnect();
    loyalty_chat_action_expire_timer.cancel();
}

void AllianceControllerLoyaltyAdapter::updateLoyaltyChatBadgeCount() {
    const int count =
        GameFeatureCohort::isActive(kFeature) && AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash() ? 1 : 0;
    // The record may not exist yet when the feature is enabled, so each refresh looks again until
    // one is found. This comes before the chat check, so the listener is attached even while there
    // is no chat.
    if (!empire_action_count) {
        if (const Ref<EmpireActionCount> record = EmpireActionCount::GetByActionUID(kAction)) {
            empire_action_count = record;
            empire_action_count_listener =
                record->_addUpdateListener([this](SyncedData&) { updateLoyaltyChatBadgeCount(); });
        }
    }
    ChatController* chat = ChatController::Existing();
    if (!chat)
        return;
    // Rooms that already have the right count are left alone, and the scene and the bar are
    // redrawn only if at least one alliance room changed.
    bool changed = false;
    for (auto& [jid, room] : chat->rooms)
        if (room.roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE && room.extra_badge_count != count) {
            room.extra_badge_count = count;
            changed = true;
        }
    // The tab bar and the HUD's chat bar show the rooms' badges as they were when they last looked.
    if (!changed)
        return;
    if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
        scene->refreshTabs();
    if (const Ref<UIChatBar> bar = UIChatBar::GetInstance())
        bar->updateBadges();
}

} // namespace veldrane
