/*
 * Fills the small popups that confirm a use or a price, or that list contents and results. Each
 * filler takes the popup's subtree and the parameters, writes its texts and rows, and ends in one
 * of two ways: justInform, where the buttons merely close, or ask, where they also call functions
 * from the parameters. Register ties the fillers to their names, some as documents and others as
 * views. The error toast stands apart, as it closes on a timer.
 */
#include "game/items/catalogue/screens/ItemPopups.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/BaseBundle.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/display/TreasureContents.h"
#include "game/items/catalogue/screens/ItemRows.h"
#include "game/items/currency/Currency.h"
#include "game/items/icons/ItemDenom.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane::ItemPopups {

namespace {

constexpr double kErrorToastSeconds = 2.5;

// Writes a text and shows or hides its element by whether there is one, so a parameter that was
// left out hides its line instead of leaving it blank.
void say(const Subtree& popup, std::string_view id, const Value& text) {
    popup.setMarkup(id, DisplayText::FromValue(text).toMarkup());
    popup.setVisible(id, text.truthy());
}

void showPicture(const Subtree& popup, std::string_view uid) {
    popup.setMarkup("picture", ItemDenom::GenerateRML(uid));
    popup.show("picture");
}

// A null item leaves the popup untouched, so callers can pass on a failed lookup unchecked.
void showItem(const Subtree& popup, const FavorItem* item) {
    if (!item)
        return;
    say(popup, "title", item->getName());
    say(popup, "description", item->description());
    showPicture(popup, item->uid());
}

// Here "ok" does the same as "cancel", "close" and Back: it closes the popup and calls nothing.
void justInform(const Subtree& popup) {
    ItemRows::cancelWith(popup, {});
    ItemRows::answerOn(popup, "ok", "click", {});
}

// Shows the cancel button, which justInform leaves as it is. Without `onCancel`, giving up just
// closes the popup. The functions run after the close, as answerOn arranges.
void ask(const Subtree& popup, const Value& okLabel, const Value& onOk, const Value& onCancel = {}) {
    say(popup, "ok", okLabel);
    popup.show("cancel");
    ItemRows::cancelWith(popup, onCancel);
    ItemRows::answerOn(popup, "ok", "click", onOk);
}

const FavorItem* itemOf(const Value& params) {
    return FavorItem::Get(params["item_id"_k].text());
}

void fillChestResult(const Subtree& popup, const Value& params) {
    const FavorItem* chest = FavorItem::Get(params["chest_id"_k].text());
    say(popup, "title", chest ? chest->getName() : "chest_rewards_title");
    say(popup, "description", "chest_rewards_description");
    const Value response = params["resp"_k];
    // The first list that is not empty wins, and the break keeps the same rewards from being
    // listed twice. If `rewards` is empty and `ordered_rewards` has three entries, those three are
    // shown and the response's own `rewards` are not looked at.
    for (const Value& rewards : {params["rewards"_k], response["ordered_rewards"_k], response["rewards"_k]}) {
        if (!rewards.empty()) {
            ItemRows::appendContents(popup, rewards);
            break;
        }
    }
    justInform(popup);
}

void fillTotal(const Subtree& popup, const Value& params) {
    say(popup, "title", params["title"_k]);
    say(popup, "description", params["description"_k]);
    // An explicit image takes precedence; the icon of `uid` is the fallback.
    if (const std::string image = params["image"_k].text(); !image.empty()) {
        popup.setMarkup("picture", markup("<img class='icon large' src='{}'/>", image));
        popup.show("picture");
    } else {
        showPicture(popup, params["uid"_k].text());
    }
    justInform(popup);
}

void fillTeleportQuestion(const Subtree& popup, const Value& params) {
    showItem(popup, itemOf(params));
    // `buy` changes just the label of the button; the callback that runs is the same in both
    // cases.
    ask(popup, params["buy"_k] ? "item_popup_buy_and_use" : "store_use_button", params["callback"_k],
        params["cancel_func"_k]);
}

/// One line of what a bundle grants: what it reaches, or why it stays as it is, dimmed.
void appendGrants(const Subtree& popup, const std::vector<Value>& rows, bool changes, std::string_view reason = {}) {
    // A reason replaces the row's own level text, so such a row says why nothing happens instead
    // of what would be reached.
    for (const Value& row : rows)
        popup.append("rows", markup("<div class='row{}'><div class='grow'><val>{}</val></div> "
                                    "<div class='{}'><val>{}</val></div></div>",
                                    changes ? "" : " muted", row["name_text"_k].text(), changes ? "bold gold" : "",
                                    reason.empty() ? row["to_lv_text"_k].text() : localize(reason)));
}

/// What each bundle of the item would change if it were used now, and what it would leave as it is.
void showGrants(const Subtree& popup, const FavorItem& item) {
    for (const auto& [uid, count] : item.getBundleItems()) {
        const BaseBundle* bundle = BaseBundle::GetByUID(uid);
        // Entries with no bundle record are skipped, and the others still get their rows.
        if (!bundle)
            continue;
        const BaseBundle::Details details = bundle->getFormattedDetails(nullptr);
        // The order of these calls is the order on screen: first the bundle's changes, then what
        // stays as it is, and last the buildings that are not built, with the reason spelled out.
        appendGrants(popup, details.changed_building, true);
        appendGrants(popup, details.changed_researches, true);
        appendGrants(popup, details.changed_linear_research, true);
        appendGrants(popup, details.unchanged_building, false);
        appendGrants(popup, details.unchanged_researches, false);
        appendGrants(popup, details.unchanged_linear_research, false);
        appendGrants(popup, details.unbuilt_building, false, "bundle_no_room");
    }
}

/// Asks before a bundle is used, with what it would change, and, without parameters, says that one has been.
void fillBundle(const Subtree& popup, const Value& params) {
    const FavorItem* item = params["favor_item"_k].as<FavorItem>().get();
    showItem(popup, item);
    // `request_cb` tells the two uses apart: with it the popup asks before the use, without it the
    // use is over. The return keeps the question from falling through to the message below.
    if (params["request_cb"_k]) {
        if (item)
            showGrants(popup, *item);
        return ask(popup, "store_use_button", params["request_cb"_k]);
    }
    // Replaces the title and description that showItem has set, while the item's picture stays.
    say(popup, "title", "bundleitem_toast_title");
    say(popup, "description", "bundleitem_used_message");
    justInform(popup);
}

void fillCurrencyList(const Subtree& popup, const Value& params) {
    say(popup, "title", params["title"_k]);
    say(popup, "description", params["message"_k]);
    for (const Value& cost : params["costs"_k].items()) {
        const auto currency = cost["currency"_k].as<IDisplayable>();
        const double owned = currency->getCount();
        // A cost of 500 against 300 owned shows 500 in red, and against 500 owned it is not red.
        // With `show_balance_only` the shown number is the balance itself, which cannot exceed
        // what is owned, so it does not turn red.
        const double shown = cost["show_balance_only"_k] ? owned : cost["amount"_k].number();
        ItemRows::append(popup, currency->uid(), comma_format(shown)).setClass("amount", "red_text", shown > owned);
    }
    ask(popup, params["button_label"_k], params["ok_func"_k], params["cancel_func"_k]);
}

void fillRequirementList(const Subtree& popup, const Value& params) {
    say(popup, "title", params["popup_title"_k]);
    for (const auto& [uid, row] : Requirements::checkRequirements(Counts::fromValue(params["costs"_k])).resolved) {
        // An absent `have` counts as 0, so a need of 5 reads "0 / 5". The colour follows `passed`
        // and not a comparison of the two numbers.
        const Subtree line =
            ItemRows::append(popup, uid, comma_format(row.have.value_or(0)) + " / " + comma_format(row.need));
        line.setClass("amount", "red_text", !row.passed);
        // The tap handler copies the uid and the need, because the loop's variables are gone by
        // the time of the tap.
        if (const Value onTap = params["item_click"_k]; onTap.isFunction())
            line.onClick("", [onTap, uid, need = row.need] { onTap(uid, need); });
    }
    popup.setClass("ok", "gold_btn", params["gold_btn"_k].truthy());
    // `canUnlock` picks the label alone; `ok_func` runs either way, so it has to handle both
    // cases.
    ask(popup, params["canUnlock"_k] ? "btn_confirm" : "store_btn", params["ok_func"_k]);
}

/// A random chest's `odds` holds a weight for each of its contents; without one it weighs 1.
void fillDropRates(const Subtree& popup, const Value& params) {
    say(popup, "title", params["title"_k]);
    say(popup, "description", "drop_rate_description");
    // Comes before the lookup, so that the buttons work even when the chest is not found.
    justInform(popup);
    const FavorItem* chest = itemOf(params);
    if (!chest)
        return;
    const Fields odds = chest->row("odds"_k);
    const auto contents = TreasureContents::FromValue(chest->field("contents"_k));
    // Weights of 1, 1 and 2 give a total of 4 and rates of 25, 25 and 50 percent. The default
    // weight of 1 must match the one in the second loop, or the rates would not add up to the
    // whole.
    double total = 0;
    for (const auto& entry : contents)
        total += odds.number(entry.uid, 1);
    for (const auto& [uid, amount] : contents) {
        // The test on the total avoids a division by zero when the weights are all 0.
        const double percent = total > 0 ? roundp(100 * odds.number(uid, 1) / total, 2) : 0;
        ItemRows::append(popup, uid,
                         localize("drop_rate_row", {{"amount", comma_format(amount)}, {"percent", percent}}));
    }
}

void fillChoices(const Subtree& popup, const Value& params) {
    say(popup, "title", params["title"_k]);
    say(popup, "description", "select_chest_info_description");
    if (const FavorItem* chest = itemOf(params))
        ItemRows::appendContents(popup, chest->field("contents"_k));
    justInform(popup);
}

void fillDetails(const Subtree& popup, const Value& params) {
    const std::string uid = params["uid"_k].text();
    say(popup, "title", params["title"_k]);
    say(popup, "description", TreasureContents::GetItemInfo(uid, 1).description);
    showPicture(popup, uid);
    justInform(popup);
}

/// VIP quests come only while the VIP is active: the popup says so and leads to the VIP page.
void fillVipQuestsNeedVip(const Subtree& popup, const Value&) {
    say(popup, "title", "vip_vip_text");
    say(popup, "description", "quest_vip_popup_description");
    // The popup closes before the VIP page loads, because answerOn closes first.
    ask(popup, "quest_vip_popup_to_vip", Value::function([] { SyncedUserVip::LoadVipPage(); }));
}

using Fill = void (*)(const Subtree& popup, const Value& params);

/// These popups share one layout and never change once filled, so they need no models of their own.
template <Fill fill> class FilledView final : public View {
public:
    static ViewDeclaration Elements() { return {}; }

private:
    // The filler is a template argument, so each one makes a view type of its own, which
    // MVCView::Register needs since it is given a type and a name.
    void onLoad(const Value& params) override { fill(Subtree(model().getImpl()), params); }
};

// For documents the filler is an ordinary value that the lambda keeps, and the parameters come
// from the document's data.
void registerDocument(std::string_view name, Fill fill) {
    Documents::Register(name, [fill](DocumentController& popup) { fill(popup, popup.data()); });
}

class ErrorToast final : public View {
public:
    static ViewDeclaration Elements() { return {{"content", MVC::TEXT}}; }

private:
    void onLoad(const Value& params) override {
        child("content").setText(params["content"_k]);
        // The toast declares nothing but its text, so this timer is what closes it.
        _timer = make<platform::ZRTimer>(kErrorToastSeconds, false, guard([this] { close(); }));
    }

    ScopedTimer _timer;
};

} // namespace

void Register() {
    // The first five are documents and the rest are views; a filler works for either, since both
    // pass it a subtree and a value.
    registerDocument("random_chest_popup.rml", fillChestResult);
    registerDocument("open_x_resource_popup.rml", fillTotal);
    registerDocument("teleport_random_teleport_popup.rml", fillTeleportQuestion);
    registerDocument("bundle_item_popup.rml", fillBundle);
    registerDocument("quest_vip_popup.rml", fillVipQuestsNeedVip);
    MVCView::Register<FilledView<fillCurrencyList>>("multi_currency_confirm_popup");
    MVCView::Register<FilledView<fillRequirementList>>("multi_requirement_popup");
    MVCView::Register<FilledView<fillDropRates>>("drop_rate_popup");
    MVCView::Register<FilledView<fillChoices>>("select_chest_info_popup");
    MVCView::Register<FilledView<fillDetails>>("item_details_popup");
    MVCView::Register<ErrorToast>("error_toast");
}

} // namespace veldrane::ItemPopups
