/*
 * Three handlers for the application flow: hasControl() tells whether one holds the screen now,
 * and transition() tries to take it, with false meaning that it opened nothing. The download
 * handler's state lives in DownloadPopupState rather than in the handler, because the static
 * ProcessResponse() needs it too. An answer resets `shown`, a transition that opens the popup sets
 * it, and the popup's unloading empties `view`.
 */
#include "game/app/flow/FlowHandlers.h"

#include "base/Log.h"
#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewEvents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/DownloadPopupHelper.h"

namespace veldrane {

bool DefaultFlowHandler::hasControl() const {
    return !SceneManager::IdlingOnDefaultOrInactive() || Popup::Count() > 0;
}

bool DefaultFlowHandler::transition() {
    SceneManager::ShowAnyScene();
    return true;
}

bool TouFlowHandler::hasControl() const {
    return bool(PageView::GetPopup(kView));
}

bool TouFlowHandler::transition() {
    const Ref<User> user = User::current();
    if (!user)
        return false;
    const std::optional<double> answered = user->tou_response_ts();
    const std::optional<int> overAge = user->is_over_age();
    // Goes on only with a positive answer time and a known age result of 0 or less: 5.0 with 0
    // loads the popup, while 5.0 with 1, or either field absent, returns false.
    if (!answered || *answered <= 0 || !overAge || *overAge > 0)
        return false;
    log::info("%s declined ToU (%s), loading popup", user->id(), *answered);
    SceneManager::ShowAnyScene();
    const Value params = {{"new_user", true}, {"callback", Value::function([] { AppFlow::Transition(); })}};
    if (PageView::LoadModal(kView, params)->hasImpl())
        return true;
    log::critical("could not load popup %s for declined terms-of-use, possible legal issue!", kView);
    return false;
}

namespace {

struct DownloadPopupState {
    Ref<ViewModel> view;
    Connection unloading;
    bool shown = false;
};

DownloadPopupState& downloadPopup() {
    return Runtime::get<DownloadPopupState>();
}

} // namespace

bool DownloadPopupFlowHandler::hasControl() const {
    return bool(downloadPopup().view);
}

bool DownloadPopupFlowHandler::transition() {
    DownloadPopupState& popup = downloadPopup();
    // `shown` outlasts the popup, so a closed offer does not come back until ProcessResponse()
    // resets it.
    if (popup.shown || !DownloadPopupHelper::isReady())
        return false;
    SceneManager::ShowAnyScene();
    const Ref<ViewModel> view = DownloadPopupHelper::show();
    // `shown` is still false here, so a later transition can try again.
    if (!view)
        return false;
    popup.view = view;
    popup.shown = true;
    // Its unloading gives up the claim of control.
    popup.unloading = view->addEventListener(UnloadEvent::NAME, [](ViewEvent&) {
        downloadPopup().view = nullptr;
        downloadPopup().unloading.disconnect();
    });
    return true;
}

void DownloadPopupFlowHandler::ProcessResponse(const Value& resp) {
    if (!resp)
        return log::warning("no download_popup response data, not showing anything");
    // Reset before the transition below, which refuses while it is set. An empty answer has
    // returned above and leaves the earlier offer's state alone.
    downloadPopup().shown = false;
    DownloadPopupHelper::processResponse(resp);
    if (DownloadPopupHelper::isReady())
        AppFlow::Transition();
}

} // namespace veldrane
