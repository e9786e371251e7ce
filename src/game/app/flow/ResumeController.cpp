#include "game/app/flow/ResumeController.h"

#include "framework/data/SyncedRegistry.h"
#include "framework/net/NetSession.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

Connection ResumeController::registerFor(Kind kind, std::function<void()> callback) {
    return _listeners[static_cast<std::size_t>(kind)].connect(std::move(callback));
}

void ResumeController::init() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _observers += center.addObserver(platform::notifications::kApplicationInactive, [this] { notify(kInActiveNotif); });
    _observers += center.addObserver(platform::notifications::kApplicationBackground, [this] {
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
    if (!NetSession::IsLoggedIn())
        return;
    _resuming = true;
    const auto done = guard([this] {
        _resuming = false;
        ZRNotificationCenter::GetInstance().post(kSyncCompleteNotif);
    });
    NetSession::GetCurrent().fetchClasses(SyncedRegistry::GetInstance().classKeys(SyncMode::SyncRequired), done,
                                          [done](const NetError&) { done(); });
}

} // namespace veldrane
