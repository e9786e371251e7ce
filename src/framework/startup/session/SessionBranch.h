#pragma once

#include "framework/startup/session/AppSessionData.h"

namespace veldrane {

/// The half of the start-up that loads the stored credential and starts a game session with it.
class SessionBranch {
public:
    /// Does not call back when the branch fails, or when the server's patch takes over.
    void startSession(std::function<void()> onComplete);

    /// Whether the server has answered.
    bool isCompleted() const { return _data.start_session_resp.isPresent(); }
    const BootstrapData& bootstrapData() const { return _data; }

private:
    void onCredentialLoaded(const std::optional<platform::Credential>& credential);
    void requestStartSession(platform::HttpParams params);
    void processStartSession(const Value& response);
    void keepAnUnknownToken(const std::string& handedOut);

    BootstrapData _data;
    std::function<void()> _onComplete;
    Connection _credentialLoad;
    /// The client token that the session start sent.
    std::string _sentToken;
};

} // namespace veldrane
