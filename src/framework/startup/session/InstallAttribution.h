#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "platform/net/ApiSession.h"

namespace veldrane {

/// Starts the attribution service, and tells the game server of the link through which the player installed the game.
/// Such a link may arrive at any time, also long after the start-up.
class InstallAttribution final : public Singleton<InstallAttribution> {
public:
    void init();

    /// Takes the JSON text of `{client_token, user_id}`.
    static void updatePostInitialize(std::string parameters);
    /// Sends the report once, and ignores its outcome.
    void performDeeplinkUpdate(const std::string& partner, const Value& deeplink_data);

private:
    Ref<platform::ApiSession> _session;
    Connection _arrival;
};

} // namespace veldrane
