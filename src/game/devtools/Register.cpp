/*
 * Brings up the developer tools in separate steps: Install puts the hook implementations in place,
 * Register names the screens, and Start switches on commands, log recording and the console key.
 * Install has to come before Start, which casts the installed hooks to DeveloperTools.
 */
#include "game/devtools/Register.h"

#include "framework/diagnostics/ClientLogRecorder.h"
#include "game/devtools/DeveloperTools.h"
#include "game/devtools/bench/RMLBench.h"
#include "game/devtools/commands/DebugCommand.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/remote/KavrinRemoteController.h"
#include "game/devtools/screens/DeveloperScreens.h"
#include "game/devtools/screens/DeveloperViews.h"
#include "game/devtools/screens/IdOverlays.h"
#include "game/devtools/screens/LogViewer.h"
#include "game/devtools/startup/ChromeRemoteDebugger.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/tutorial/devtools/DeveloperSequences.h"
#include "platform/app/Application.h"
#include "platform/devtools/DeveloperConsole.h"

namespace veldrane::DevTools {

void Install() {
    Runtime::install<DeveloperHooks, DeveloperTools>();
    Runtime::install<RemoteDebuggerHooks, ChromeRemoteDebugger>();
    platform::Application::GetInstance().setRestartFunction("AppRestart_PostTest", [](const std::string& parameters) {
        DebugCommandHelper::AppRestart_PostTest(parameters);
    });
}

void Register() {
    DeveloperScreens::Register();
    DeveloperViews::Register();
    IdOverlays::Register();
    TestMenu::Register();
    RMLBench::Register();
    DeveloperSequences::Register();
}

void Start() {
    // The cast is unchecked, so it holds only while Install's DeveloperTools is the implementation
    // in use.
    DeveloperTools& tools = static_cast<DeveloperTools&>(DeveloperHooks::GetInstance());
    if (tools.started)
        return;
    // Set before the commands are known to be enabled: when they are not, a later call returns
    // early and does not try again.
    tools.started = true;
    DebugCommand::InitDebugCommands();
    DebugCommandHelper::add_debug_commands();
    KavrinRemoteController::startKavrinRemoteController();
    // The console and the test tool are reached through the commands.
    if (!DebugCommand::IsEnabled())
        return;
    LogViewer::Recorder().start();
    TestMenu::Start();
    // The connection is stored in the tools object so that it outlives this function.
    tools.consoleKey = platform::DeveloperConsole::GetInstance().toggled.connect(DeveloperScreens::ToggleConsole);
}

} // namespace veldrane::DevTools
