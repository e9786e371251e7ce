#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/net/Transport.h"

namespace veldrane::platform {

/// What has crossed the wire since the `Runtime` began. Sizes count bodies and messages, not headers.
struct TrafficFigures {
    std::uint64_t requests = 0;
    std::uint64_t failedRequests = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

/// Holds the transport that all clients and channels share, and drives it once a frame.
class NetworkEngine final : public Singleton<NetworkEngine> {
public:
    NetworkEngine();

    /// The system's transport, unless another has been set.
    Transport& transport();
    /// For tests. Set it before anything is sent.
    void setTransport(std::unique_ptr<Transport> transport) { _transport = std::move(transport); }

    /// Changes hold for the requests and connections that begin afterwards.
    TransportSettings settings;
    TrafficFigures traffic;
    /// Raised in each frame's network phase, once the transport has done its work.
    Signal<> polled;

private:
    std::unique_ptr<Transport> _transport;
    Connection _frame;
    Connection _idle;
};

} // namespace veldrane::platform
