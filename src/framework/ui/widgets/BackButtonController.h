#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "platform/gfx/Alert.h"

namespace veldrane {

/// Gives the Back button to the popups, then to the scene, and at last asks whether to leave the game; and gives
/// Return that nothing else took to the newest popup.
class BackButtonController final : public BaseController<BackButtonController> {
public:
    /// Runs when the player confirms the exit alert.
    static void SetExitPromptHandler(std::function<void()> handler);

    void disableButton() { _backButtonEnabled = false; }
    void enableButton() { _backButtonEnabled = true; }
    void onBackPressed();

    /// The exit alert, while it is on the screen.
    const Ref<gfx::Alert>& backAlert() const { return _backAlert; }

private:
    void init() override;
    void showExitAlert();
    void onExitDismissed(gfx::AlertResult result);

    bool _backButtonEnabled = true;
    Ref<gfx::Alert> _backAlert;
    Connection _presses;
    Connection _returns;
};

} // namespace veldrane
