/*
 * Connects the subscription's popup, its HUD icon and its benefits popups to the subscription
 * code. The popup and the icon register for record updates on load, redraw from the record they
 * are handed, and give their tokens back on unload. The icon also listens for gift records and
 * keeps the moment of the next action, from which a one-second tick works out its countdown. The
 * two benefits popups share one function that fills the rows once from the parameters.
 */
#include "game/store/chests/screens/DailyLoginScreens.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/diagnostics/BIClientController.h"
#include "game/store/chests/DailyLoginFormatter.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "game/store/formatter/BonusIconVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

/// The subscription's day, calendar, payouts, countdowns, period, upgrade, pending subscriptions and benefits.
class DailyLoginActivePopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        onClick("benefits_btn", [] { DailyLoginPopupUtil::openBenefits(); });
        onClick("elite_btn", [] { DailyLoginPopupUtil::openEliteUpgradeBenefits(); });
        // Read once on load and captured by value, so an upgrade is reported with the referrer
        // that opened the popup; kReferrerSaleIcon stands in when the opener gave none.
        const int referrer = param("referrer"_k).integer(BIClientController::kReferrerSaleIcon);
        // One button activates a stopped subscription and upgrades a running one; only its label changes.
        onClick("upgrade_btn", [this, referrer] { DailyLoginPopupUtil::upgradeSubscription(&document(), referrer); });
        // Passing an empty text is the way to hide a badge again.
        publish("updateBadge", [this](const std::string& badge, const std::string& text) {
            setText(badge, text);
            setVisible(badge, !text.empty());
        });
        // Set on load and not by a button, so that opening the popup counts as the reminder
        // whichever way it was opened.
        SubscriptionViewController::getInstance().subs_reminder_shown = true;
        const bool closeInactive = param("close_inactive"_k).truthy();
        // onLoad itself draws nothing that depends on the record; all of that happens in this
        // callback, which needs no lookup because it is given the record.
        _registration = DailyLoginPopupUtil::registerUpdate(guard([this, closeInactive](EmpireSubscription& record) {
            DailyLoginFormatter::format_active_icon(&document(), &record);
            DailyLoginPopupUtil::updateSubs(&document(), &record, closeInactive);
        }));
    }

    void onUnload() override { DailyLoginPopupUtil::unregister(&document(), _registration); }

    DailyLoginPopupUtil::Registration _registration = 0;
};

/// The HUD's icon of the subscription: the day reached, and a tap that opens the daily-login popup.
class DailyLoginIcon final : public DocumentController {
    void onLoad() override {
        onClick("subs_button", [] { DailyLoginPopupUtil::showActivePopup(BIClientController::kReferrerSaleIcon); });
        _registration = view().registerListener(guard([this](EmpireSubscription& record) { refresh(&record); }));
        // The gift's own record is ignored here: refresh takes the subscription as its argument
        // and reads the current gift itself, so either kind of update leads to the same redraw.
        _gift =
            view().registerNpu(guard([this](EmpireNpuSubscriptionGift&) { refresh(view().heldSubscription().get()); }));
        // Draws a subscription that is already held, without waiting for an update. A null one is
        // fine and hides the button.
        refresh(view().heldSubscription().get());
        every(1, [this] { showTimeToNextAction(); });
    }

    // The two tokens come from different registrations, so each goes back through its own call.
    void onUnload() override {
        view().unregister(_registration);
        view().unregisterNpu(_gift);
    }

    static SubscriptionViewController& view() { return SubscriptionViewController::getInstance(); }

    void refresh(const EmpireSubscription* record) {
        const bool active = SubscriptionViewController::SubscriptionActive(record);
        const bool ready = SubscriptionViewController::ReadyCollect(record, EmpireNpuSubscriptionGift::current().get());
        // Either of the two icon rules is enough to show the button, but without a record it stays
        // hidden even when a gift is ready.
        setVisible("subs_button", record && (BonusIconVariant::ShouldShowBonusIcon(active, ready) ||
                                             BonusIconVariant::ShouldShowNpuIcon(active, ready)));
        if (!record)
            return;
        DailyLoginFormatter::format_active_icon(&document(), record);
        setText("subs_index", SubscriptionViewController::CurrentIndexText(record));
        // Kept as a moment in server time and not as a duration, so the tick can recompute what
        // remains without asking the controller again.
        _nextAction = SubscriptionViewController::NextActionTs(record, EmpireNpuSubscriptionGift::current().get());
        showTimeToNextAction();
    }

    /// Until the next payout of a running subscription, or until the gift can be taken again without one.
    void showTimeToNextAction() {
        // With _nextAction at 1000 and the server at 940, the timer shows 60 seconds; from 1000
        // on, and with the initial 0, it is hidden.
        const double remaining = _nextAction - serverTime();
        setVisible("subs_timer", remaining > 0);
        if (remaining > 0)
            setText("subs_timer", NumberFormatter::formatTimer(remaining));
    }

    SubscriptionViewController::Token _registration = 0;
    SubscriptionViewController::Token _gift = 0;
    double _nextAction = 0;
};

/// The benefit rows of a reward; those that changed stand out, and count as seen once shown.
void benefitsPopup(DocumentController& popup) {
    popup.closeOnClick("close");
    popup.closeOnClick("ok_button");
    // Rows are only appended, which is enough because the function fills a freshly opened popup
    // once.
    for (const Value& row : popup.param("subscription_benefits"_k).items()) {
        popup.append("benefits",
                     markup("<div class='chest_cell {}'><div class='bold'>{}</div><div class='small'>{}</div></div>",
                            row["needs_highlight"_k].truthy() ? "unlocked" : "", localize(row["title"_k]),
                            localize(row["description"_k])));
        // Reported after the row is built, so the highlight above still reflects what the player
        // had not seen before this popup.
        SubscriptionRewardInfo::ReminderSeen(Fields(row));
    }
}

} // namespace

namespace DailyLoginScreens {

void Register() {
    Documents::Register<DailyLoginActivePopup>(DailyLoginPopupUtil::kActivePopup);
    Documents::Register<DailyLoginIcon>(kIcon);
    Documents::Register(DailyLoginPopupUtil::kBenefitsPopup, benefitsPopup);
    Documents::Register(DailyLoginPopupUtil::kElitePopup, benefitsPopup);
}

} // namespace DailyLoginScreens

} // namespace veldrane
