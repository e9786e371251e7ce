#pragma once

#include "base/Value.h"
#include "platform/app/ZRTimer.h"
#include "platform/net/ChannelMessenger.h"

namespace veldrane {

struct KavrinOptions {
    int history = 0;
    double poll_interval = 0.05;
    /// By default the settings `kavrin_controller_appkey` and `kavrin_controller_endpoint`.
    std::optional<std::string> api_key;
    std::optional<std::string> endpoint;
    std::string rolename;
    std::string rolesecret;
};

/// Exchanges JSON messages over one publish/subscribe connection.
class KavrinController final : public Object {
public:
    using MessageHandler = std::function<void(const Value&)>;

    /// Publishes on the subscribed channel unless another is named.
    explicit KavrinController(const std::string& subscribeChannel,
                              const std::optional<std::string>& publishChannel = {}, const KavrinOptions& options = {});

    void establishConnection();
    /// Takes a table or a JSON text, and returns whether the messenger accepted it.
    bool send(const Value& message, bool withAcknowledgement = false);
    void registerMessageHandler(MessageHandler handler) { _messageHandler = std::move(handler); }
    void messageReceived(const std::string& text);
    /// For good: another connection takes another controller.
    void disconnect();

private:
    void init() override { establishConnection(); }
    void startPolling();
    void pollTimerCallback() { _dataMessenger->poll(); }

    double _pollInterval;
    Ref<platform::ChannelMessenger> _dataMessenger;
    MessageHandler _messageHandler;
    bool _initialized = false;
    ScopedTimer _pollTimer;
    Connection _messages;
};

} // namespace veldrane
