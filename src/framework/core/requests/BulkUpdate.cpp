/*
 * Tells open lists through two notifications when a bulk change begins and ends. A handler goes to
 * REQUESTING at the request, then to PROCESSING if the answer changed data or back to IDLE if not,
 * and `tryToCompleteBulkUpdate` ends PROCESSING.
 */
#include "framework/core/requests/BulkUpdate.h"

#include "base/Log.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

void BulkUpdateUtils::requestBulkUpdate() {
    ZRNotificationCenter::GetInstance().post(kRequestBulkUpdateNotification);
}

void BulkUpdateUtils::receiveBulkUpdate(bool changed) {
    ZRNotificationCenter::GetInstance().post(kReceiveBulkUpdateNotification, {{"changed", changed}});
}

void BulkUpdateHandler::onBulkUpdateLoad() {
    _state = State::IDLE;
    // Loading again must not leave two observers for one notification.
    _observers.clear();
    auto& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(kRequestBulkUpdateNotification, [this] { _state = State::REQUESTING; });
    _observers += center.addObserver(kReceiveBulkUpdateNotification, [this](const Notification& notification) {
        onReceive(notification.userInfo["changed"_k].truthy());
    });
}

bool BulkUpdateHandler::tryToCompleteBulkUpdate() {
    if (_state != State::PROCESSING)
        return false;
    _state = State::IDLE;
    return true;
}

void BulkUpdateHandler::onReceive(bool changed) {
    // Requests are not counted: the first answer ends the wait. A handler loaded after the request
    // is IDLE and takes the answer for an unexpected one.
    if (_state == State::REQUESTING)
        _state = changed ? State::PROCESSING : State::IDLE;
    else
        log::warning("Received bulk update without a pending request");
}

} // namespace veldrane
