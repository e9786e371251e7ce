/*
 * Sends a metric's fields, together with the registered metadata, to the platform's channel.
 */
#include "framework/diagnostics/Metrics.h"

#include "base/Log.h"
#include "platform/diagnostics/MetricsChannel.h"

namespace veldrane::Metrics {

namespace {

struct Metadata {
    Value fields = Value::map();
};

} // namespace

void Publish(std::string_view name, Value data) {
    PublishLegacy(formatText("game_%s_id", name), std::move(data));
}

void PublishLegacy(std::string_view id, Value data) {
    // A payload that isn't a table becomes an empty one, so the metric still goes out with its
    // metadata.
    if (!data.isTable())
        data = Value::map();
    for (const auto& [name, value] : data.fields()) {
        // The check only logs: the metric is pushed all the same. Tables inside a field aren't
        // searched.
        if (value.isFunction() || value.isObject())
            log::critical("Metrics field %s has invalid value of type '%s'. Must be one of %s: %s", name,
                          value.isFunction() ? "function" : "object", "string, number, boolean, table", value);
    }
    data.table()->merge(*Runtime::get<Metadata>().fields.table());
    platform::MetricsChannel::GetInstance().push(id, data);
}

void RegisterMetadata(std::string_view key, const Value& value) {
    platform::MetricsChannel::GetInstance().setGenericAttribute(key, value);
    Runtime::get<Metadata>().fields.set(key, value);
}

} // namespace veldrane::Metrics
