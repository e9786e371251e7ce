/*
 * Sets up the metrics channel and pushes the engine's own figures into it. configure() writes the
 * server's record and then the developer's overrides into ZRConfig, and the later steps read the
 * merged settings back from there, so the order of these steps decides which source wins. The
 * publish functions gather figures from the network, start-up, content and graphics objects and
 * send them through push().
 */
#include "framework/diagnostics/KavrinMetrics.h"

#include "framework/core/containers/Counts.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "platform/content/ContentEngine.h"
#include "platform/content/ContentStorage.h"
#include "platform/diagnostics/MetricsChannel.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/net/NetworkEngine.h"

#include <algorithm>
#include <array>
#include <set>

namespace veldrane::KavrinMetrics {

using namespace platform;

namespace {

// Each name is both a key of the server record and the end of a setting's name: "appkey" is stored
// as kavrin_metrics_appkey.
constexpr std::array<const char*, 5> kConnectionFields = {"appkey", "endpoint", "channel", "role_name", "role_secret"};

Value setting(const std::string& field) {
    return ZRConfig::get("kavrin_metrics_" + field);
}

std::set<std::string> idsOf(const Value& list) {
    std::set<std::string> ids;
    for (const Value& id : list.items())
        ids.insert(id.text());
    return ids;
}

void setSetting(const std::string& field, const Value& value) {
    ZRConfig::set("kavrin_metrics_" + field, value);
}

// The record's per_message_deflate is not stored here; configure() passes it to connect() as a
// fallback.
void adoptServerRecord(const Value& record) {
    ZRConfig::set("enable_kavrin_metrics"_k, record["enable"_k]);
    for (const std::string field : kConnectionFields)
        setSetting(field, record[field]);
}

// Replaces the same connection fields, and also stores a compression setting, which connect()
// consults along with the server's value.
void adoptDeveloperSettings() {
    for (const std::string field : kConnectionFields)
        setSetting(field, ZRConfig::get("mirel_metrics_" + field));
    setSetting("per_message_deflate", ZRConfig::get("mirel_metrics_per_message_deflate"_k));
}

void connect(const Value& serverDeflate) {
    // If one connection field is unset, the channel is not configured: an endpoint without a
    // role_secret is not enough.
    if (!std::all_of(kConnectionFields.begin(), kConnectionFields.end(),
                     [](const char* field) { return setting(field).truthy(); }))
        return;
    // The server's compression value is compared with false, not tested for truth, so an absent
    // value makes the fallback true.
    MetricsChannel::GetInstance().configure(
        {.endpoint = setting("endpoint").text(),
         .appKey = setting("appkey").text(),
         .publishChannel = setting("channel").text(),
         .roleName = setting("role_name").text(),
         .roleSecret = setting("role_secret").text(),
         .perMessageDeflate = ZRConfig::isOn("kavrin_metrics_per_message_deflate"_k, serverDeflate != Value(false))});
}

/// Drawing is two-dimensional and uses no shaders, which leaves little to tell.
Value describeGraphics(const gfx::GraphicsDevice& device) {
    return {{"version", "2D"},
            {"vendor", "n/a"},
            {"maxVertexTextureUnits", 0},
            {"combinedTextureImageUnits", 1},
            {"maxTextureSize", device.maxTextureSize},
            {"maxVertexUniformVectors", 0},
            {"instancingSupported", false},
            {"extensions", ""},
            {"fidelityOverride", SelfUpdateUtils::GetInstance().getFidelityOverride().value_or("n/a")}};
}

} // namespace

void buildDeviceInfo() {
    MetricsChannel::GetInstance().buildDeviceInfo();
}

void configure(const Value& serverRecord) {
    // Without a record, the settings already in ZRConfig stay in use.
    if (serverRecord)
        adoptServerRecord(serverRecord);
    // Comes after the server record, so that the developer's values replace it.
    if (ZRConfig::isOn("mirel_metrics_local_override"_k))
        adoptDeveloperSettings();
    connect(serverRecord["per_message_deflate"_k]);

    MetricsChannel& channel = MetricsChannel::GetInstance();
    if (const Value blacklist = setting("blacklist"))
        channel.setBlacklist(idsOf(blacklist));
    // The general rates go in first and the override after them; swapped, the general ones would
    // come last.
    channel.setRateControl(Counts::fromValue(setting("rate_control")));
    channel.setRateControl(Counts::fromValue(setting("rate_control_override")));
    // The present state is the fallback. Switching comes last, so that a channel turned on here
    // already has its blacklist and rates.
    channel.enable(ZRConfig::isOn("enable_kavrin_metrics"_k, channel.isEnabled()));
}

void push(std::string_view id, const Value& data) {
    MetricsChannel::GetInstance().push(id, data);
}

void publishTrafficFigures() {
    // The figures are sent as they stand and not reset here, so two calls with no traffic between
    // them send the same numbers.
    const TrafficFigures& traffic = NetworkEngine::GetInstance().traffic;
    push("engine_network_traffic_id", {{"requests", traffic.requests},
                                       {"failed_requests", traffic.failedRequests},
                                       {"bytes_sent", traffic.bytesSent},
                                       {"bytes_received", traffic.bytesReceived}});
}

void publishEngineStartup() {
    const SelfUpdateUtils& startup = SelfUpdateUtils::GetInstance();
    push("engine_set_cdn_idx_id", {{"cdn_idx", startup.getManifestCdnIdx()}});
    push("engine_set_asset_build_id", {{"asset_build_id", startup.getManifestAssetBuildId()}});
    // Sent when opening the storage led to a reset, with the error as the reason.
    if (const ContentStorage& storage = ContentEngine::GetInstance().storage(); storage.wasResetOnOpen())
        push("engine_content_storage_error_id", {{"reason", storage.getOpenError()}});
    // Looked up with find, so a run without a graphics device skips this metric.
    if (const auto* device = Runtime::find<gfx::GraphicsDevice>())
        push("engine_graphics_device_info", describeGraphics(*device));
}

void publishContentIntegrityCheck() {
    // The id alone tells of the failure, so the table is empty; a check that did not fail pushes
    // nothing.
    if (SelfUpdateUtils::GetInstance().didContentIntegrityCheckFail())
        push("engine_content_integrity_check_error_id", Value::map());
}

} // namespace veldrane::KavrinMetrics
