#pragma once

#include "framework/ui/views/View.h"

#include <functional>
#include <vector>

namespace veldrane {

class UserLoginStreak;

/// The daily-login popup: the steps of the shown streak, the one that is due, and its claim.
class DailyLoginPopup final : public View {
public:
    static ViewDeclaration Elements();

    /// Shows what the login-streak controller shows now.
    void update();
    void review(const std::vector<Ref<UserLoginStreak>>& streaks);
    void animateRewardItem(double seconds);
    void showRewardItemPopup(std::function<void()> onClose);

private:
    void onLoad(const Value& params) override;
    void showSteps(const UserLoginStreak& streak);
    void showReview();

    /// The streaks under review, which the popup shows in place of the due step until it closes.
    std::vector<Ref<UserLoginStreak>> _reviewed;
};

/// The gift popups: "chest_reward_popup", "vip_reward_popup" and "ulv_daily_login_popup".
namespace GiftPopups {
void Register();
}

} // namespace veldrane
