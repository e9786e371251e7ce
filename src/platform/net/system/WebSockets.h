#pragma once

#include "platform/net/Transport.h"

namespace veldrane::platform {

/// WebSocket connections over Boost.Beast, driven by `poll` on the caller's thread.
class WebSockets {
public:
    WebSockets();

    std::unique_ptr<Socket> connect(const SocketRequest& request, const TransportSettings& settings);
    void poll();

private:
    struct Loop;

    std::shared_ptr<Loop> _loop;
};

} // namespace veldrane::platform
