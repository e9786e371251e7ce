/*
 * Draws the daily login popup and two simpler reward popups from shared markup helpers.
 * DailyLoginPopup asks LoginStreakPopupController which streak is shown and hands claims and
 * closing back to it. update() is the central redraw: it resets the claim button and animation,
 * then shows either the one streak or, in a review, all of them without a claim button.
 */
#include "game/quests/screens/DailyLoginPopup.h"

#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {
namespace {

// An item without a definition is shown by its bare uid, so its reward line is still drawn.
std::string nameOf(const std::string& uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? localize(item->getName()) : uid;
}

Markup rewardLines(const CountMap& rewards) {
    Markup lines;
    for (const auto& [uid, amount] : rewards)
        lines += markup("<p class='reward_line'>{} x{}</p>", nameOf(uid), numberToText(amount));
    return lines;
}

// Builds one block for each step of the definition, shared by the single streak and the review.
// Without a definition the count is 0 and the markup stays empty.
Markup stepRows(const UserLoginStreak& streak) {
    Markup steps;
    const int due = streak.streak_step();
    const LoginStreak* definition = streak.streak();
    const std::size_t count = definition ? definition->steps().size() : 0;
    for (std::size_t index = 0; index < count; ++index) {
        const int step = static_cast<int>(index) + 1;
        // Steps before the due one have been taken. With step 3 due, steps 1 and 2 are "claimed",
        // 3 is "due" and 4 is "later"; once the streak is claimed, step 3 turns "claimed" as well.
        const char* state = step < due || (step == due && streak.isClaimed()) ? "claimed"
                            : step == due                                     ? "due"
                                                                              : "later";
        steps += markup("<div class='login_step {}'><p>{}</p>{}</div>", state,
                        localize("login_streak_day", {{"day", step}}), rewardLines(streak.stepRewards(step)));
    }
    return steps;
}

/// The chest of a gift: what it holds, and a button that closes it.
class ChestRewardPopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT}, {"sub_title", MVC::TEXT}, {"rewards", MVC::TEXT}, {"ok_button"}};
    }

private:
    void onLoad(const Value& params) override {
        const bool secret = params["is_blue"_k].truthy();
        child("title").setText(secret ? "secretgift_toast_title" : "globalgift_toast_title");
        // The header is drawn into the document that owns the popup's element, so it is skipped
        // when either is absent.
        if (const Ref<rml::Element> root = model().getImpl())
            if (const Ref<rml::Document> document = root->GetOwnerDocument())
                secret ? SecretgiftCollectPopupVariant::drawSecretGiftHeader(*document)
                       : SecretgiftCollectPopupVariant::drawIlvaraGiftHeader(*document);
        // The caller's subtitle is used only if it is text; anything else gives the standard line.
        child("sub_title")
            .setText(params["sub_title"_k].isText() ? params["sub_title"_k] : Value("chest_reward_sub_title"));
        child("rewards").setMarkup(rewardLines(Counts::fromValue(params["rewards"_k])));
        child("ok_button").onClick([this] { close(); });
    }
};

/// What an opened gift package gave.
class VipRewardPopup final : public View {
public:
    static ViewDeclaration Elements() { return {{"title", MVC::TEXT}, {"rewards", MVC::TEXT}, {"ok_button"}}; }

private:
    void onLoad(const Value& params) override {
        child("title").setText("vip_reward_popup_title");
        CountMap rewards;
        // An amount may be a plain number or a table with an "amount" field: 5 and a table whose
        // "amount" is 5 both give 5.
        for (const auto& [uid, amount] : params["rewards"_k].fields())
            rewards[std::string(uid)] = amount.isTable() ? amount["amount"_k].number() : amount.number();
        child("rewards").setMarkup(rewardLines(rewards));
        child("ok_button").onClick([this] { close(); });
    }
};

} // namespace

ViewDeclaration DailyLoginPopup::Elements() {
    return {{"title", MVC::TEXT},
            {"steps", MVC::TEXT},
            {"reward_item", MVC::TEXT, MVC::STATE("animating")},
            {"claim_button", MVC::VISIBLE, MVC::STATE("disabled")},
            {"close_button"}};
}

void DailyLoginPopup::onLoad(const Value&) {
    // A streak's own document may have its claim show the reward in a popup first, in place of the animation.
    child("claim_button").onClick([this] {
        const Ref<rml::Element> button = child("claim_button").getImpl();
        LoginStreakPopupController& controller = LoginStreakPopupController::GetInstance();
        // Ignores further taps while a claim is under way, so one reward is not requested twice
        // from here.
        if (controller.isClaiming())
            return;
        if (button && button->GetAttribute("data-claim") == "popup")
            controller.claimRewardWithPopup();
        else
            controller.claimRewardWithAnimation();
    });
    child("close_button").onClick([] { LoginStreakPopupController::GetInstance().unloadPopup(true); });
    update();
}

void DailyLoginPopup::showSteps(const UserLoginStreak& streak) {
    child("steps").setMarkup(stepRows(streak));
    child("reward_item").setMarkup(rewardLines(streak.stepRewards(streak.streak_step())));
}

// Runs at load, from review(), and can be repeated whenever the shown streak changes. It undoes
// what animateRewardItem() set, so the next streak starts with a usable button.
void DailyLoginPopup::update() {
    const Ref<UserLoginStreak>& shown = LoginStreakPopupController::GetInstance().getUserStreakShown();
    const LoginStreak* definition = shown ? shown->streak() : nullptr;
    // A definition without a name of its own takes the general title, as does a popup without a
    // streak.
    child("title").setText(definition && !definition->getName().empty() ? definition->getName() : "login_streak_title");
    child("reward_item").set("animating"_k, false);
    child("claim_button").set("disabled"_k, false);
    // Fills the list only while it is empty, so streaks passed to review() are kept. Once filled,
    // the popup stays in review until review() is given an empty list.
    if (_reviewed.empty() && LoginStreakPopupController::GetInstance().isReviewing())
        _reviewed = UserLoginStreak::GetAllByPriority();
    child("claim_button").setVisible(_reviewed.empty());
    if (!_reviewed.empty()) {
        showReview();
        return;
    }
    if (shown)
        showSteps(*shown);
}

// An empty list leads back to the shown streak, unless the controller is reviewing, in which case
// update() fills the list again.
void DailyLoginPopup::review(const std::vector<Ref<UserLoginStreak>>& streaks) {
    _reviewed = streaks;
    update();
}

void DailyLoginPopup::showReview() {
    Markup all;
    for (const Ref<UserLoginStreak>& streak : _reviewed)
        all += markup("<div class='login_review'>{}</div>", stepRows(*streak));
    child("steps").setMarkup(all);
    // A review offers nothing to claim, so a reward left from an earlier draw is removed.
    child("reward_item").setMarkup({});
}

void DailyLoginPopup::animateRewardItem(double) {
    // The tap is answered at once: the reward lifts and the button goes grey until the popup moves on or closes.
    child("reward_item").set("animating"_k, true);
    child("claim_button").set("disabled"_k, true);
}

// The callback is run either way: when the popup closes, or at once if it could not be loaded.
// Whatever waits for it therefore goes on without the popup too.
void DailyLoginPopup::showRewardItemPopup(std::function<void()> onClose) {
    const Ref<UserLoginStreak>& shown = LoginStreakPopupController::GetInstance().getUserStreakShown();
    // The rewards are those of the streak's current step, taken when the popup opens and passed
    // along as a Value, so the popup does not look at the streak itself.
    const Ref<ViewModel> popup = PageView::LoadModal(
        "vip_reward_popup",
        {{"rewards", Counts::toValue(shown ? shown->stepRewards(shown->streak_step()) : CountMap{})}});
    // The callback is moved only in this branch, which leaves it intact for the fallback below.
    if (popup && popup->hasImpl())
        popup->onClose = std::move(onClose);
    else if (onClose)
        onClose();
}

namespace GiftPopups {

// Has to run before these popups are loaded by name; showRewardItemPopup() relies on
// "vip_reward_popup" being spelled the same here.
void Register() {
    MVCView::Register<ChestRewardPopup>("chest_reward_popup");
    MVCView::Register<VipRewardPopup>("vip_reward_popup");
    MVCView::Register<DailyLoginPopup>("ulv_daily_login_popup");
}

} // namespace GiftPopups

} // namespace veldrane
