#include "framework/startup/AppDelegate.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/StackTrace.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/Net.h"
#include "framework/startup/launch/EngineSetup.h"
#include "framework/startup/launch/LaunchOptions.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/Digest.h"
#include "platform/gfx/Window.h"
#include "platform/net/Reachability.h"
#include "platform/storage/FileManager.h"

namespace veldrane {

using namespace platform;

namespace {

/// The metrics session is settled between the two sources of options, so a link cannot name it.
void applyOptionsAndNameSession() {
    ApplicationInfo& info = ApplicationInfo::GetInstance();
    if (!info.submissionBuild)
        applyOptions(parseCliArguments());
    info.metricsSessionId = ZRConfig::text("mirel_metrics_session"_k, makeUuid());
    if (info.submissionBuild || info.directDeeplinkUrl.empty())
        return;
    if (const std::optional<LaunchOptions> options = parseUrlArguments(info.directDeeplinkUrl))
        applyOptions(*options);
}

} // namespace

void AppDelegate::init() {
    ApplicationDelegate& delegate = Application::GetInstance().delegate();
    delegate.willFinishLaunching = [this] { return applicationWillFinishLaunching(); };
    delegate.didEnterBackground = applicationDidEnterBackground;
    delegate.willEnterForeground = [this] { applicationWillEnterForeground(); };
    delegate.error = applicationErrorHandler;
    delegate.warning = applicationWarningHandler;

    EngineSetup::applyEarlySettings();
    KavrinMetrics::buildDeviceInfo();
    StartupDocuments::Register();
}

bool AppDelegate::applicationWillFinishLaunching() {
    applyOptionsAndNameSession();
    EngineSetup::setDirectories();
    EngineSetup::setUpNetwork();
    EngineSetup::setUpDevice();
    gfx::WindowSettings window;
    configureRenderWindow(window);
    gfx::Window::GetInstance().configure(window);
    EngineSetup::startCrashHandler();
    EngineSetup::setUpInterface();
    launchDeployment();

    Reachability& reachability = Reachability::GetInstance();
    _networkReachable = reachability.isReachable();
    _reachability =
        reachability.statusChanged.connect([this](InternetStatus status) { onInternetReachabilityUpdate(status); });
    return true;
}

void AppDelegate::launchDeployment() {
    const std::string deployment = ZRConfig::text("deployment"_k);
    if (deployment == "rocket" || deployment == "launcher") {
        StartupDocuments::Load(deployment == "rocket" ? "rsb_menu.rml" : "games_launcher.rml");
        return;
    }
    if (Device::GetInstance().isMacOS()) {
        FileManager::GetInstance().setRootPrefix(deployment);
        if (const std::optional<std::string> script = findScriptArgument())
            return _executeScript(*script);
    }
    launchGame();
}

void AppDelegate::configureRenderWindow(gfx::WindowSettings& settings) {
    const bool stencil = ZRConfig::isOn("useStencilBuffer"_k);
    settings = {.pixelFormat = DeviceConfig::getColorFormat() == ColorFormat::RGBA8888 ? gfx::PixelFormat::Rgba8
                                                                                       : gfx::PixelFormat::Rgb565,
                .depthBits = stencil ? 24 : 16,
                .stencilBits = stencil ? 8 : 0,
                .uiScale = DeviceConfig::getUIScale(),
                .contentScale = DeviceConfig::getContentScale()};
    gfx::Window::GetInstance().setShowsMetrics(ZRConfig::isOn("debug_show_metrics_display"_k), Net::isConnected);
}

void AppDelegate::applicationDidEnterBackground() {
    log::info("AppDelegate:applicationDidEnterBackground");
    if (ZRConfig::isOn("enable_backgrounding"_k))
        return;
    log::info("AppDelegate:applicationDidEnterBackground Killing Application.  Backgrounding is disabled");
    Application::GetInstance().exit();
}

void AppDelegate::applicationWillEnterForeground() {
    log::info("AppDelegate:applicationWillEnterForeground");
    onInternetReachabilityUpdate(Reachability::GetInstance().getInternetStatus());
}

bool AppDelegate::applicationErrorHandler(const std::string& message) {
    log::error("%s", message.empty() ? "<no error msg>" : message);
    return false;
}

bool AppDelegate::applicationWarningHandler(const std::string& message) {
    log::warning("%s", message.empty() ? "<no warning msg>" : message);
    return false;
}

void AppDelegate::onInternetReachabilityUpdate(InternetStatus status) {
    log::info("AppDelegate:onInternetReachabilityUpdate: %s", status);
    const bool reachable = status != InternetStatus::NotReachable;
    if (std::exchange(_networkReachable, reachable) != reachable)
        ZRNotificationCenter::GetInstance().post(reachable ? kInternetReachableNotification
                                                           : kInternetUnreachableNotification);
}

void AppDelegate::launchGame(SelfUpdate::Bootstrap custom_bootstrap) {
    if (_launching || _launched)
        throw ScriptError("Redundant call to AppDelegate:launchGame()");
    updater = &SelfUpdate::GetInstance();
    updater->start(std::move(custom_bootstrap));
    _launching = true;
}

void AppDelegate::finishUpdate() {
    if (updater)
        std::exchange(updater, nullptr)->cleanup();
    _launched = true;
    _launching = false;
}

AppDelegate& createAppDelegate() {
    SelfUpdate::GetInstance();
    return AppDelegate::GetInstance();
}

std::string ZanduIDE_errorTraceback(const std::string& message) {
    return message + "\nstack traceback:\n" + stackTrace();
}

} // namespace veldrane
