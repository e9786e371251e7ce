#include "game/devtools/Register.h"

#include "framework/diagnostics/ClientLogRecorder.h"
#include "game/devtools/DeveloperTools.h"
#include "game/devtools/commands/DebugCommand.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/screens/DeveloperScreens.h"
#include "game/devtools/screens/LogViewer.h"
#include "platform/devtools/DeveloperConsole.h"

namespace veldrane::DevTools {

void Install() {
    Runtime::install<DeveloperHooks, DeveloperTools>();
}

void Register() {
    DeveloperScreens::Register();
}

void Start() {
    DeveloperTools& tools = static_cast<DeveloperTools&>(DeveloperHooks::GetInstance());
    if (tools.started)
        return;
    tools.started = true;
    DebugCommand::InitDebugCommands();
    DebugCommandHelper::add_debug_commands();
    if (!DebugCommand::IsEnabled())
        return;
    LogViewer::Recorder().start();
    tools.consoleKey = platform::DeveloperConsole::GetInstance().toggled.connect(DeveloperScreens::ToggleConsole);
}

} // namespace veldrane::DevTools
