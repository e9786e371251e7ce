#pragma once

#include "base/Runtime.h"
#include "framework/net/NetHooks.h"
#include "framework/net/NetRequest.h"

#include <deque>
#include <map>

namespace veldrane {

namespace platform {
struct HttpResponse;
}

/// The request channel to the game server.
///
/// Queued requests go out one at a time, in order, behind the busy indicator. For a request whose owner lives exactly
/// one callback runs, in a later frame. A request that may have reached the server is never sent again; when its
/// answer is lost, a ping of the session fetches what the server changed in the meantime.
class NetController final : public Singleton<NetController> {
public:
    RequestMarker netRequest(NetRequest request);
    /// For a request that a screen waits for: it shows as activity even outside the queue.
    RequestMarker waitRequest(NetRequest request);
    RequestMarker netWaitRequest(NetRequest request) { return waitRequest(std::move(request)); }

    /// False again by the time the request's callback runs.
    bool isPending(RequestMarker marker) const { return _pending.contains(marker.id); }
    std::size_t pendingCount() const { return _pending.size(); }
    NetActivity getActivity() const { return _activity; }
    /// While a request that is not a quiet one is on its way or its answer is being taken: what changes meanwhile
    /// may be what the player asked for, where a change that comes alone came of itself.
    bool awaitsAnswer() const;

private:
    struct Pending {
        NetRequest request;
        NetActivity activity = NetActivity::Idle;
        double sendTime = 0;
    };

    RequestMarker _submit(NetRequest request, NetActivity outsideQueue);
    void _send(std::uint64_t id);
    void _complete(std::uint64_t id, const platform::HttpResponse& response);
    void _updateActivity();

    std::map<std::uint64_t, Pending> _pending;
    /// The first one is in flight.
    std::deque<std::uint64_t> _queue;
    std::uint64_t _lastId = 0;
    NetActivity _activity = NetActivity::Idle;
    /// Answers to requests that are not quiet ones being taken now.
    int _answering = 0;
    Lifetime _lifetime;
};

} // namespace veldrane
