#include "framework/startup/session/ClientData.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/session/AndroidAdId.h"
#include "framework/startup/session/ZRUtilities.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/ExternalServices.h"
#include "platform/net/Reachability.h"
#include "platform/storage/FileManager.h"

namespace veldrane::ClientData {

using namespace platform;

namespace {

constexpr std::string_view kNotText = "*** NON-STRING VALUE ***";

struct Overrides {
    Value values = Value::map();
};

Value ifKnown(const std::string& text) {
    return text.empty() ? Value() : Value(text);
}

Value mebibytes(std::uint64_t bytes) {
    return bytes == 0 ? Value() : Value(static_cast<double>(bytes) / (1024 * 1024));
}

void layOver(Value& data, const Value& fields) {
    for (const auto& [key, value] : fields.fields())
        data.set(key, value);
}

Value identity(const DeviceDescription& device) {
    const ApplicationInfo& info = ApplicationInfo::GetInstance();
    return {{"adjust_app_token", ifKnown(Attribution::GetInstance().appToken)},
            {"advertisingId", ifKnown(info.advertisingId)},
            {"isAdvertisingTrackingEnabled", info.advertisingTrackingEnabled},
            {"idForVendor", ifKnown(device.vendorId)},
            {"mac", ifKnown(device.macAddress)},
            {"platform", ifKnown(device.platform)},
            {"model", ifKnown(device.model)},
            {"device", ifKnown(device.hardwareModel)},
            {"osname", ifKnown(device.osName)},
            {"osbuild", ifKnown(device.osBuild)},
            {"osversion", ifKnown(device.osVersion)},
            {"user_info", ifKnown(device.userInfo)},
            {"session_country", ifKnown(device.country)},
            {"version", info.version},
            {"version_code", info.versionCode},
            {"bundle_id", info.bundleId},
            {"language", ifKnown(device.language)},
            {"osTimezone", ifKnown(device.timeZone)}};
}

Value screen(const DeviceDescription& device) {
    const ScreenSize pixels = Device::GetInstance().getResolution();
    const ScreenSize view = device.screenSize;
    return {{"resolution_width", pixels.width},
            {"resolution_height", pixels.height},
            {"resolution_view_width", view.width},
            {"resolution_view_height", view.height},
            {"screen_size", formatText("%dx%d", pixels.width, pixels.height)},
            {"view_size", formatText("%dx%d", view.width, view.height)}};
}

Value syncFigures() {
    const SelfUpdateProfile& profile = SelfUpdateProfile::GetInstance();
    return {{"payload_size", profile.contentSyncPayloadSize},
            {"manifest_download_time", profile.g_manifestTotalTime},
            {"manifest_decode_time", profile.g_manifestDecodeTime},
            {"presync_time", profile.g_preSyncTotalTime},
            {"sync_time", profile.g_syncTime},
            {"synced_file_count", profile.g_syncedFiles},
            {"sync_error_count", profile.g_syncErrorCount},
            {"sync_failed_patches_count", profile.g_syncFailedPatchesCount}};
}

Value storage() {
    const auto sizes = FileManager::GetInstance().getFileSystemAttributes().value_or(FileSystemAttributes());
    return {{"storage_free", mebibytes(sizes.freeStorage)},
            {"internal_free_storage", mebibytes(sizes.freeStorage)},
            {"storage_total", mebibytes(sizes.totalStorage)},
            {"memory_total", mebibytes(sizes.totalMemory)},
            {"storage_used_app", mebibytes(sizes.storageUsedByApp)}};
}

std::string familyString() {
    Device& device = Device::GetInstance();
    return device.isMacOS() ? "ios" : device.getFamilyString();
}

Value launch(const DeviceDescription& device) {
    ApplicationInfo& info = ApplicationInfo::GetInstance();
    const std::optional<ScreenSize> aspect = Device::GetInstance().getAspectRatio();
    return {{"DirectDeeplinkURL", ifKnown(info.directDeeplinkUrl)},
            {"ReferralData", ifKnown(info.referralData)},
            {"family_string", familyString()},
            {"fidelity", DeviceConfig::getFidelity()},
            {"layout", device.layout == DeviceLayout::Tablet ? "tablet" : "phone"},
            {"aspect_ratio", aspect ? Value(formatText("%d:%d", aspect->width, aspect->height)) : Value()},
            {"splash_screen", DeviceConfig::getSplash()},
            {"carrier", ifKnown(device.carrier)},
            {"connection_type", getConnectionType()},
            {"opcode", getOpcode()},
            {"install_media", ZRConfig::text("qd_account_login_method"_k)},
            {"isAppFirstOpen", info.isFirstOpen()},
            {"sms_session", ifKnown(info.metricsSessionId)},
            {"preloaded_app", ZRConfig::text("preloaded_app"_k, "None")}};
}

Value android(const DeviceDescription& device) {
    const AndroidDescription& android = device.android;
    const AndroidAdId::Cached adId = AndroidAdId::GetInstance().retrieveCachedAndroidAdId();
    return {{"manufacturer", ifKnown(device.manufacturer)},
            {"android_id", ifKnown(android.androidId)},
            {"imei", ifKnown(android.imei)},
            {"serial", ifKnown(android.serial)},
            {"adid", adId.adid},
            {"adid_error", adId.adid_error},
            {"adid_delay", adId.adid_delay},
            {"brand", ifKnown(android.brand)},
            {"product_name", ifKnown(android.productName)},
            {"design_name", ifKnown(android.designName)},
            {"cpu_abi", ifKnown(android.cpuAbi)},
            {"cpu_abis", Value::listOf(android.cpuAbis)},
            {"screen_size_class", ifKnown(android.screenSizeClass)},
            {"screen_density", android.screenDensity},
            {"screen_density_class", ifKnown(android.screenDensityClass)},
            {"aspect_ratio_class", ifKnown(android.aspectRatioClass)},
            {"connection_type_detailed", Value::listOf(android.connectionDetails)},
            {"iap_country", ""}};
}

Value launchOptions() {
    const Value& options = ApplicationInfo::GetInstance().launchOptions;
    Value texts = options.isTable() ? Value::map() : Value();
    for (const auto& [key, value] : options.fields()) {
        if (!value.isText())
            log::error("OPTION - %s %s", key, kNotText);
        texts.set(key, value.isText() ? value : Value(kNotText));
    }
    return texts;
}

} // namespace

Value getClientData() {
    const DeviceDescription& device = Device::GetInstance().description();
    Value data = identity(device);
    for (const Value& part : {screen(device), syncFigures(), storage(), launch(device)})
        layOver(data, part);
    if (DeviceConfig::isAndroidDevice())
        layOver(data, android(device));
    if (familyString() == "ios")
        data.set("iap_country", PurchaseService::GetInstance().countryCode);
    data.set("launch_options", launchOptions());
    layOver(data, Runtime::get<Overrides>().values);
    layOver(data, ZRConfig::get("client_data_overrides"_k));
    return data;
}

std::string asJson() {
    return json::encode(getClientData());
}

void setClientDataOverrides(const Value& values) {
    layOver(Runtime::get<Overrides>().values, values);
}

std::string_view getConnectionType() {
    switch (Reachability::GetInstance().getInternetStatus()) {
    case InternetStatus::NotReachable: return "unreachable";
    case InternetStatus::ReachableViaWiFi: return "wifi";
    case InternetStatus::ReachableViaMobile: return "cell";
    }
    return "unknown";
}

} // namespace veldrane::ClientData
