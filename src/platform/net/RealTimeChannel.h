#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "platform/net/Transport.h"

namespace veldrane::platform {

/// A WebSocket that stays up for as long as it is held. When the connection fails or ends it is made again after 1, 2,
/// 4 ... 30 seconds.
class RealTimeChannel final : public Object {
public:
    explicit RealTimeChannel(SocketRequest request);

    bool isConnected() const { return _connected; }
    /// False when there is no connection; nothing is kept for later.
    bool send(std::string text);

    /// Raised for each new connection, before its first message.
    Signal<> connected;
    Signal<const std::string&> messageReceived;
    /// Raised when a connection that was open has ended, before the next attempt is scheduled.
    Signal<> disconnected;

private:
    void _update();
    void _connect();
    void _scheduleReconnect();

    SocketRequest _request;
    std::unique_ptr<Socket> _socket;
    bool _connected = false;
    double _attemptTime = 0;
    double _delay = 0;
    Connection _poll;
};

} // namespace veldrane::platform
