/*
 * Holds a local table of the player's push preferences and exchanges it with the server. A fetch
 * replaces the whole table, changes are made locally, and a sync sends everything back in one
 * request. The order is therefore fetch, change, sync: a reply overwrites changes that have not
 * been sent.
 */
#include "game/app/push/PushNotifController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/net/NetController.h"

namespace veldrane {

void PushNotifController::fetchNotifs(std::function<void()> callback) {
    NetController::GetInstance().netRequest({.controller = "push",
                                             .action = "get_user_prefs",
                                             .callback =
                                                 [callback = std::move(callback)](const Value& data) {
                                                     PushNotifController::GetInstance().processServerData(data);
                                                     if (callback)
                                                         callback();
                                                 },
                                             ._noqueue = true});
}

void PushNotifController::processServerData(const Value& data) {
    notifs = data["notify"_k];
}

void PushNotifController::setNotif(Key feature, int level) {
    // A reply without "notify" leaves no table behind, so a new one is started before the level is
    // written.
    if (!notifs.isTable())
        notifs = Value::map();
    notifs.set(feature, level);
}

void PushNotifController::syncNotifs() const {
    if (!notifs.isTable() || notifs.empty())
        return;
    // The preferences travel as JSON text in one parameter: a feature "chat" at level 4 gives
    // {"notify":{"chat":4}}.
    const Value prefs = {{"notify", notifs}};
    NetController::GetInstance().netRequest(
        {.controller = "push",
         .action = "set_user_prefs",
         .params = {{"push_prefs", json::encode(prefs)}},
         .callback = [](const Value&) { log::info("Synced push prefs with server"); },
         ._noqueue = true});
}

} // namespace veldrane
