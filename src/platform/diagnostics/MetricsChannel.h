#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "platform/net/ChannelMessenger.h"

#include <map>
#include <set>

namespace veldrane::platform {

/// Sends named metrics to the metrics service, in the network phase of the frame. Those pushed before it is configured
/// wait, so that the blacklist, the limits and the switch that come with the configuration hold for them too.
class MetricsChannel final : public Singleton<MetricsChannel> {
public:
    MetricsChannel();

    void buildDeviceInfo();
    /// Replaces any earlier connection.
    void configure(MessengerOptions options);
    const std::optional<MessengerOptions>& getConfiguration() const { return _options; }
    /// A disabled channel drops what it is given. It starts enabled.
    void enable(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    /// The ids that are never sent.
    void setBlacklist(std::set<std::string> ids) { _blacklist = std::move(ids); }
    /// From id to the least number of seconds between two of its metrics; 0 lifts the limit. Other ids keep theirs.
    void setRateControl(const std::map<std::string, double, std::less<>>& limits);
    void setGenericAttribute(Key key, Value value) { _attributes.set(key, std::move(value)); }

    /// The payload is a table or its JSON text.
    void push(std::string_view id, const Value& payload);

    /// Raised for each push, whether or not the metric is going to be sent.
    Signal<std::string_view, const Value&> pushed;

private:
    struct Metric {
        std::string id;
        double time;
        std::string message;
    };

    bool admit(const Metric& metric);
    void flush();

    std::optional<MessengerOptions> _options;
    Ref<ChannelMessenger> _messenger;
    std::deque<Metric> _waiting;
    std::set<std::string> _blacklist;
    std::map<std::string, double> _intervals;
    std::map<std::string, double> _lastSent;
    Value _device;
    Value _attributes = Value::map();
    bool _enabled = true;
    Connection _frame;
};

} // namespace veldrane::platform
