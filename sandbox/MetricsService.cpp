#include "sandbox/MetricsService.h"

#include "base/Json.h"
#include "platform/device/Digest.h"

namespace veldrane::sandbox {
namespace {

constexpr std::size_t kHistoryLength = 1000;
constexpr const char* kRole = "client";

std::string messageFrame(const std::string& channel, const std::string& message) {
    return json::encode({{"action", "message"}, {"channel", channel}, {"message", message}});
}

} // namespace

MetricsService::MetricsService() : _appKey(platform::makeUuid()), _secret(platform::makeUuid()) {}

Value MetricsService::configuration(const std::string& endpoint) const {
    return {{"enable", true},       {"appkey", _appKey},  {"endpoint", endpoint},
            {"channel", "metrics"}, {"role_name", kRole}, {"role_secret", _secret}};
}

Site::MessageHandler MetricsService::openSocket() {
    return [this, admitted = false](const std::shared_ptr<Peer>& peer, const std::string& text) mutable {
        const Value frame = json::decode(text).value_or(Value());
        if (frame["action"] == "hello")
            admitted = _greet(peer, frame);
        if (!admitted)
            peer->close();
        else if (frame["action"] == "publish")
            _publish(*peer, frame);
    };
}

Value MetricsService::history() const {
    Value list = Value::list();
    for (const auto& [channel, message] : _history)
        list.push({{"channel", channel}, {"message", message}});
    return list;
}

bool MetricsService::_greet(const std::shared_ptr<Peer>& peer, const Value& hello) {
    if (hello["appkey"] != _appKey || hello["role"] != kRole || hello["secret"] != _secret)
        return false;
    const std::string channel = hello["subscribe"].text();
    if (channel.empty())
        return true;

    _subscribers.push_back({channel, peer});
    auto first = _history.end();
    for (int wanted = hello["history"].integer(); wanted > 0 && first != _history.begin();)
        wanted -= (--first)->channel == channel ? 1 : 0;
    for (; first != _history.end(); ++first)
        if (first->channel == channel)
            peer->send(messageFrame(channel, first->message));
    return true;
}

void MetricsService::_publish(Peer& from, const Value& frame) {
    const auto& [channel, message] = _history.emplace_back(frame["channel"].text(), frame["message"].text());
    if (frame["id"])
        from.send(json::encode({{"action", "ack"}, {"id", frame["id"]}}));
    std::erase_if(_subscribers, [](const Subscriber& subscriber) { return subscriber.peer.expired(); });
    for (const Subscriber& subscriber : _subscribers)
        if (subscriber.channel == channel)
            subscriber.peer.lock()->send(messageFrame(channel, message));
    if (_history.size() > kHistoryLength)
        _history.pop_front();
}

} // namespace veldrane::sandbox
