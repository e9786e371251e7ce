#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <deque>
#include <optional>
#include <string>

namespace veldrane::platform {

class RealTimeChannel;

struct MessengerOptions {
    /// A WebSocket address.
    std::string endpoint;
    std::string appKey;
    std::string publishChannel;
    /// Empty to publish only.
    std::string subscribeChannel;
    /// How many past messages to deliver on subscribing.
    int history = 0;
    std::string roleName;
    std::string roleSecret;
    bool perMessageDeflate = true;
};

/// One connection to a publish/subscribe service, such as the one that takes the metrics.
class ChannelMessenger final : public Object {
public:
    explicit ChannelMessenger(MessengerOptions options);

    /// Begins to connect. False when the endpoint or the application key is missing.
    bool initialize();
    void disconnect();

    /// Messages wait while the connection is down; one that asks for an acknowledgement is repeated on each new
    /// connection until it gets it. False before `initialize`, and when too many are waiting.
    bool send(std::string message, bool withAcknowledgement = false);
    /// Raises `messageReceived` for each message that has arrived.
    void poll();

    Signal<const std::string&> messageReceived;

private:
    struct Outgoing {
        std::string message;
        /// Set when the service is to acknowledge the message.
        std::optional<double> id;
    };

    void _onConnected();
    void _onText(const std::string& text);
    void _publish(Outgoing outgoing);

    MessengerOptions _options;
    Ref<RealTimeChannel> _channel;
    std::deque<Outgoing> _unconfirmed;
    std::deque<std::string> _inbox;
    double _lastId = 0;
};

} // namespace veldrane::platform
