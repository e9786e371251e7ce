/*
 * Connects the daily login popups to the subscription data: it registers listeners, refreshes a
 * document and opens the related popups. A refresh goes through updateView, which runs the
 * formatters one after the other on the same document. registerUpdate and unregister belong
 * together, and unregister also closes the timers that the refreshes have started.
 */
#include "framework/ui/widgets/Popup.h"
#include "game/store/PromotionController.h"
#include "game/store/chests/DailyLoginFormatter.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "platform/rml/Document.h"

namespace veldrane::DailyLoginPopupUtil {

namespace {

/// The benefit rows as the benefits popups take them, each with whether it changed since the player last saw it.
Value benefitRows(const SubscriptionReward* reward) {
    // A missing reward, missing rows and an empty list all give an empty Value, which the callers
    // test so as not to open a popup without rows.
    const auto rows = reward ? SubscriptionRewardInfo::GetBenefits(reward->uid()) : std::nullopt;
    return rows && !rows->empty() ? Value::listOf(*rows) : Value();
}

} // namespace

Registration registerUpdate(UpdateFunction update) {
    return SubscriptionViewController::getInstance().registerListener(std::move(update));
}

void unregister(const Ref<rml::Document>& document, Registration registration) {
    SubscriptionViewController::getInstance().unregister(registration);
    DailyLoginFormatter::clean_next_timer(document);
    DailyLoginFormatter::clean_left_timer(document);
}

void updateSubs(const Ref<rml::Document>& document, const EmpireSubscription* subscription, bool close_inactive) {
    if (document && subscription)
        updateView(document, subscription, close_inactive);
}

void updateView(const Ref<rml::Document>& document, const EmpireSubscription* subscription, bool close_inactive) {
    if (!subscription)
        return;
    // With close_inactive set, an inactive subscription closes the popups and nothing is
    // formatted. Without it the formatters show the inactive state.
    if (!subscription->isActive() && close_inactive) {
        Popup::CloseAll();
        return;
    }
    DailyLoginFormatter::format_payouts(document, subscription);
    DailyLoginFormatter::format_next_timer(document, subscription);
    DailyLoginFormatter::format_left_timer(document, subscription);
    DailyLoginFormatter::format_event_period(document, subscription);
    DailyLoginFormatter::format_upgrade(document, subscription);
    DailyLoginFormatter::format_pending(document, subscription);
    // At most two previews are listed here, followed by the closing line.
    DailyLoginFormatter::format_benefits(document, subscription, 2);
}

void upgradeSubscription(const Ref<rml::Document>& document, int referer) {
    if (!document)
        return;
    // The document is closed before the sale is requested, so the sale takes its place.
    document->Close();
    PromotionController::showSubscriptionSale(referer);
}

void openBenefits() {
    const Ref<EmpireSubscription> shown = EmpireSubscription::GetDisplayableSubscription();
    // GetDisplayableSubscription can return an elite subscription that is not active, so that is
    // tested separately.
    if (!shown || !shown->isActive())
        return;
    if (const Value rows = benefitRows(shown->getSubscriptionReward()))
        Popup::LoadModal(kBenefitsPopup, {{"subscription_benefits", rows}});
}

void openEliteUpgradeBenefits() {
    // The rows come from the sheet's highest elite reward, so no subscription of the player's is
    // needed.
    if (const Value rows = benefitRows(SubscriptionReward::GetHighestEliteReward()))
        Popup::LoadModal(kElitePopup, {{"subscription_benefits", rows}});
}

void showActivePopup(int referrer) {
    const Ref<EmpireSubscription> shown = EmpireSubscription::GetDisplayableSubscription();
    // A reward can name its own document. Without an active subscription, a reward or such a name,
    // the default popup is loaded.
    const SubscriptionReward* reward = shown && shown->isActive() ? shown->getSubscriptionReward() : nullptr;
    const std::string document =
        reward && !reward->active_rml().empty() ? reward->active_rml() : std::string(kActivePopup);
    Popup::Load(document, {{"referrer", referrer}});
}

} // namespace veldrane::DailyLoginPopupUtil
