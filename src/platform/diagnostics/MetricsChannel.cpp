/*
 * Queues metrics as encoded JSON and sends them through a messenger once a frame. push() announces
 * the metric and fills the queue; flush() empties it, creates the messenger when first needed and
 * lets admit() apply the blacklist and the rate limits. Until configure() has supplied options,
 * the queue just grows up to kMostWaiting.
 */
#include "platform/diagnostics/MetricsChannel.h"

#include "base/Json.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/Clock.h"
#include "platform/device/Device.h"

namespace veldrane::platform {

namespace {

constexpr std::size_t kMostWaiting = 500;

} // namespace

MetricsChannel::MetricsChannel()
    : _frame(Application::GetInstance().onPhase(FramePhase::Network, [this] { flush(); })) {}

void MetricsChannel::buildDeviceInfo() {
    const DeviceDescription& device = Device::GetInstance().description();
    _device = {{"family", Device::GetInstance().getFamilyString()},
               {"model", device.model},
               {"os_name", device.osName},
               {"os_version", device.osVersion},
               {"app_version", ApplicationInfo::GetInstance().version}};
}

void MetricsChannel::configure(MessengerOptions options) {
    // The member is emptied, so the next flush with something to send connects with the new
    // options.
    if (_messenger)
        std::exchange(_messenger, nullptr)->disconnect();
    _options = std::move(options);
}

void MetricsChannel::setRateControl(const std::map<std::string, double, std::less<>>& limits) {
    for (const auto& [id, seconds] : limits)
        _intervals[id] = seconds;
}

void MetricsChannel::push(std::string_view id, const Value& payload) {
    // Text that is not valid JSON is passed on as plain text.
    const Value data = payload.isText() ? json::decode(payload.view()).value_or(payload) : payload;
    pushed(id, data);
    if (!_enabled || _waiting.size() >= kMostWaiting)
        return;
    const Clock& clock = Clock::GetInstance();
    const Value message = {{"id", id},
                           {"session", ApplicationInfo::GetInstance().metricsSessionId},
                           {"time", clock.getServerTime()},
                           {"device", _device},
                           {"attributes", _attributes},
                           {"data", data}};
    // Encoding here fixes the attributes and server time as they were at the push. The system time
    // is kept apart for admit().
    _waiting.push_back({std::string(id), clock.getSystemTime(), json::encode(message)});
}

bool MetricsChannel::admit(const Metric& metric) {
    if (_blacklist.contains(metric.id))
        return false;
    const auto interval = _intervals.find(metric.id);
    if (interval == _intervals.end())
        return true;
    // A first metric is inserted with its own time and passes. With an interval of 10 s and one
    // sent at 0, a metric at 6 is refused and leaves the stored time alone, so one at 10 passes.
    const auto [last, first] = _lastSent.try_emplace(metric.id, metric.time);
    if (!first && metric.time - last->second < interval->second)
        return false;
    last->second = metric.time;
    return true;
}

void MetricsChannel::flush() {
    if (!_enabled)
        _waiting.clear();
    if (!_options || _waiting.empty())
        return;
    if (!_messenger) {
        _messenger = make<ChannelMessenger>(*_options);
        _messenger->initialize();
    }
    // The queue is taken out first, so a push made while sending waits for the next flush instead
    // of changing the range under the loop.
    for (Metric& metric : std::exchange(_waiting, {})) {
        if (admit(metric))
            _messenger->send(std::move(metric.message));
    }
}

} // namespace veldrane::platform
