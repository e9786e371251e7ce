#pragma once

#include "base/Errors.h"
#include "base/Runtime.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

struct BootstrapData;
struct LaunchOptions;

/// The game's side of the start-up.
class StartupHooks : public Singleton<StartupHooks> {
public:
    virtual ~StartupHooks() = default;

    /// Takes over once the content is there and the session has started. It ends with `AppDelegate::finishUpdate`.
    virtual void app_bootstrap(const BootstrapData&) {}
};

/// What the start-up asks of the developer tools, in a build that has them.
class DeveloperHooks : public Singleton<DeveloperHooks> {
public:
    virtual ~DeveloperHooks() = default;

    virtual void Configure(const LaunchOptions&) {}
    /// Runs before the first request to the game server.
    virtual void CheckDeveloperConfiguration(std::function<void()> onComplete) { onComplete(); }
    virtual void StartUnitTests(std::function<void()> onComplete) { onComplete(); }
    /// Does nothing if the service is running.
    virtual void startAutomationService(std::optional<int> /*port*/) {}
    /// Adds a console command, and an entry for it to the debug menu.
    virtual void addDebugCommand(const std::string& /*name*/, const std::string& /*menuLabel*/,
                                 std::function<void()> /*handler*/) {}
    /// Runs a tool in place of the game, and throws when that fails.
    virtual void runScript(const std::string& name) { throw ScriptError("no script is named '" + name + "'"); }
};

} // namespace veldrane
