/*
 * Decides when a popup may come up, in two separate ways. The generic path tests the state of the
 * screen and, while something blocks it, tries again on a timer until the screen is free, a
 * competing popup is open or the session has ended. The other path asks only whether pages stand
 * over the scene, and keeps its callbacks in one shared queue that is emptied after a scene
 * change. Both drop a callback that began to wait during a session that is over by the time its
 * turn comes.
 */
#include "game/hud/PopupHelper.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/store/PromotionController.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/input/SoftKeyboard.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace veldrane::PopupHelper {

namespace {

constexpr double kRetrySeconds = 2.5;

// Callers tell apart just kPopupSuccess, which shows the popup, and kPopupAlreadyShowing, which
// drops it; the other values all lead to another try.
enum class Status {
    kPopupTutorialActive = 1,
    kPopupAlreadyShowing,
    kPopupTutorialWelcome,
    kPopupActiveKeyboard,
    kPopupCitySceneInactive,
    kPopupSuccess,
    kLoginSaleActive,
    kLoginTOUActive,
    LOGIN_STREAK_POPUP_ACTIVE,
};

bool isAnyOpen(std::initializer_list<std::string_view> names) {
    const UIContext context = SceneManager::GetInstance().getUIContext();
    return std::ranges::any_of(names, [&](std::string_view name) { return bool(context->GetDocument(name)); });
}

// The first match wins, so the order matters. With a tutorial active and a rate popup open the
// answer is the tutorial, and the caller tries again; with a rate popup and the keyboard open it
// is the popup, and the caller gives up.
Status screenStatus() {
    if (TutorialHooks::GetInstance().isActive())
        return Status::kPopupTutorialActive;
    if (isAnyOpen({"download_popup", "login_popup_dynamic_v2.rml", "star_rateus_popup_dynamic_v2.rml",
                   "game_rate_popup_v2.rml"}))
        return Status::kPopupAlreadyShowing;
    if (isAnyOpen({"FTE_welcome_skip", "FTE_ilvara_show"}))
        return Status::kPopupTutorialWelcome;
    if (input::SoftKeyboard::GetInstance().isActive())
        return Status::kPopupActiveKeyboard;
    if (PromotionController::isLoginSaleActive())
        return Status::kLoginSaleActive;
    if (isAnyOpen({"v_coppa_popup_v2", "v_webview"}))
        return Status::kLoginTOUActive;
    if (LoginStreakPopupController::GetInstance().isActive())
        return Status::LOGIN_STREAK_POPUP_ACTIVE;
    if (SceneManager::GetInstance().getActiveSceneName() != SceneManager::GetDefaultSceneName())
        return Status::kPopupCitySceneInactive;
    return Status::kPopupSuccess;
}

/// A popup held while a session was live is that session's to show: once the server has ended it, the game stands
/// under the notice that says so, and what the old session held back is dropped rather than shown over it.
std::function<void()> forThisSession(std::function<void()> display) {
    // With no session live there is none to outlast, so the callback is kept without a condition.
    if (!NetSession::IsLoggedIn())
        return display;
    return [display = std::move(display)] {
        if (NetSession::IsLoggedIn())
            display();
    };
}

bool arePagesShown() {
    return SceneManager::GetInstance().getActiveSceneName() == UINavScene::GetName();
}

/// The popups waiting for the pages to go, in the order in which they came.
struct HeldBackPopups {
    std::vector<std::function<void()>> displays;
    Connection sceneChanged;
};

void showHeldBackPopups() {
    HeldBackPopups& held = Runtime::get<HeldBackPopups>();
    // A scene change need not lead away from the pages. If they are still up, the queue and its
    // observer stay for the next change.
    if (arePagesShown() || held.displays.empty())
        return;
    // The observer is dropped and the queue emptied before the callbacks run, since one of them
    // may hold back another popup, which then starts a fresh queue with its own observer.
    held.sceneChanged.disconnect();
    for (const std::function<void()>& display : std::exchange(held.displays, {}))
        display();
}

} // namespace

void attemptToShowGenericPopup(std::function<void()> display) {
    const Status status = screenStatus();
    if (status == Status::kPopupSuccess)
        display();
    else if (status != Status::kPopupAlreadyShowing)
        make<ZRTimer>(kRetrySeconds, [display = std::move(display), session = NetSession::IsLoggedIn()] {
            // The session it waited in has ended: it is dropped, as a held popup is.
            if (!session || NetSession::IsLoggedIn())
                attemptToShowGenericPopup(display);
        });
}

bool canShowGenericPopup() {
    return screenStatus() == Status::kPopupSuccess;
}

void showOutsidePages(std::function<void()> display, std::span<const std::string_view> ownPages) {
    const Ref<UINavScene> pages = UINavScene::GetInstance();
    const std::optional<std::string> shown = pages ? pages->getCurrentDocumentName() : std::nullopt;
    // When the current page has no known name, ownPages cannot match and the popup is held.
    if (!arePagesShown() || (shown && std::ranges::find(ownPages, *shown) != ownPages.end()))
        return display();
    HeldBackPopups& held = Runtime::get<HeldBackPopups>();
    held.displays.push_back(forThisSession(std::move(display)));
    // One observer serves the whole queue; a popup held while it is connected just joins the
    // others.
    if (!held.sceneChanged.connected())
        held.sceneChanged = ZRNotificationCenter::GetInstance().addObserver(SceneManager::kSceneChanged, [] {
            // The pages have finished going by the next frame.
            platform::Application::GetInstance().callNextFrame(showHeldBackPopups);
        });
}

void showOutsidePagesUnlessAsked(std::function<void()> display, bool asked) {
    if (asked || NetController::GetInstance().awaitsAnswer())
        return display();
    showOutsidePages(std::move(display));
}

} // namespace veldrane::PopupHelper
