/*
 * Connects the diagnostics tools to the rest of the program in separate stages. Install puts a
 * hooks object into the Runtime, through which scenes and tasks reach the tools without naming
 * them, and starts recording clicks and suspensions. Register makes the debugging documents known.
 * Start redirects application and scheduler errors to ErrorHandler and then initialises the crash,
 * budget and memory tools.
 */
#include "framework/diagnostics/Diagnostics.h"

#include "base/Log.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/diagnostics/crashes/CrashHandler.h"
#include "framework/diagnostics/crashes/CrashLogAggregator.h"
#include "framework/diagnostics/crashes/ErrorHandler.h"
#include "framework/diagnostics/crashes/UnexpectedTerminationHandler.h"
#include "framework/diagnostics/memory/AppDebugDrawer.h"
#include "framework/diagnostics/memory/AppHealthMetric.h"
#include "framework/diagnostics/memory/AppMemAllocStack.h"
#include "framework/diagnostics/memory/AppMemGcBalancer.h"
#include "framework/diagnostics/performance/AppFps.h"
#include "framework/diagnostics/performance/PerfBudgetHandler.h"
#include "framework/diagnostics/performance/ZRPerformanceMetrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/ui/views/MVCView.h"
#include "platform/app/Application.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/input/InputNotifications.h"

namespace veldrane::Diagnostics {

namespace {

/// Scenes and tasks still call in while the `Runtime` ends, when nothing is left to tell.
bool isRunning() {
    return !Runtime::isShuttingDown();
}

// Each override hands its call to one tool. Those that test isRunning() drop the call while the
// Runtime ends, because they look up or feed objects that may be gone by then; the others pass it
// on in any state.
class Hooks final : public DiagnosticsHooks {
    void setCrashData(std::string_view key, std::string_view value) override {
        if (isRunning())
            CrashHandler::setCrashData(key, value);
    }
    void action_log(std::string_view text) override {
        if (isRunning())
            UserActions::GetInstance().action_log(text);
    }
    void recordScriptError(std::string_view text) override {
        if (isRunning())
            UserActions::GetInstance().addData({{"event", "script_error"}, {"message", text}});
    }
    // Controller and action are joined into one message: "shop" and "buy" give "shop:buy".
    void recordRequest(std::string_view controller, std::string_view action) override {
        if (isRunning())
            UserActions::GetInstance().addData(
                {{"event", "request"}, {"message", formatText("%s:%s", controller, action)}});
    }

    void trackScene(std::string_view scene) override { AppMemAllocStack::SetActiveScene(scene); }
    void trackDocumentPush(std::string_view scene, std::string_view document) override {
        AppMemAllocStack::PushUI(scene, document);
    }
    void trackDocumentPop(std::string_view scene) override {
        if (isRunning())
            AppMemAllocStack::PopUI(scene);
    }
    void reportUIChange(const std::optional<std::string>& previous, std::string_view current) override {
        AppHealthMetric::Trigger(previous, current);
    }
    void addToUIHistory(std::string_view message) override {
        if (isRunning())
            CrashLogAggregator::AddToLog(CrashLogAggregator::UIHistory, message);
    }
    void setMetricsTag(std::string_view tag) override { ZRPerformanceMetrics::setMetricsTag(std::string(tag)); }

    // The level is compared for equality, so errors and warnings are not sent as events. The
    // shutdown test is made for each line, since lines can still be logged while the Runtime ends.
    Connection _criticalLines = log::addSink([](const log::Line& line) {
        if (line.level == log::Level::Critical && isRunning())
            platform::CrashUpload::GetInstance().sendEvent(line.text);
    });
};

/// This comes before the game's own observers, so that they find a suspension in the log already.
void recordClicksAndSuspensions() {
    const auto onClick = [](const Notification& note) {
        UserActions::GetInstance().addData({{"event", "click"}, {"document", note.userInfo["document"_k]}});
    };
    const auto onBackground = [] { UserActions::GetInstance().addData({{"event", "suspend"}}); };
    // No variable here holds the connections that addObserver returns; keep() is called on them
    // instead.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.addObserver(rml::kScriptEventWillFire, onClick).keep();
    center.addObserver(platform::notifications::kApplicationBackground, onBackground).keep();
}

void takeOverErrors() {
    // Taken by reference, so that the assignments below reach the application's own delegate. They
    // replace whatever handlers it had.
    platform::ApplicationDelegate& delegate = platform::Application::GetInstance().delegate();
    delegate.error = ErrorHandler::zrApplicationErrorHandler;
    delegate.warning = ErrorHandler::zrApplicationWarningHandler;
    ErrorHandler::InstallNoisytypes();
    TaskScheduler::setErrorFunc(ErrorHandler::getErrorHandler());
}

} // namespace

// Has to run before the game adds its observers, because the order in which they are added decides
// whether a suspension is recorded before the game reacts to it.
void Install() {
    Runtime::install<DiagnosticsHooks, Hooks>();
    CrashHandler::setGameSha(GameGitSha());
    recordClicksAndSuspensions();
}

void Register() {
    MVCView::Register<AppDebugDrawer>(AppDebugDrawer::kViewName);
    AppFps::RegisterDocument();
}

void Start() {
    // Comes first, so that errors raised by the steps below already reach ErrorHandler.
    takeOverErrors();
    // Read once: a later change of the setting does not reach the crash handler from here.
    CrashHandler::setEnvironment(ZRConfig::text("environment"_k));
    UnexpectedTerminationHandler::Initialize();
    PerfBudgetHandler::loadPerfBudgetFile();
    PerfErrorReporting::Init();
    AppMemAllocStack::Init();
    AppMemGcBalancer::Init();
    AppHealthMetric::Init();
}

} // namespace veldrane::Diagnostics
