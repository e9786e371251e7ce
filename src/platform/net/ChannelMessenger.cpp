/*
 * Publishes and receives messages as JSON frames over one real-time channel. Outgoing messages
 * that could not be sent, or that await an acknowledgement, stay in `_unconfirmed` and are
 * published again on each new connection. Incoming ones collect in `_inbox` until the owner calls
 * `poll`. `initialize` must come before `send`, and `disconnect` drops both queues.
 */
#include "platform/net/ChannelMessenger.h"

#include "base/Json.h"
#include "platform/net/RealTimeChannel.h"

namespace veldrane::platform {
namespace {

constexpr std::size_t kMaxWaitingMessages = 1000;

} // namespace

ChannelMessenger::ChannelMessenger(MessengerOptions options) : _options(std::move(options)) {}

bool ChannelMessenger::initialize() {
    if (_options.endpoint.empty() || _options.appKey.empty())
        return false;
    if (!_channel) {
        _channel = make<RealTimeChannel>(SocketRequest{_options.endpoint, _options.perMessageDeflate});
        _channel->connected.connect([this] { _onConnected(); }).keep();
        _channel->messageReceived.connect([this](const std::string& text) { _onText(text); }).keep();
    }
    return true;
}

void ChannelMessenger::disconnect() {
    _channel.reset();
    _unconfirmed.clear();
    _inbox.clear();
}

bool ChannelMessenger::send(std::string message, bool withAcknowledgement) {
    // Unsent and unacknowledged messages count together against the limit, so missing
    // acknowledgements alone can make this refuse.
    if (!_channel || _unconfirmed.size() >= kMaxWaitingMessages)
        return false;
    _publish({std::move(message), withAcknowledgement ? std::optional(++_lastId) : std::nullopt});
    return true;
}

void ChannelMessenger::poll() {
    const Ref<ChannelMessenger> keepAlive(this);
    while (!_inbox.empty()) {
        // Moved out and removed before the signal, because a receiver may call `disconnect` or
        // `poll`, which change the queue.
        const std::string message = std::move(_inbox.front());
        _inbox.pop_front();
        messageReceived.emit(message);
    }
}

void ChannelMessenger::_onConnected() {
    // The hello goes out before any waiting message. Its history count is used once: with 10, the
    // first connection asks for 10 past messages and later ones for 0, so a reconnect does not ask
    // for them again.
    _channel->send(json::encode({{"action", "hello"},
                                 {"appkey", _options.appKey},
                                 {"role", _options.roleName},
                                 {"secret", _options.roleSecret},
                                 {"subscribe", _options.subscribeChannel},
                                 {"history", std::exchange(_options.history, 0)}}));
    // The queue is emptied first, since `_publish` puts back each message that fails again or
    // still needs its acknowledgement.
    for (Outgoing& outgoing : std::exchange(_unconfirmed, {}))
        _publish(std::move(outgoing));
}

void ChannelMessenger::_onText(const std::string& text) {
    // Malformed text becomes an empty value, whose action matches neither case, so it is ignored.
    const Value frame = json::decode(text).value_or(Value());
    const std::string action = frame["action"_k].text();
    if (action == "message")
        _inbox.push_back(frame["message"_k].text());
    else if (action == "ack")
        std::erase_if(_unconfirmed, [&](const Outgoing& outgoing) { return outgoing.id == frame["id"_k].number(); });
}

void ChannelMessenger::_publish(Outgoing outgoing) {
    const bool sent = _channel->send(json::encode({{"action", "publish"},
                                                   {"channel", _options.publishChannel},
                                                   {"message", outgoing.message},
                                                   {"id", outgoing.id}}));
    if (!sent || outgoing.id)
        _unconfirmed.push_back(std::move(outgoing));
}

} // namespace veldrane::platform
