#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "platform/net/Transport.h"

#include <map>

namespace veldrane::platform {

/// Runs any number of requests side by side without blocking the frame. Each handler is called exactly once, in the
/// network phase of a frame, unless its request is cancelled. Requests are cancelled when the client is released.
class HttpClient final : public Object {
public:
    using RequestId = std::uint64_t;

    HttpClient();

    /// The handler may be empty.
    RequestId enqueueRequest(const HttpRequest& request, HttpHandler handler);
    void cancel(RequestId id) { _pending.erase(id); }
    void cancelAll() { _pending.clear(); }
    std::size_t pendingCount() const { return _pending.size(); }

private:
    struct Pending {
        std::unique_ptr<Transfer> transfer;
        HttpHandler handler;
    };

    void _deliverResponses();

    std::map<RequestId, Pending> _pending;
    RequestId _lastId = 0;
    Connection _poll;
};

} // namespace veldrane::platform
