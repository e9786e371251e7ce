/*
 * Routes errors, warnings and noisy types to the log, to alerts or to metrics, depending on the
 * build. Submission builds publish a noisy type as a metric with crash data attached, and other
 * builds show it as an alert. The shared state holds the alert flag and the handler that
 * `InstallNoisytypes` picks.
 */
#include "framework/diagnostics/crashes/ErrorHandler.h"

#include "base/Log.h"
#include "base/StackTrace.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/diagnostics/crashes/CrashHandler.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/ZrengineClient.h"
#include "framework/scene/navigation/UINavScene.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/DeveloperAlerts.h"

namespace veldrane::ErrorHandler {

using gfx::DeveloperAlerts;

namespace {

constexpr double kRestartTimeout = 5;

struct State {
    bool forceCrash = true;
    Handler onNoisyType;
};

bool isSubmissionBuild() {
    return platform::ApplicationInfo::GetInstance().submissionBuild;
}

} // namespace

void SetForceLuaCrash(bool force) {
    Runtime::get<State>().forceCrash = force;
}

// The flag decides only the type under which the alert is raised; the text is the same either way.
void ShowSimpleErrorAlert(std::string_view text) {
    ZrengineClient::AlertInfo(
        Runtime::get<State>().forceCrash ? DeveloperAlerts::kNoisyTypes : DeveloperAlerts::kUncategorized, text);
}

bool zrApplicationErrorHandler(const std::string& message) {
    const std::string text = message.empty() ? "<no error msg>" : message;
    log::critical("%s", text);
    ShowSimpleErrorAlert(text);
    // The player gets a restart dialog only in a submission build whose setting
    // `allow_submission_redbox` is off.
    if (isSubmissionBuild() && !ZRConfig::isOn("allow_submission_redbox"_k))
        gfx::showRestartDialog({.timeout = kRestartTimeout,
                                .title = localize("restart_title"),
                                .body = localize("restart_body"),
                                .button = localize("restart_button")});
    return true;
}

bool zrApplicationWarningHandler(const std::string& message) {
    const std::string text = message.empty() ? "<no warning msg>" : message;
    // The log gets the text up to the backtrace marker. Without a marker, `find` gives `npos` and
    // the whole text is logged. The alert below shows the full text in both cases.
    log::criticalWithTags({"Zandu"}, "%s", text.substr(0, text.find("=== Backtrace: ===")));
    ZrengineClient::AlertInfo(DeveloperAlerts::kUncategorized, text);
    return true;
}

void submission_error_handler(const std::string& traceback, std::string_view metricId) {
    // Null when the active scene is of another kind; the document is then reported as absent.
    const auto navigation = SceneManager::GetInstance().getActiveScene().as<UINavScene>();
    const Value crashData = CrashHandler::getLuaCrashData();
    Metrics::PublishLegacy(metricId,
                           {{"traceback", traceback},
                            {"task_scheduler_context", crashData["TaskSchedulerContext"_k]},
                            {"current_document", navigation ? navigation->getCurrentDocumentName() : std::nullopt},
                            {"last_rte", crashData["Last RTE"_k]}});
}

void nonsubmission_error_handler(const std::string& traceback, std::string_view) {
    ShowSimpleErrorAlert(traceback);
}

Handler getErrorHandler() {
    return isSubmissionBuild() ? submission_error_handler : nonsubmission_error_handler;
}

void InstallNoisytypes() {
    // The choice is made once and stored, so `ReportNoisyType` doesn't ask for the build again.
    Runtime::get<State>().onNoisyType = getErrorHandler();
}

void ReportNoisyType(const std::string& message) {
    // An empty handler tests false, which is the case until `InstallNoisytypes` has run.
    if (const Handler handler = Runtime::get<State>().onNoisyType)
        handler(message + '\n' + stackTrace(), "game_noisytypes_id");
    else
        log::warning("%s", message);
}

} // namespace veldrane::ErrorHandler
