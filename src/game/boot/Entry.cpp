/*
 * Wires up the client before the app delegate exists: it installs the start-up hooks, diagnostics
 * and launch listeners, then creates the delegate. The game's own start comes later, when
 * app_bootstrap is called with the bootstrap data.
 */
#include "game/boot/Entry.h"

#include "framework/diagnostics/Diagnostics.h"
#include "framework/startup/AppDelegate.h"
#include "framework/startup/StartupHooks.h"
#include "framework/startup/session/IOSClientTokenBackup.h"
#include "game/app/AppRestartData.h"
#include "game/app/flow/GamesLauncher.h"
#include "game/boot/AppStartupManager.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/Register.h"
#endif

namespace veldrane {
namespace {

class GameStartupHooks final : public StartupHooks {
    void app_bootstrap(const BootstrapData& data) override {
        // The session data has to be filled first, since the login that Start begins reads its
        // credential and API session.
        AppSessionData::GetInstance().start(data);
        IOSClientTokenBackup::Update();
        AppStartupManager::Start();
    }
};

} // namespace

void enterClient() {
    Runtime::install<StartupHooks, GameStartupHooks>();
#if !VELDRANE_STORE_BUILD
    DevTools::Install();
#endif
    Diagnostics::Install();
    StoredAppRestartData::Listen();
    GamesLauncher::Register();
    createAppDelegate();
}

} // namespace veldrane
