/*
 * Stands between a paid action and its execution: it checks that the player can pay, asks for
 * confirmation where that is due, and then runs the action. ConfirmActionCosts joins the two
 * halves, and each half chooses between a popup for one currency and one for several. The action
 * is moved down this chain and may end as a popup's button handler, so what it captures must
 * outlive the call. The functions at the end take a single price and only answer whether it can be
 * paid, without asking for confirmation.
 */
#include "game/items/catalogue/costs/CostGate.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "platform/rml/Document.h"

namespace veldrane::CostGate {

namespace {

void run(const Callback& callback) {
    if (callback)
        callback();
}

// A uid without a currency record is localized itself, so the popup still has a text to show.
std::string currencyName(std::string_view uid) {
    const auto* currency = Currency::GetByUID(uid);
    return localize(currency ? currency->getName() : std::string(uid));
}

// The referrer is settled when the opener is made, not when the button is pressed.
Callback goldStoreOpener(std::optional<int> referrer) {
    return [code = referrer.value_or(BIClientController::kReferrerNotEnoughFavor)] {
        ItemShop::OpenGoldStore(Value::map(), code);
    };
}

// Leaves out unknown currencies and amounts of zero or less, so costs of 5 and 0 give one entry.
// Currencies of equal tier keep the order of the map. The amounts are looked up again by uid after
// sorting, which relies on a record's uid being the key that found it.
Value entriesByTier(const CountMap& costs) {
    std::vector<const LegacyCurrency*> currencies;
    for (const auto& [uid, amount] : costs) {
        if (const LegacyCurrency* currency = LegacyCurrency::GetByUID(uid); currency && amount > 0)
            currencies.push_back(currency);
    }
    stableSort(currencies, LegacyCurrency::SortByTier);
    Value entries = Value::list();
    for (const LegacyCurrency* currency : currencies)
        entries.push({{"currency", currency}, {"amount", costs.at(currency->uid())}});
    return entries;
}

} // namespace

// When the player cannot pay, `no_func` runs as soon as CheckCosts has returned, not when its
// popup is closed.
void ConfirmActionCosts(const CountMap& costs, std::string_view notEnoughMessage, std::string_view actionName,
                        Callback action, const Options& options) {
    if (CheckCosts(costs, notEnoughMessage, actionName, options.referrer))
        CheckCurrencyConfirmationPopup(actionName, costs, std::move(action), options);
    else
        run(options.no_func);
}

// The count both sets the charged price and goes into the options, where it only affects the text.
void confirmPurchaseCosts(const FavorItem& item, Callback action, Callback noFunc, double count) {
    ConfirmActionCosts(ItemPurchase::getChargedCosts(item, count), kNotEnoughMessage, item.localizedName(),
                       std::move(action), {.no_func = std::move(noFunc), .count = count});
}

bool CheckCosts(const CountMap& costs, std::string_view notEnoughMessage, std::string_view actionName,
                std::optional<int> referrer) {
    const auto missing = LegacyCurrency::FindMissing(costs);
    if (!missing)
        return true;
    // The choice depends on the whole cost, not on what is missing: a cost in two currencies gets
    // the list even if the player lacks only one of them.
    if (ItemCosts::IsMultiCurrency(costs)) {
        const DisplayText message(notEnoughMessage.empty() ? kNotEnoughMessage : notEnoughMessage,
                                  {{"currency", localize("favor_currency")}});
        // Here the confirmation popup serves as a notice: its button opens the gold store and the
        // paid action is not passed to it.
        MultiCurrencyConfirmationPopup("store_btn", costs, goldStoreOpener(referrer),
                                       {.title = std::string(actionName), .description = message});
    } else {
        NotEnoughCurrencyPopup(notEnoughMessage, missing->uid, referrer);
    }
    return false;
}

void CheckCurrencyConfirmationPopup(std::string_view actionName, const CountMap& costs, Callback action,
                                    const Options& options) {
    if (ItemCosts::IsMultiCurrency(costs))
        MultiCurrencyConfirmationPopup(actionName, costs, std::move(action), options);
    else
        SingleCurrencyConfirmationPopup(actionName, costs, std::move(action), options);
}

// An amount equal to the threshold already asks, and a currency other than favor asks at any
// amount. The player's option can switch both off: absent or 1 allows the question, while 0
// suppresses it whatever the price.
bool NeedsPurchaseConfirmation(const Price& price) {
    const Value option = GameSettings::GetOption("gold_confirm_popup");
    return (price.amount >= FavorItem::GOLD_COST_ABOVE || price.currency != LegacyCurrency::FAVOR) &&
           (option.isAbsent() || option.number() == 1);
}

bool needsPurchaseConfirmation(const FavorItem& item) {
    return NeedsPurchaseConfirmation(item.getFavorCost());
}

void SingleCurrencyConfirmationPopup(std::string_view actionName, const CountMap& costs, Callback action,
                                     const Options& options) {
    const Price price = ItemCosts::GetSingleCurrencyCost(costs);
    if (!NeedsPurchaseConfirmation(price))
        return run(action);

    // Captures finished texts by value, because the popup may call it again with a new amount
    // after this function has returned. A count of 1 takes the plain text and a count of 3 the one
    // for multiple items.
    const auto describe = [name = localize(actionName), currency = currencyName(price.currency),
                           count = options.count](double amount) {
        return DisplayText(
            count > 1 ? "purchase_confirm_currency_multiple_desc" : "purchase_confirm_currency_desc",
            {{"item_name", name}, {"cost", comma_format(amount)}, {"currency", currency}, {"item_count", count}});
    };
    CommonPopups::YesNoParams popup{.title = options.title,
                                    .content = describe(price.amount),
                                    .confirm_desc = options.confirm_desc,
                                    .turn_red = options.turn_red,
                                    .show_confirm_desc = true,
                                    .yes_func = std::move(action),
                                    .no_func = options.no_func};
    if (options.realtime_update_field) {
        popup.realtime_update = describe;
        popup.initial_value = price.amount;
    }
    // The action has been moved into the popup, but `no_func` was copied, so it can still be
    // called here when YesNo answers false.
    if (!CommonPopups::YesNo(popup))
        run(options.no_func);
}

void MultiCurrencyConfirmationPopup(std::string_view buttonKey, const CountMap& costs, Callback action,
                                    const Options& options) {
    const auto popup =
        PageView::LoadModal("multi_currency_confirm_popup", {{"title", options.title},
                                                             {"button_label", buttonKey},
                                                             {"message", options.description.toValue()},
                                                             {"costs", entriesByTier(costs)},
                                                             {"ok_func", functionOrAbsent(action)},
                                                             {"cancel_func", functionOrAbsent(options.no_func)}});
    // A modal without an implementation has no buttons to press, so it counts as declined and the
    // caller still gets an answer.
    if (!popup->hasImpl())
        run(options.no_func);
}

// The title and the message share the same values, so a custom message can also use the currency's
// name. An empty message falls back to the default.
void NotEnoughCurrencyPopup(std::string_view message, std::string_view currencyUid, std::optional<int> referrer) {
    const Value values = {{"currency", currencyName(currencyUid)}};
    CommonPopups::Confirm({.title = {"not_enough_currency", values},
                           .content = {message.empty() ? kNotEnoughMessage : message, values},
                           .cancel_title = "popup_cancel",
                           .ok_title = "popup_ok",
                           .ok_func = goldStoreOpener(referrer)});
}

void NotEnoughLoyaltyPopup(std::string_view description) {
    CommonPopups::Error({.description = description});
}

// Either callback may be empty. The popup comes first, so `onError` runs while it may still be
// open.
bool CheckCost(const Price& price, const Callback& showPopup, const Callback& onError) {
    if (LegacyCurrency::CanAfford(price.currency, price.amount))
        return true;
    run(showPopup);
    run(onError);
    return false;
}

bool CheckCurrencyCost(const Price& price, const Callback& onError, std::string_view message) {
    // The lambda can capture by reference because CheckCost calls it before returning and does not
    // keep it.
    return CheckCost(price, [&] { NotEnoughCurrencyPopup(message, price.currency); }, onError);
}

bool CheckFavorCost(double amount, const Callback& onError, std::string_view message) {
    return CheckCurrencyCost({amount, std::string(LegacyCurrency::FAVOR)}, onError, message);
}

bool checkFavorCost(const FavorItem& item, const Callback& onError, std::string_view message) {
    return CheckCurrencyCost(item.getFavorCost(), onError, message);
}

bool checkLoyaltyCost(const FavorItem& item, const Callback& onError, double count) {
    Price price = item.getLoyaltyCost();
    // A count below 1 is priced as one item: 0 and 0.5 leave the price as it is, and 3 triples it.
    price.amount *= std::max(count, 1.0);
    return CheckCost(price, [] { NotEnoughLoyaltyPopup(); }, onError);
}

} // namespace veldrane::CostGate
