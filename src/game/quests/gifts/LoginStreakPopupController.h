#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/core/events/LuaEvent.h"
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
    void claimRewardWithAnimation();
    void claimRewardWithPopup();
    const Ref<UserLoginStreak>& getUserStreakShown() const { return _userStreakShown; }
    const std::vector<Ref<UserLoginStreak>>& getUserStreaks() const { return _userStreaks; }
    /// Whether its popup is open.
    bool isActive();
    void loadPopup(std::string_view rml_file = {});
    void unloadPopup(bool hide_popup = false);
    Connection addUnloadListener(std::function<void()> listener) { return _onUnload.addListener(std::move(listener)); }
    void refresh();
    /// For the daily-login sale: its "preview_uid" names the streak.
    static void RefreshSale(const Value& values);

private:
    void init() override;
    void adopt(const Ref<UserLoginStreak>& shown, std::vector<Ref<UserLoginStreak>> streaks);
    void refreshView();

    Ref<ViewModel> _loginStreakView;
    Ref<UserLoginStreak> _userStreakShown;
    std::vector<Ref<UserLoginStreak>> _userStreaks;
    bool _forceRefresh = false;
    ScopedTimer _rewardAnimationTimer;
    bool _showPopup = true;
    LuaEvent<> _onUnload;
    std::function<void()> _onUpdate;
    Connections _connections;
};

} // namespace veldrane
