#pragma once

#include "platform/net/Transport.h"

namespace veldrane::platform {

/// HTTP and HTTPS exchanges over libcurl. Downloads take turns, so that they never hold up other requests.
class HttpTransfers {
public:
    HttpTransfers();

    std::unique_ptr<Transfer> start(const HttpRequest& request, const TransportSettings& settings);
    void poll();
    void feedDownloads(double seconds);

private:
    class Exchange;
    class Pool;

    std::shared_ptr<Pool> _pool;
};

} // namespace veldrane::platform
