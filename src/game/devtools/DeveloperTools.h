#pragma once

#include "base/Signal.h"
#include "framework/startup/StartupHooks.h"

namespace veldrane {

/// The game's answers to what the start-up asks of the developer tools.
class DeveloperTools final : public DeveloperHooks {
public:
    void Configure(const LaunchOptions& options) override;
    void CheckDeveloperConfiguration(std::function<void()> onComplete) override;
    /// Listens on loopback only, for drivers that name the token of the configuration's
    /// `automation_service_secret`; without one it does not start.
    void startAutomationService(std::optional<int> port) override;
    void addDebugCommand(const std::string& name, const std::string& menuLabel, std::function<void()> handler) override;

    bool started = false;
    Connection consoleKey;
};

} // namespace veldrane
