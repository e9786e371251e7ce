#pragma once

#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <deque>
#include <vector>

namespace veldrane::sandbox {

/// The publish/subscribe service that takes the client's metrics, and carries the remote control of development
/// clients. Its keys are made anew at each start. Two roles may connect: the client, and the controller (a test
/// tool) that alone may publish on the channel of remote-control commands.
class MetricsService {
public:
    MetricsService();

    /// The `kavrin_metrics` record for a service that listens at `endpoint`.
    Value configuration(const std::string& endpoint) const;
    Site::MessageHandler openSocket();
    /// The configuration keys of the client's remote-control channel, for a service at `endpoint`.
    Value remoteControlConfiguration(const std::string& endpoint) const;
    /// What a test tool on this machine needs to connect as the controller.
    Value controllerCredentials(const std::string& endpoint) const;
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

    /// The role that the greeting proves, or empty.
    std::string _greet(const std::shared_ptr<Peer>& peer, const Value& hello);
    void _publish(Peer& from, const std::string& role, const Value& frame);

    std::string _appKey;
    std::string _secret;
    std::string _controllerSecret;
    std::deque<Publication> _history;
    std::vector<Subscriber> _subscribers;
};

} // namespace veldrane::sandbox
