#pragma once

#include "base/Runtime.h"
#include "framework/net/NetRequest.h"

#include <vector>

namespace veldrane {

namespace platform {
class ApiSession;
}

/// The player's session with the game server.
class NetSession final : public Singleton<NetSession> {
public:
    static NetSession& GetCurrent() { return GetInstance(); }
    static bool IsLoggedIn() { return GetCurrent()._loggedIn; }

    /// Goes on with the game session that was started on this API session.
    void adopt(const platform::ApiSession& startedOn);
    platform::ApiSession& getApiSession();

    /// Logs in and opens the real-time channel. `onLoggedIn` gets the login answer. A failure is not shown.
    void login(NetCallback onLoggedIn, NetErrorCallback onError);
    /// Fetches all records of these synced classes. `onApplied` runs once they are in place. A failure is not shown.
    /// `onData` gets the answer's own data, before the records.
    void fetchClasses(const std::vector<std::string>& classKeys, std::function<void()> onApplied,
                      NetErrorCallback onError, std::function<void(const Value& data)> onData = {});
    /// Ends the session that the server no longer knows: closes the real-time channel and tells the hooks, once;
    /// `replaced` when the player's start elsewhere ended it.
    void expire(bool replaced = false);
    /// The error with which the server turns away a session that the player's start elsewhere ended.
    static constexpr std::string_view kReplaced = "session_replaced";

    /// 0 before the login.
    std::int64_t getUserId() const { return _userId; }

private:
    void _onLogin(const Value& answer);

    Ref<platform::ApiSession> _apiSession;
    std::int64_t _userId = 0;
    bool _loggedIn = false;
};

} // namespace veldrane
