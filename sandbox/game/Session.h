#pragma once

#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <deque>

namespace veldrane::sandbox {

/// A client's game session: its key, its socket, and the messages that it has yet to acknowledge.
class Session {
public:
    /// Passes each frame on its way to the socket, and may change it.
    using Filter = std::function<std::string(std::string)>;

    explicit Session(Filter filter = {});

    const std::string& key() const { return _key; }
    bool isConnected() const { return !_peer.expired(); }

    void post(Value message);
    void acknowledge(std::int64_t seq);
    const std::deque<Value>& unacknowledged() const { return _outbox; }

    /// Pushes to this socket from now on, beginning with all that is unacknowledged.
    void connect(const std::shared_ptr<Peer>& peer);
    /// Pushes the unacknowledged messages that the socket has not had yet.
    void push();
    /// Tells the socket that the session is over, since the player began another.
    void end();

    /// The error of a session that the player's later start ended.
    static constexpr std::string_view kReplaced = "session_replaced";
    /// Tells the socket that its session is unknown, or was ended by a later one, and closes it.
    static void TurnAway(Peer& peer, bool replaced = false);

private:
    std::string _key;
    Filter _filter;
    std::deque<Value> _outbox;
    std::int64_t _lastSeq = 0;
    std::int64_t _pushedSeq = 0;
    std::weak_ptr<Peer> _peer;
};

} // namespace veldrane::sandbox
