/*
 * Holds one table of push preferences, from feature name to level, that the push section reads and
 * changes. Init empties it and fills it from PushNotifController when the fetch is done. Toggle
 * writes each change to the controller and the table, and Close has the controller sync.
 */
#include "game/app/push/PushNotificationSetting.h"

#include "base/Runtime.h"
#include "game/app/push/PushNotifController.h"

namespace veldrane::PushNotificationSetting {
namespace {

struct State final : Singleton<State> {
    /// Absent before the first Init; the controller's own table once its reply has come.
    Value notif_values;
};

Value& notifValues() {
    return State::GetInstance().notif_values;
}

} // namespace

void Init(std::function<void()> init_callback) {
    notifValues() = Value::map();
    PushNotifController::GetInstance().fetchNotifs([init_callback = std::move(init_callback)] {
        notifValues() = PushNotifController::GetInstance().getNotifs();
        if (init_callback)
            init_callback();
    });
}

bool IsOn(Key feature_name) {
    return notifValues().isTable() && notifValues()[feature_name] == PUSH_NOTIF_LEVEL_SOUND;
}

void Toggle(Key feature_name) {
    const Value& values = notifValues();
    if (!values.isTable() || values[feature_name].isAbsent())
        return;
    const int level = values[feature_name] == PUSH_NOTIF_LEVEL_NONE ? PUSH_NOTIF_LEVEL_SOUND : PUSH_NOTIF_LEVEL_NONE;
    PushNotifController::GetInstance().setNotif(feature_name, level);
    notifValues().set(feature_name, level);
}

void Close() {
    // From Init until the reply the table is an empty map, so closing in that time sends nothing.
    if (notifValues().isTable() && !notifValues().empty())
        PushNotifController::GetInstance().syncNotifs();
}

} // namespace veldrane::PushNotificationSetting
