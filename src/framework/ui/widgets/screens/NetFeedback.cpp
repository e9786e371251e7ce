/*
 * Turns reports from the request channel into things the player sees. Activity loads, restyles or
 * closes one busy document, which is held weakly so that it can unload by itself. An error becomes
 * a toast or a popup, and a lost session a restart dialog.
 */
#include "framework/ui/widgets/screens/NetFeedback.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "platform/gfx/Alert.h"

namespace veldrane {

DisplayText NetFeedback::Describe(const NetError& error) {
    // Other kinds of error bring their own text. These two share the description that the error
    // popup would use, so toast and popup say the same.
    if (error.kind != NetError::Kind::Connection && error.kind != NetError::Kind::Server)
        return error.error;
    const auto notice =
        Popup::PrepareErrorPopupArgs(error.kind == NetError::Kind::Connection, std::to_string(error.code));
    return DisplayText::FromValue(notice->params["description"_k]);
}

void NetFeedback::setActivity(NetActivity activity) {
    if (Runtime::isShuttingDown())
        return;
    Ref<rml::Document> indicator = _indicator.lock();
    if (activity == NetActivity::Idle) {
        if (indicator)
            indicator->Close();
        return;
    }
    // Something else may still hold a document that has unloaded, so a successful lock is not
    // enough to reuse it.
    if (!indicator || indicator->IsUnloaded())
        _indicator = indicator = SceneManager::GetInstance().getUIContext().loadDocument(kBusyDocument);
    // The class is set on every call, so going from blocking to non-blocking activity keeps the
    // same document.
    if (indicator)
        indicator->SetClass("blocking", activity == NetActivity::Blocking);
}

void NetFeedback::showError(const NetError& error) {
    // This check comes first, so it silences toasts as well as popups.
    if (!Popup::AllowErrorPopups())
        return;
    const DisplayText description = Describe(error);
    if (Popup::CanUseErrorToast())
        return Toasts::pushToast(CommonPopups::kNoticeTitle, description);

    // A lost connection fails every request that is under way; the player hears of it once.
    const Ref<rml::Document> last = Popup::GetPopup(CommonPopups::kErrorPopup);
    // Only an error popup with the same description suppresses the new one; a different failure is
    // still shown.
    if (!last || !deepEqual(last->GetData()["description"_k], description.toValue()))
        CommonPopups::Error({.description = description});
}

void NetFeedback::sessionLost(bool replaced) {
    // A home opened in another window or on another device takes the session over; this one says so.
    gfx::showRestartDialog({
        .title = localize(replaced ? "session_replaced_title" : "session_lost_title"),
        .body = localize(replaced ? "session_replaced_description" : "session_lost_description"),
        .button = localize("session_lost_button"),
    });
}

} // namespace veldrane
