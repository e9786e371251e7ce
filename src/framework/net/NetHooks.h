#pragma once

#include "base/Runtime.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

enum class NetActivity {
    Idle,
    /// A screen waits for a request outside the queue: show a spinner, but leave input alone.
    Waiting,
    /// The queue is at work: show the busy indicator and block input.
    Blocking,
};

/// How the request channel reaches the player.
class NetHooks : public Singleton<NetHooks> {
public:
    virtual ~NetHooks() = default;

    /// Called on each change.
    virtual void setActivity(NetActivity) {}
    /// A request failed that was neither silent nor quiet. For the kinds `Connection` and `Server`, show the network
    /// failure notice with the error's code; for the others, its text.
    virtual void showError(const NetError&) {}
    /// The server has ended the session that was logged in. Nothing but a restart brings it back.
    /// The server ended the session; `replaced` when the same player began one elsewhere.
    virtual void sessionLost(bool replaced) { (void)replaced; }
};

} // namespace veldrane
