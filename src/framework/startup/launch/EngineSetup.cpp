#include "framework/startup/launch/EngineSetup.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/StartupHooks.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/EngineSettings.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/device/TranslationEngine.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkEngine.h"
#include "platform/net/Reachability.h"
#include "platform/rml/Scroller.h"
#include "platform/scenegraph/camera/GestureScroller.h"
#include "platform/storage/Files.h"

namespace veldrane::EngineSetup {

using namespace platform;

namespace {

constexpr double kMaxFrameRate = 1000;
constexpr double kFallbackFrameRate = 30;
constexpr int kLargestTextureOfSimpleDevices = 8200;

void copyIfSet(Key key, std::string& setting) {
    setting = ZRConfig::text(key, setting);
}

void copyIfItExists(Key key, std::string& directory) {
    const std::optional<std::string> path = ZRConfig::get(key).optionalText();
    if (path && files::isDirectory(*path))
        directory = *path;
    else if (path)
        log::info("AppDelegate:applicationWillFinishLaunching ZRConfig.%s set but non-existent.", key.text());
}

/// By its name or its number.
void setLogLevel(const Value& wanted) {
    for (int number = 0; number <= static_cast<int>(log::Level::Critical); ++number) {
        const auto level = static_cast<log::Level>(number);
        if (wanted == number || strings::lower(wanted.view()) == strings::lower(log::levelName(level)))
            log::showOnConsole(level);
    }
}

InternetStatus spoofedStatus(const Value& type) {
    if (type == "wifi")
        return InternetStatus::ReachableViaWiFi;
    return type == "cell" ? InternetStatus::ReachableViaMobile : InternetStatus::NotReachable;
}

double chooseFrameRate() {
    const double rate = ZRConfig::number("frame_rate"_k, DeviceConfig::getFrameRate());
    if (rate > 0 && rate <= kMaxFrameRate)
        return rate;
    log::error("frame_rate too small: %s", rate);
    return kFallbackFrameRate;
}

} // namespace

void applyEarlySettings() {
    ApplicationInfo& info = ApplicationInfo::GetInstance();
    info.autocorrectSuggestionBar =
        ZRConfig::isOn("enable_autocorrect_suggestion_bar"_k, info.autocorrectSuggestionBar);
    info.objectTracking = info.objectTracking || ZRConfig::isOn("enable_object_tracking"_k);
    setLogLevel(ZRConfig::get("override_log_level"_k));
    copyIfSet("deployment"_k, info.gameId);
}

void setDirectories() {
    ApplicationInfo& info = ApplicationInfo::GetInstance();
    copyIfSet("project_directory"_k, info.projectDirectory);
    copyIfSet("engine_directory"_k, info.engineDirectory);
    copyIfItExists("sales_directory"_k, info.salesDirectory);
    copyIfSet("assets"_k, info.assetsSuffix);
    copyIfItExists("asset_framework_directory"_k, info.assetFrameworkDirectory);
}

void setUpNetwork() {
    copyIfSet("asset_tracker_server"_k, EngineSettings::GetInstance().assetTrackerServer);
    if (const Value type = ZRConfig::get("spoof_network_type"_k))
        Reachability::GetInstance().overrideInternetStatus(spoofedStatus(type));
    TransportSettings& transport = NetworkEngine::GetInstance().settings;
    copyIfSet("debugProxyEndpoint"_k, transport.proxy);
    copyIfSet("trusted_certificate"_k, transport.trustedCertificate);
}

void setUpDevice() {
    TranslationEngine::GetInstance().setLocalizationEnabled(ZRConfig::isOn("enable_localization"_k, true));
    Application::GetInstance().setUpdateInterval(1 / chooseFrameRate());

    gfx::GraphicsDevice& graphics = gfx::GraphicsDevice::GetInstance();
    graphics.lowResolution3d = ZRConfig::isOn("lores_3d_rendering_enabled"_k, graphics.lowResolution3d);
    graphics.lowResolution3dScale =
        ZRConfig::number("lores_3d_rendering_resolution_scale"_k, graphics.lowResolution3dScale);
    graphics.effectScale = DeviceConfig::getEffectScale();

    Device& device = Device::GetInstance();
    device.setCapabilities(DeviceConfig::getCapabilitiesFlag());
    device.setShaderComplexity(graphics.maxTextureSize > kLargestTextureOfSimpleDevices ? ShaderComplexity::High
                                                                                        : ShaderComplexity::Low);
    input::Input::GetInstance().setTouchRadius(DeviceConfig::getTouchRadiusInPoints());
}

void startCrashHandler() {
    log::info("Starting crash handler");
    NativeCrashHandler& handler = NativeCrashHandler::GetInstance();
    handler.start();
    const ApplicationInfo& info = ApplicationInfo::GetInstance();
    handler.set(CrashSlot::AdvertisingId, info.advertisingId);
    handler.set(CrashSlot::BundleId, info.bundleId);
    handler.set(CrashSlot::GameId, info.gameId);
    if (std::optional<std::string> dsn = ZRConfig::get("lua_sentry_dsn"_k).optionalText())
        handler.setDsn(std::move(*dsn));
    handler.reportPreviousCrash();
}

void setUpInterface() {
    EngineSettings& settings = EngineSettings::GetInstance();
    // The remote debugger exposes every document: a store build never links it, whatever its configuration says.
    settings.remoteDebugger =
        !ApplicationInfo::GetInstance().submissionBuild && ZRConfig::isOn("chrome_remote_debugger"_k);
    settings.eventTracker = ZRConfig::isOn("event_tracker"_k);
    copyIfSet("redbox_alert_level"_k, settings.developerAlertLevel);
    if (ZRConfig::isOn("disable_ui_inertia_scroll"_k)) {
        rml::Scroller::SetInertiaEnabled(false);
        scenegraph::GestureScroller::SetInertiaEnabled(false);
    }
    if (ZRConfig::isOn("enable_automation_service"_k))
        DeveloperHooks::GetInstance().startAutomationService(
            ZRConfig::get("automation_service_port"_k).optionalInteger());
}

} // namespace veldrane::EngineSetup
