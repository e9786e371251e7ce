/*
 * Passes the platform's application notifications on to the listeners of the matching kind, and
 * after a return to the foreground fetches the synced records again. Foreground listeners run
 * before that fetch is requested; its end is announced separately through kSyncCompleteNotif.
 */
#include "game/app/flow/ResumeController.h"

#include "framework/data/SyncedRegistry.h"
#include "framework/net/NetSession.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

#include <memory>

namespace veldrane {

Connection ResumeController::registerFor(Kind kind, std::function<void()> callback) {
    return _listeners[static_cast<std::size_t>(kind)].connect(std::move(callback));
}

void ResumeController::init() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(platform::notifications::kApplicationInactive, [this] { notify(kInActiveNotif); });
    _observers += center.addObserver(platform::notifications::kApplicationBackground, [this] {
        // Set before the listeners run, so isPaused() already answers true to them. The foreground
        // step leaves it set; the active one clears it.
        _paused = true;
        notify(kBackgroundNotif);
    });
    _observers += center.addObserver(platform::notifications::kApplicationForeground, [this] { onForeground(); });
    _observers += center.addObserver(platform::notifications::kApplicationActive, [this] {
        _paused = false;
        notify(kActiveNotif);
    });
}

void ResumeController::onForeground() {
    notify(kForegroundNotif);
    // Without a login there is nothing to fetch, and kSyncCompleteNotif is not posted.
    if (!NetSession::IsLoggedIn())
        return;
    _resuming = true;
    // Among what the sync brings beside the records: the player's global gifts, as JSON text.
    auto values = std::make_shared<Value>(Value::map());
    // Success and failure both end here, so a failed fetch also clears _resuming and posts, with
    // whatever values had arrived.
    const auto done = guard([this, values] {
        _resuming = false;
        ZRNotificationCenter::GetInstance().post(kSyncCompleteNotif, *values);
    });
    NetSession::GetCurrent().fetchClasses(
        SyncedRegistry::GetInstance().classKeys(SyncMode::SyncRequired), done, [done](const NetError&) { done(); },
        [values](const Value& data) {
            if (data["globalgift"_k].isText())
                values->set("globalgift", data["globalgift"_k]);
        });
}

} // namespace veldrane
