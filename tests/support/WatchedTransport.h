#pragma once

#include "platform/net/Transport.h"

#include <memory>
#include <set>

namespace veldrane {

/// What is under way on a `WatchedTransport`. It outlives the transport for as long as a transfer or socket does.
struct TrafficInFlight {
    /// Exchanges whose answer has not been taken yet.
    int transfers = 0;
    /// Connections that are not open yet, nor closed.
    std::set<const platform::Socket*> sockets;

    bool connecting() const;
    bool quiet() const { return transfers == 0 && !connecting(); }
};

/// Passes everything on to another transport, and keeps count of what has not come back.
std::unique_ptr<platform::Transport> watchTransport(std::unique_ptr<platform::Transport> transport,
                                                    std::shared_ptr<TrafficInFlight> traffic);

} // namespace veldrane
