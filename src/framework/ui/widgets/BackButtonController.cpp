/*
 * Turns two notifications into actions. A Back press goes down a chain that stops at the first
 * taker and ends in the exit alert, whose result comes back through onExitDismissed. The confirm
 * handler is kept in Runtime rather than in the controller, so it can be set without an instance.
 */
#include "framework/ui/widgets/BackButtonController.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

struct ExitPrompt {
    std::function<void()> onConfirm;
};

} // namespace

void BackButtonController::init() {
    _presses = ZRNotificationCenter::GetInstance().addObserver("kOnBackPressed", [this] { onBackPressed(); });
    // Return that nothing else took answers the newest popup, as a notice's button does.
    _returns = ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kOnReturnPressed,
                                                               [] { Popup::ReturnPressed(); });
}

void BackButtonController::SetExitPromptHandler(std::function<void()> handler) {
    Runtime::get<ExitPrompt>().onConfirm = std::move(handler);
}

void BackButtonController::onBackPressed() {
    // The order matters: Popup::BackButtonPressed closes popups while it answers, so it must come
    // last, or a press during a tutorial or with the button disabled would still close them.
    if (!_backButtonEnabled || TutorialHooks::GetInstance().isActive() || Popup::BackButtonPressed())
        return;
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    // A scene returns true to leave the press to the controller; without an active scene the exit
    // alert follows directly.
    const bool isLeftToUs = !scene || scene->onBackPressed();
    if (isLeftToUs)
        showExitAlert();
}

void BackButtonController::showExitAlert() {
    _backAlert = gfx::Alert::Show({
        .title = localize("alert_backpressed_title"),
        .message = localize("alert_backpressed_message"),
        .confirmText = localize("alert_backpressed_confim_text"),
        .cancelText = localize("alert_backpressed_cancel_text"),
        .dismissible = true,
        .onDismissed = guard([this](gfx::AlertResult result) { onExitDismissed(result); }),
    });
}

void BackButtonController::onExitDismissed(gfx::AlertResult result) {
    _backAlert.reset();
    // Runs from a copy, so a handler that calls SetExitPromptHandler does not replace the function
    // being executed.
    const std::function<void()> onConfirm = Runtime::get<ExitPrompt>().onConfirm;
    if (result == gfx::AlertResult::Confirm && onConfirm)
        onConfirm();
}

} // namespace veldrane
