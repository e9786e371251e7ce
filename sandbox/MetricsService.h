#pragma once

#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <deque>
#include <vector>

namespace veldrane::sandbox {

/// The publish/subscribe service that takes the client's metrics. Its keys are made anew at each start.
class MetricsService {
public:
    MetricsService();

    /// The `kavrin_metrics` record for a service that listens at `endpoint`.
    Value configuration(const std::string& endpoint) const;
    Site::MessageHandler openSocket();
    /// The most recent messages, as a list of `{channel, message}`.
    Value history() const;

private:
    struct Publication {
        std::string channel;
        std::string message;
    };

    struct Subscriber {
        std::string channel;
        std::weak_ptr<Peer> peer;
    };

    bool _greet(const std::shared_ptr<Peer>& peer, const Value& hello);
    void _publish(Peer& from, const Value& frame);

    std::string _appKey;
    std::string _secret;
    std::deque<Publication> _history;
    std::vector<Subscriber> _subscribers;
};

} // namespace veldrane::sandbox
