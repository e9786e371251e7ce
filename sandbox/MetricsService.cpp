/*
 * Passes published messages between sockets that have proved a role, and keeps recent ones for
 * those who subscribe later. Each socket has a handler from openSocket that remembers its role: a
 * "hello" goes to _greet, which checks the secrets, subscribes and replays, and a "publish" goes
 * to _publish. The handlers share one history and one list of subscribers.
 */
#include "sandbox/MetricsService.h"

#include "base/Json.h"
#include "platform/device/Digest.h"

namespace veldrane::sandbox {
namespace {

constexpr std::size_t kHistoryLength = 1000;
constexpr const char* kRole = "client";
constexpr const char* kControllerRole = "controller";
constexpr const char* kCommandChannel = "remote_control";
constexpr const char* kAnswerChannel = "remote_control_answers";

std::string messageFrame(const std::string& channel, const std::string& message) {
    return json::encode({{"action", "message"}, {"channel", channel}, {"message", message}});
}

} // namespace

MetricsService::MetricsService()
    : _appKey(platform::makeUuid()), _secret(platform::makeUuid()), _controllerSecret(platform::makeUuid()) {}

Value MetricsService::configuration(const std::string& endpoint) const {
    return {{"enable", true},       {"appkey", _appKey},  {"endpoint", endpoint},
            {"channel", "metrics"}, {"role_name", kRole}, {"role_secret", _secret}};
}

Value MetricsService::remoteControlConfiguration(const std::string& endpoint) const {
    return {{"kavrin_rc_endpoint", endpoint},
            {"kavrin_rc_appkey", _appKey},
            {"kavrin_rc_publish_channel", kAnswerChannel},
            {"kavrin_rc_subscribe_channel", kCommandChannel},
            {"kavrin_rc_role_name", kRole},
            {"kavrin_rc_role_secret", _secret}};
}

// The channels mirror those in remoteControlConfiguration: the controller publishes where the
// client subscribes, and the reverse. The controller's secret is handed out here and not in the
// client's configurations.
Value MetricsService::controllerCredentials(const std::string& endpoint) const {
    return {{"endpoint", endpoint},        {"appkey", _appKey},          {"role", kControllerRole},
            {"secret", _controllerSecret}, {"publish", kCommandChannel}, {"subscribe", kAnswerChannel}};
}

Site::MessageHandler MetricsService::openSocket() {
    // The role lives in the closure and outlasts a single message, hence mutable. The closure also
    // holds this, so the service must outlive its sockets.
    return [this, role = std::string()](const std::shared_ptr<Peer>& peer, const std::string& text) mutable {
        const Value frame = json::decode(text).value_or(Value());
        if (frame["action"] == "hello")
            role = _greet(peer, frame);
        // A socket that says who it is may stay; any other is closed.
        if (!role.empty() && !peer->admit())
            role.clear();
        // A failed "hello" empties the role, so even a socket that was accepted earlier is closed
        // by a wrong second greeting.
        if (role.empty())
            peer->close();
        else if (frame["action"] == "publish")
            _publish(*peer, role, frame);
    };
}

Value MetricsService::history() const {
    Value list = Value::list();
    for (const auto& [channel, message] : _history)
        list.push({{"channel", channel}, {"message", message}});
    return list;
}

std::string MetricsService::_greet(const std::shared_ptr<Peer>& peer, const Value& hello) {
    const bool client = hello["role"] == kRole && hello["secret"] == _secret;
    const bool controller = hello["role"] == kControllerRole && hello["secret"] == _controllerSecret;
    if (hello["appkey"] != _appKey || (!client && !controller))
        return {};
    const std::string role = client ? kRole : kControllerRole;
    const std::string channel = hello["subscribe"].text();
    if (channel.empty())
        return role;

    _subscribers.push_back({channel, peer});
    // Walks back from the newest message until enough of this channel are found or the history
    // ends. With channels a, b, a, a and 2 wanted for a, it stops at the third entry; with 3
    // wanted it passes b and reaches the first. The loop after it then sends them oldest first.
    auto first = _history.end();
    for (int wanted = hello["history"].integer(); wanted > 0 && first != _history.begin();)
        wanted -= (--first)->channel == channel ? 1 : 0;
    for (; first != _history.end(); ++first)
        if (first->channel == channel)
            peer->send(messageFrame(channel, first->message));
    return role;
}

void MetricsService::_publish(Peer& from, const std::string& role, const Value& frame) {
    // Only the controller gives remote-control commands; a client that tries is not heard.
    if (frame["channel"] == kCommandChannel && role != kControllerRole)
        return;
    // Both names refer into the stored entry, so it has to stay in the history until the sends
    // below are done.
    const auto& [channel, message] = _history.emplace_back(frame["channel"].text(), frame["message"].text());
    if (frame["id"])
        from.send(json::encode({{"action", "ack"}, {"id", frame["id"]}}));
    // Expired peers must go first, since the loop below uses the result of lock() without a check.
    std::erase_if(_subscribers, [](const Subscriber& subscriber) { return subscriber.peer.expired(); });
    for (const Subscriber& subscriber : _subscribers)
        if (subscriber.channel == channel)
            subscriber.peer.lock()->send(messageFrame(channel, message));
    // Each call adds one message, so removing one is enough to get from 1001 back to 1000.
    if (_history.size() > kHistoryLength)
        _history.pop_front();
}

} // namespace veldrane::sandbox
