#include "game/city/empire/EventReceipt.h"
#include "game/app/PlayerContext.h"

#include "framework/net/NetController.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/LazyEventManager.h"
#include "game/city/defense/CityWallController.h"
#include "game/hud/PopupHelper.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::EventReceipt {

namespace {

struct WaitingNotices {
    std::vector<Connection> observers;
};

/// A notice waits for the tutorial to end, and for the pages that the player reads to go, which it would cover.
void afterTutorial(void (*show)()) {
    if (!PlayerContext::tutorialLeads())
        return PopupHelper::showOutsidePages(show);
    Runtime::get<WaitingNotices>().observers.push_back(ZRNotificationCenter::GetInstance().addOneTimeObserver(
        PlayerContext::kTutorialEndedNotification,
        [show](const Notification&) { PopupHelper::showOutsidePages(show); }));
}

/// A popup that was refused never closes, and would hold up the other notices for good.
void endTurnUnless(const Ref<rml::Document>& opened) {
    if (!opened)
        LazyEventManager::onEnd();
}

/// Returns whether there is a popup for that kind which ends the notice's turn.
bool show(int kind) {
    switch (kind) {
    case kEventKickedOutFromWonder: showKickedOutFromWonderNotice(); return true;
    case kEventKickedOutFromTimeOut: showKickedOutFromTimeOutNotice(); return true;
    case kEventKickedOutFromBuff: showKickedOutFromBuffNotice(); return true;
    case kEventRelocatedFromWallZeroHealth: CityWallController::GetInstance().tryShowRelocatedPopup(); return false;
    default: return false;
    }
}

} // namespace

void receive(const Value& notice) {
    NetController::GetInstance().netRequest(
        {.controller = "EventReceipt", .action = "sign_in", .params = {{"receipt_id", notice["id"_k]}}});
    // A defeat is told only as it happens, never as a missed notice.
    if (const int kind = notice["reason"_k].integer(); kind == kEventKickedOutFromDefeat)
        showKickedOutFromDefeatNotice();
    else
        show(kind);
}

void login_callback(const Value& response) {
    const Value missed = response["missed_events"_k];
    for (const auto& [key, ignored] : missed.fields()) {
        LazyEventManager::add([kind = Value(key).integer()] {
            if (!show(kind))
                LazyEventManager::onEnd();
        });
    }
}

void showKickedOutFromWonderNotice() {
    afterTutorial([] {
        endTurnUnless(CommonPopups::Confirm(
            {.title = CommonPopups::kNoticeTitle,
             .content = "wonder_notice_city_destroyed_text",
             .cancel_title = "btn_close",
             .ok_title = "wonder_notice_btn_go",
             .ok_func = [] { ZRNotificationCenter::GetInstance().post(UINavScene::kOpenStoreNotification); },
             .onunload_func = LazyEventManager::onEnd}));
    });
}

void showKickedOutFromTimeOutNotice() {
    afterTutorial([] {
        endTurnUnless(CommonPopups::Error({.title = "cross_kingdom_warrant_title",
                                           .description = "cross_kingdom_warrant_description",
                                           .onunload_func = LazyEventManager::onEnd}));
    });
}

void showKickedOutFromBuffNotice() {
    afterTutorial([] {
        endTurnUnless(CommonPopups::Error(
            {.description = "notice_city_teleport_from_buff", .onunload_func = LazyEventManager::onEnd}));
    });
}

void showKickedOutFromDefeatNotice() {
    afterTutorial([] {
        CommonPopups::Ok({.title = "special_kingdom_kicked_title", .description = "special_kingdom_kicked_notice"});
    });
}

} // namespace veldrane::EventReceipt
