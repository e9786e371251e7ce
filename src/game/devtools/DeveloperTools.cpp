#include "game/devtools/DeveloperTools.h"

#include "game/devtools/commands/DebugCommand.h"

namespace veldrane {

void DeveloperTools::addDebugCommand(const std::string& name, const std::string& menuLabel,
                                     std::function<void()> handler) {
    DebugCommand::RegisterCommand(name, name,
                                  [handler = std::move(handler)](const CommandNotification&) { handler(); });
    if (!menuLabel.empty())
        DebugCommand::AddGuiCommand(menuLabel, name);
}

} // namespace veldrane
