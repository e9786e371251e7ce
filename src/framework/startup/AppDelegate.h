#pragma once

#include "base/Runtime.h"
#include "framework/startup/SelfUpdate.h"
#include "platform/net/Transport.h"

namespace veldrane {

namespace gfx {
struct WindowSettings;
}

/// The client's answers to the application's events, and the state of its launch.
class AppDelegate final : public Singleton<AppDelegate> {
public:
    void init();

    bool applicationWillFinishLaunching();
    static void configureRenderWindow(gfx::WindowSettings& settings);
    static void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    /// These two only log, and leave the matter unhandled. The diagnostics bind others later.
    static bool applicationErrorHandler(const std::string& message);
    static bool applicationWarningHandler(const std::string& message);
    void onInternetReachabilityUpdate(platform::InternetStatus status);

    /// Throws ScriptError when called a second time.
    void launchGame(SelfUpdate::Bootstrap custom_bootstrap = {});
    /// The game has fully started: ends the start-up, which closes the splash.
    void finishUpdate();
    bool isLaunched() const { return _launched; }

    /// The start-up that `finishUpdate` is going to end.
    SelfUpdate* updater = nullptr;

private:
    void launchDeployment();

    bool _launching = false;
    bool _launched = false;
    bool _networkReachable = true;
    Connection _reachability;
};

/// The client's entry: binds the application's delegate.
AppDelegate& createAppDelegate();
inline AppDelegate& getDelegate() {
    return AppDelegate::GetInstance();
}

/// The message with the whole call stack, for a debugger to call.
std::string ZanduIDE_errorTraceback(const std::string& message);

} // namespace veldrane
