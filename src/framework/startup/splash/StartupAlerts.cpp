/*
 * Shows the native alerts for a lost network, a full disk and the back button, and notes their
 * creation in the crash log. The network alert is the only one with state: its reference marks it
 * as open, and closing it while the network is still gone brings up a new one. The other two are
 * static and leave the outcome to their callbacks.
 */
#include "framework/startup/splash/StartupAlerts.h"

#include "base/Log.h"
#include "framework/diagnostics/KavrinMetrics.h"
#include "framework/engine/Localizator.h"
#include "platform/app/Application.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/NativeCrashHandler.h"
#include "platform/net/Reachability.h"

namespace veldrane {

using namespace platform;

namespace {

void appendCrashLog(std::string_view line) {
    NativeCrashHandler::GetInstance().appendLog(line);
}

// Only Confirm leaves the game; any other result has no effect beyond the log line.
void onExitDismissed(gfx::AlertResult result) {
    appendCrashLog("Enter SelfUpdateUtils:onExitDismissed()");
    if (result == gfx::AlertResult::Confirm)
        Application::GetInstance().exit();
}

} // namespace

void StartupAlerts::showReachabilityAlert() {
    if (_reachabilityAlert)
        return;
    appendCrashLog("Creating alert: error_internet_unreachable_title");
    _reachabilityAlert =
        gfx::Alert::Show({.title = localize("error_internet_unreachable_title"),
                          .message = localize("error_internet_unreachable_message"),
                          .confirmText = localize("error_internet_unreachable_button_title"),
                          .onDismissed = [this](gfx::AlertResult) { onReachabilityAlertDismissed(); }});
}

void StartupAlerts::dismissReachabilityAlert() {
    if (_reachabilityAlert)
        _reachabilityAlert->dismiss(gfx::AlertResult::Cancel);
}

void StartupAlerts::cleanup() {
    dismissReachabilityAlert();
    _reachabilityAlert = nullptr;
}

void StartupAlerts::onReachabilityAlertDismissed() {
    appendCrashLog("Enter SelfUpdateUtils:onReachabilityAlertDismissed()");
    // The reference is emptied before a new alert is shown, because showReachabilityAlert returns
    // at once while it is set. If it was already empty, as after cleanup, no new alert appears.
    if (std::exchange(_reachabilityAlert, nullptr) && !Reachability::GetInstance().isReachable())
        showReachabilityAlert();
}

// Any way of closing the alert runs the callback, since the result is ignored. The metric goes out
// as soon as the alert is requested, without waiting for the user. A need of 157286400 bytes is
// shown as 150.00.
void StartupAlerts::alertStorageError(std::function<void()> callback) {
    const double mebibytes =
        static_cast<double>(ContentEngine::GetInstance().getRequiredSpaceForDownload()) / (1024 * 1024);
    appendCrashLog("Creating alert: error_disk_space_title");
    gfx::Alert::Show(
        {.title = localize("error_disk_space_title"),
         .message = localize("error_disk_space_message", {{"space_required", formatText("%.2f", mebibytes)}}),
         .confirmText = localize("error_disk_space_button_title"),
         .onDismissed = [callback = std::move(callback)](gfx::AlertResult) { callback(); }});
    KavrinMetrics::push("engine_selfupdate_storage_error_id", {{"required_space_for_download", mebibytes}});
}

void StartupAlerts::onBackPressed() {
    log::info("SelfUpdate: back pressed");
    appendCrashLog("Create Alert: alert_backpressed_title");
    gfx::Alert::Show({.title = localize("alert_backpressed_title"),
                      .message = localize("alert_backpressed_message"),
                      .confirmText = localize("alert_backpressed_confim_text"),
                      .cancelText = localize("alert_backpressed_cancel_text"),
                      .dismissible = true,
                      .onDismissed = onExitDismissed});
}

} // namespace veldrane
