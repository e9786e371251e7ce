/*
 * Answers the start-up's developer hooks by passing them on to the developer utilities, the
 * automation server and the debug commands.
 */
#include "game/devtools/DeveloperTools.h"

#include "framework/engine/ZRConfig.h"
#include "game/devtools/AutomationService.h"
#include "game/devtools/automation/TestDriver.h"
#include "game/devtools/commands/DebugCommand.h"
#include "game/devtools/startup/DeveloperUtils.h"
#include "platform/devtools/AutomationServer.h"

namespace veldrane {

void DeveloperTools::Configure(const LaunchOptions& options) {
    DeveloperUtils::Configure(options);
}

void DeveloperTools::CheckDeveloperConfiguration(std::function<void()> onComplete) {
    DeveloperUtils::CheckDeveloperConfiguration(std::move(onComplete));
}

void DeveloperTools::startAutomationService(std::optional<int> port) {
    platform::AutomationServer& engine = platform::AutomationServer::GetInstance();
    if (engine.isRunning())
        return;
    // The port has to be set before the start; without one the server keeps the port it has.
    if (port)
        engine.setPort(*port);
    if (!engine.start(ZRConfig::text("automation_service_secret"_k)))
        return;
    // Reached only after a successful start, so a refused start leaves neither the driver's
    // functions nor the service attached.
    engine.callFunction = TestDriver::Call;
    AutomationService::GetInstance().initialize();
}

void DeveloperTools::addDebugCommand(const std::string& name, const std::string& menuLabel,
                                     std::function<void()> handler) {
    // The name serves as both of the command's first two arguments. An empty menu label registers
    // the command without a menu entry.
    DebugCommand::RegisterCommand(name, name,
                                  [handler = std::move(handler)](const CommandNotification&) { handler(); });
    if (!menuLabel.empty())
        DebugCommand::AddGuiCommand(menuLabel, name);
}

} // namespace veldrane
