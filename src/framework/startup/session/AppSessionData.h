#pragma once

#include "base/Runtime.h"
#include "platform/net/ApiSession.h"
#include "platform/storage/SecureStores.h"

namespace veldrane {

/// What the start-up hands to the game.
struct BootstrapData {
    Ref<platform::ApiSession> apisession;
    /// The credential that was stored before the session started.
    std::optional<platform::Credential> client_credential;
    Value start_session_resp;
};

/// Keeps that for the rest of the run.
class AppSessionData final : public Singleton<AppSessionData> {
public:
    void start(BootstrapData data) { _data = std::move(data); }

    const Ref<platform::ApiSession>& getApiSession() const { return _data.apisession; }
    Ref<platform::ApiSession> popApiSession() { return std::exchange(_data.apisession, nullptr); }
    const Value& getStartSessionResp() const { return _data.start_session_resp; }

    /// The server's, or else the one that was stored.
    std::optional<platform::Credential> getCredential() const {
        const auto fromServer = platform::Credential::FromValue(_data.start_session_resp["credential"_k]);
        return fromServer ? fromServer : _data.client_credential;
    }

private:
    BootstrapData _data;
};

} // namespace veldrane
