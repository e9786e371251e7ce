#include "game/quests/gifts/LoginStreakPopupController.h"

#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/PlayerContext.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/HudIcon.h"
#include "game/hud/HudPieces.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "game/quests/screens/DailyLoginPopup.h"
#include "game/scene/HudScene.h"
#include "game/store/PromotionController.h"
#include "game/store/SalesData.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace LoginStreakPopupControllerVariant {

void onClaimToast(const UserLoginStreak& streak, int step) {
    const CountMap rewards = streak.stepRewards(step);
    std::string uid;
    DisplayText description;
    if (!rewards.empty()) {
        uid = rewards.begin()->first;
        const StaticData* item = StaticData::FetchByUID(uid);
        if (item && !item->getName().empty())
            description = {"login_streak_reward_claimed_desc", {{"item", localize(item->getName())}}};
    }
    Toasts::pushToastLocalize("login_streak_reward_claimed", description, uid);
}

} // namespace LoginStreakPopupControllerVariant

namespace {

void sendClaim(const Ref<UserLoginStreak>& streak, std::function<void(const Value&)> onDone,
               std::function<void()> onError) {
    NetController::GetInstance().netRequest({.controller = "login_streak",
                                             .action = "claim",
                                             .params = {{"streak_uid", streak->streak_uid()}},
                                             .callback = std::move(onDone),
                                             ._onError = [onError = std::move(onError)](const NetError&) { onError(); },
                                             ._noqueue = true,
                                             // A failed claim tells nothing: the popup moves on, and the step comes
                                             // back with the server's next word on it.
                                             ._silent = true});
}

Ref<DailyLoginPopup> viewOf(const Ref<ViewModel>& model) {
    return model && model->hasImpl() ? model->view<DailyLoginPopup>() : nullptr;
}

} // namespace

void LoginStreakPopupController::init() {
    _connections += UserLoginStreak::_addClassListener(guard([this] { update(); }));
    // A daily-login pack's lists refresh when its window turns; the streak behind it is refreshed with them.
    _connections += ZRNotificationCenter::GetInstance().addObserver(
        SalesData::kRefreshNotification, [](const Notification& notification) { RefreshSale(notification.userInfo); });
}

void LoginStreakPopupController::legacyLaunch(bool check_next_day) {
    if (PlayerContext::tutorialLeads() || PromotionController::flowHasControl() || isActive())
        return;
    launchPending({}, check_next_day);
}

bool LoginStreakPopupController::launchPending(std::string_view rml_file, bool check_next_day, bool show_popup) {
    return launch(rml_file, check_next_day, show_popup, true);
}

bool LoginStreakPopupController::launch(std::string_view rml_file, bool check_next_day, bool show_popup,
                                        bool may_refresh) {
    UserLoginStreak::Pick pick = UserLoginStreak::GetHighestPriorityUnClaimed(check_next_day);
    _forceRefresh = pick.needsRefresh;
    adopt(pick.shown, std::move(pick.streaks));
    if (show_popup || _forceRefresh)
        _showPopup = true;
    if (_showPopup && _userStreakShown) {
        loadPopup(rml_file);
        refreshView();
        return true;
    }
    if (_forceRefresh && may_refresh)
        refresh();
    return false;
}

void LoginStreakPopupController::adopt(const Ref<UserLoginStreak>& shown, std::vector<Ref<UserLoginStreak>> streaks) {
    _userStreakShown = shown;
    _userStreaks = std::move(streaks);
}

void LoginStreakPopupController::refreshView() {
    if (const Ref<DailyLoginPopup> view = viewOf(_loginStreakView))
        view->update();
}

void LoginStreakPopupController::update() {
    if (_rewardAnimationTimer.isActive())
        return;
    UserLoginStreak::Pick pick = UserLoginStreak::GetHighestPriorityUnClaimed();
    if (!pick.shown) {
        unloadPopup();
    } else if (isActive() && pick.shown != _userStreakShown) {
        adopt(pick.shown, std::move(pick.streaks));
        refreshView();
    }
    // A claim marks its streak on the client before the kingdom's word comes back, and that word may change
    // nothing: the icon's mark is judged again here, not only when the records change.
    // Only where the scene on screen shows the gifts: the HUD's flag stays set under a page without a HUD, and the
    // icon would stand over the page.
    if (g_appDelegate().isAllowed(HudPiece::Gifts) && SceneManager::GetInstance().getActiveScene() &&
        HudFlags::OfActiveScene().showGifts)
        LoginStreakIcon::Show();
    if (const std::function<void()> hook = std::exchange(_onUpdate, {}))
        hook();
}

void LoginStreakPopupController::claimRewardWithAnimation() {
    if (isClaiming())
        return;
    const Ref<UserLoginStreak> streak = _userStreakShown;
    if (!streak) {
        unloadPopup();
        return;
    }
    // The answer may come when the popup shows the next streak already: it speaks of the one claimed here.
    const int step = streak->streak_step();
    sendClaim(
        streak, [streak, step](const Value&) { LoginStreakPopupControllerVariant::onClaimToast(*streak, step); },
        guard([this, streak] {
            streak->markClaimFailed();
            _rewardAnimationTimer.cancel();
            update();
            // The popup may still show the same streak: its button takes taps again.
            refreshView();
        }));
    _rewardAnimationTimer = make<ZRTimer>(REWARD_ANIMATION_DURATION, guard([this, streak] {
                                              streak->markClaim();
                                              _rewardAnimationTimer.cancel();
                                              update();
                                              refreshView();
                                          }));
    if (const Ref<DailyLoginPopup> view = viewOf(_loginStreakView))
        view->animateRewardItem(REWARD_ANIMATION_DURATION - 0.05);
}

void LoginStreakPopupController::claimRewardWithPopup() {
    const Ref<UserLoginStreak> streak = _userStreakShown;
    if (!streak) {
        unloadPopup();
        return;
    }
    const Ref<DailyLoginPopup> view = viewOf(_loginStreakView);
    if (!view)
        return;
    view->showRewardItemPopup(guard([this, streak] {
        unloadPopup();
        sendClaim(streak, {}, guard([this, streak] {
                      streak->markClaimFailed();
                      update();
                  }));
        streak->markClaim();
        update();
    }));
}

bool LoginStreakPopupController::isActive() {
    if (_loginStreakView && (_loginStreakView->isCleanedUp() || !_loginStreakView->hasImpl())) {
        _loginStreakView = nullptr;
        _reviewing = false;
    }
    return bool(_loginStreakView);
}

void LoginStreakPopupController::loadPopup(std::string_view rml_file) {
    if (isActive())
        return;
    std::string document(rml_file);
    if (document.empty() && _userStreakShown && _userStreakShown->streak())
        document = _userStreakShown->streak()->rml_template();
    if (document.empty())
        document = LoginStreakPopupControllerVariant::RML_VIEW_NAME;
    _loginStreakView = PageView::LoadModal(LoginStreakPopupControllerVariant::VIEW_NAME, {}, document);
}

void LoginStreakPopupController::unloadPopup(bool hide_popup) {
    _reviewing = false;
    if (isActive()) {
        const Ref<ViewModel> view = std::exchange(_loginStreakView, nullptr);
        view->close();
        _onUnload();
    }
    if (hide_popup)
        _showPopup = false;
}

void LoginStreakPopupController::reviewStreaks() {
    loadPopup();
    // A view that is still loading asks for the review itself once it stands.
    _reviewing = isActive();
    if (const Ref<DailyLoginPopup> view = viewOf(_loginStreakView))
        view->review(UserLoginStreak::GetAllByPriority());
}

void LoginStreakPopupController::openFromIcon() {
    if (isActive())
        return;
    // A claimed streak whose next day has come is refreshed first, and its popup opens with the answer.
    const bool refreshing = UserLoginStreak::GetHighestPriorityUnClaimed(true).needsRefresh;
    if (launchPending({}, true, true) || refreshing)
        return;
    reviewStreaks();
}

void LoginStreakPopupController::refresh() {
    NetController& net = NetController::GetInstance();
    if ((!UserLoginStreak::GetAll().empty() && !_forceRefresh) || net.isPending(_refreshRequest))
        return;
    _forceRefresh = false;
    // A server may answer with no streak at all, or with one whose next day has not come by its clock: the launches
    // that follow the answer then open nothing and ask again only at the next launch of the game's own.
    _refreshRequest = net.netRequest({.controller = "login_streak",
                                      .action = "refresh",
                                      .callback = guard([this](const Value&) {
                                          if (!isActive() && launch({}, false, false, false))
                                              return;
                                          _onUpdate = [this] {
                                              if (!isActive())
                                                  launch({}, false, false, false);
                                          };
                                      }),
                                      ._noqueue = true});
}

void LoginStreakPopupController::RefreshSale(const Value& values) {
    const Value uid = values["preview_uid"_k];
    if (!uid.isText())
        return;
    NetController::GetInstance().netRequest({.controller = "login_streak",
                                             .action = "refresh_sale",
                                             .params = {{"streak_uid", uid.text()}},
                                             ._noqueue = true});
}

namespace LoginStreakIcon {

namespace {

void iconDocument(DocumentController& icon) {
    icon.setClass("login_streak_icon_btn", "due", icon.param("due"_k).truthy());
    icon.onClick("login_streak_icon_btn", [] { LoginStreakPopupController::GetInstance().openFromIcon(); });
}

} // namespace

void Show() {
    if (PlayerContext::tutorialLeads() || UserLoginStreak::GetAllByPriority().empty()) {
        Hide();
        return;
    }
    // The mark follows the streaks: the icon is drawn again with them.
    const bool due = bool(UserLoginStreak::GetHighestPriorityUnClaimed().shown);
    if (const Ref<rml::Document> shown = HudIcon::GetVisibleHudIconById(kSlot);
        shown && shown->GetData()["due"_k].truthy() == due)
        return;
    Hide();
    HudIcon::showHudIcons(kDocument, {{"due", due}}, kSlot);
}

void Hide() {
    HudIcon::HideIconsById(kSlot);
}

void Register() {
    Documents::Register(kDocument, iconDocument);
    HudPieces::AddToggle(HudPiece::Gifts, Show, Hide);
}

} // namespace LoginStreakIcon

} // namespace veldrane
