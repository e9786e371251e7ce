#pragma once

#include "platform/gfx/Alert.h"

namespace veldrane {

/// The native alerts of the start-up.
class StartupAlerts {
public:
    /// There is never more than one. The user cannot get rid of it while the network is gone.
    void showReachabilityAlert();
    void dismissReachabilityAlert();
    void cleanup();

    /// Says how much room the download still needs, and calls back when the user has closed it.
    static void alertStorageError(std::function<void()> callback);
    /// Asks whether to leave the game.
    static void onBackPressed();

private:
    void onReachabilityAlertDismissed();

    Ref<gfx::Alert> _reachabilityAlert;
};

} // namespace veldrane
