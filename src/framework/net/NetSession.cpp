/*
 * Keeps the state of the player's session: login sets it, `expire` clears it, and `IsLoggedIn`
 * reads it. Both requests here go through NetController past the queue and silently, so a failure
 * reaches the caller's error callback and the log. A `NoSession` error is the exception: while
 * logged in, it makes NetController call `expire`.
 */
#include "framework/net/NetSession.h"

#include "base/Log.h"
#include "framework/chat/ChatConnection.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "platform/app/Application.h"
#include "platform/net/ApiSession.h"

namespace veldrane {

void NetSession::adopt(const platform::ApiSession& startedOn) {
    // Only the key is taken over. The user id and the logged-in flag stay as they are until a
    // login answer sets them.
    getApiSession().setSessionKey(startedOn.getSessionKey());
}

platform::ApiSession& NetSession::getApiSession() {
    // Made on first use, so "ssl_server" must be configured before the first call.
    if (!_apiSession)
        _apiSession = make<platform::ApiSession>(ZRConfig::text("ssl_server"));
    return *_apiSession;
}

void NetSession::login(NetCallback onLoggedIn, NetErrorCallback onError) {
    auto onAnswer = [this, onLoggedIn = std::move(onLoggedIn)](const Value& answer) {
        // Goes first, so that `onLoggedIn` already finds the user id and the logged-in flag set.
        _onLogin(answer);
        if (onLoggedIn)
            onLoggedIn(answer);
    };
    NetController::GetInstance().netRequest({.controller = "login",
                                             .action = "login",
                                             .callback = std::move(onAnswer),
                                             ._onError = std::move(onError),
                                             ._noqueue = true,
                                             ._silent = true});
}

void NetSession::fetchClasses(const std::vector<std::string>& classKeys, std::function<void()> onApplied,
                              NetErrorCallback onError, std::function<void(const Value& data)> onData) {
    // The records follow the callback, in the same frame, and they are all that the server has of those classes.
    auto onAnswer = [classKeys, onApplied = std::move(onApplied), onData = std::move(onData)](const Value& data) {
        if (onData)
            onData(data);
        // Must begin inside the callback: NetController looks for a census right after it,
        // delivers the records and ends the census. If `onData` throws, no census begins and
        // `onApplied` is not scheduled.
        SyncedRegistry::GetInstance().beginCensus(classKeys);
        // The records are delivered only after this callback returns, so a direct call would still
        // see the old ones.
        if (onApplied)
            platform::Application::GetInstance().callAtEndOfFrame(onApplied);
    };
    NetController::GetInstance().netRequest({.controller = "sync",
                                             .action = "get",
                                             .params = {{"classes", Value::listOf(classKeys)}},
                                             .callback = std::move(onAnswer),
                                             ._onError = std::move(onError),
                                             ._noqueue = true,
                                             ._silent = true});
}

void NetSession::expire(bool replaced) {
    // Both channels close even when no login is on record.
    Net::disconnect();
    chat::ChatConnection::GetInstance().disconnect();
    // Cleared before the hook runs, so the hook sees a logged-out session and a second call stops
    // here.
    if (!std::exchange(_loggedIn, false))
        return;
    log::warning("The server has ended the game session");
    NetHooks::GetInstance().sessionLost(replaced);
}

void NetSession::_onLogin(const Value& answer) {
    _loggedIn = true;
    _userId = answer["user_id"_k].integer64();
    // An answer without an environment leaves the configured one in place.
    if (const Value environment = answer["environment"_k])
        ZRConfig::set("environment", environment);
    // A server without a real-time channel leaves the address out, or empty.
    if (const auto url = answer["realtime_url"_k].optionalText(); url && !url->empty())
        Net::connect(*url);
    chat::ChatConnection::GetInstance().connectFrom(answer["chat"_k]);
}

} // namespace veldrane
