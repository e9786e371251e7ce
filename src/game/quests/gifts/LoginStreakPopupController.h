#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/core/events/LuaEvent.h"
#include "framework/net/NetRequest.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class UserLoginStreak;
class ViewModel;

/// This deployment's daily-login popup.
namespace LoginStreakPopupControllerVariant {
inline constexpr std::string_view VIEW_NAME = "ulv_daily_login_popup";
inline constexpr std::string_view RML_VIEW_NAME = "";
inline constexpr double REWARD_ANIMATION_DURATION = 2.0;
/// The toast after a claim that went through; `step` is the one that was claimed.
void onClaimToast(const UserLoginStreak& streak, int step);
} // namespace LoginStreakPopupControllerVariant

/// The daily-login icon among the city's gift icons, marked while a step waits to be claimed.
namespace LoginStreakIcon {
inline constexpr std::string_view kSlot = "LoginStreak";
inline constexpr std::string_view kDocument = "login_streak_icon.rml";
void Show();
void Hide();
void Register();
} // namespace LoginStreakIcon

/// The one daily-login popup: when it opens, which streak it shows, and the claim of its reward.
class LoginStreakPopupController final : public BaseController<LoginStreakPopupController> {
public:
    static constexpr double REWARD_ANIMATION_DURATION = LoginStreakPopupControllerVariant::REWARD_ANIMATION_DURATION;

    /// Opens the waiting login-streak popup, unless a tutorial or a sale holds the screen or it is open already.
    void legacyLaunch(bool check_next_day = false);
    /// Must not be called while the popup is open.
    bool launchPending(std::string_view rml_file = {}, bool check_next_day = false, bool show_popup = false);
    void update();
    void reviewStreaks();
    /// The HUD's daily-login icon: the due step, the next day's once its day has come, or else every streak to review.
    void openFromIcon();
    /// A claim already under way (its reward still flying) takes no second tap.
    void claimRewardWithAnimation();
    void claimRewardWithPopup();
    /// Whether a claim's reward animation runs, during which the popup takes no other claim.
    bool isClaiming() const { return _rewardAnimationTimer.isActive(); }
    const Ref<UserLoginStreak>& getUserStreakShown() const { return _userStreakShown; }
    /// Whether the open popup reviews the streaks rather than offering a claim.
    bool isReviewing() const { return _reviewing; }
    const std::vector<Ref<UserLoginStreak>>& getUserStreaks() const { return _userStreaks; }
    /// Whether its popup is open.
    bool isActive();
    void loadPopup(std::string_view rml_file = {});
    void unloadPopup(bool hide_popup = false);
    Connection addUnloadListener(std::function<void()> listener) { return _onUnload.addListener(std::move(listener)); }
    /// Asks the server for the streaks, once at a time; a launch from its answer sends no second one.
    void refresh();
    /// For the daily-login sale: its "preview_uid" names the streak.
    static void RefreshSale(const Value& values);

private:
    void init() override;
    void adopt(const Ref<UserLoginStreak>& shown, std::vector<Ref<UserLoginStreak>> streaks);
    void refreshView();
    /// `launchPending`; a launch that follows a refresh's answer asks for no other, whatever the answer held.
    bool launch(std::string_view rml_file, bool check_next_day, bool show_popup, bool may_refresh);

    Ref<ViewModel> _loginStreakView;
    Ref<UserLoginStreak> _userStreakShown;
    std::vector<Ref<UserLoginStreak>> _userStreaks;
    bool _forceRefresh = false;
    ScopedTimer _rewardAnimationTimer;
    bool _showPopup = true;
    bool _reviewing = false;
    LuaEvent<> _onUnload;
    std::function<void()> _onUpdate;
    RequestMarker _refreshRequest;
    Connections _connections;
};

} // namespace veldrane
