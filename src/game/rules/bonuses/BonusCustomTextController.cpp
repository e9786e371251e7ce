/*
 * Takes in custom bonus texts by two routes, a live event and the notification of a completed
 * sync. init subscribes to both, and each ends in load, which merges the new texts into those
 * held.
 */
#include "game/rules/bonuses/BonusCustomTextController.h"

#include "base/Json.h"
#include "framework/net/RTE.h"
#include "game/app/flow/ResumeController.h"

namespace veldrane {

void BonusCustomTextController::init() {
    _connections += RTE::addObserver(std::string(RTE_EVENT_TYPE),
                                     [this](const std::string&, const Value& payload) { load(payload); });
    _connections += ZRNotificationCenter::GetInstance().addObserver(
        ResumeController::kSyncCompleteNotif, [this](const Notification& notification) { syncComplete(notification); });
}

void BonusCustomTextController::load(const Value& texts) {
    for (const auto& [uid, text] : texts.fields())
        _customTexts.set(uid, text);
}

void BonusCustomTextController::syncComplete(const Notification& notification) {
    // The sync carries the texts as a JSON string; if it does not decode, the held texts stay as
    // they were.
    if (const std::optional<Value> texts = json::decode(notification.userInfo["bonus_custom_text"].text()))
        load(*texts);
}

} // namespace veldrane
