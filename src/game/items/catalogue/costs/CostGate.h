#pragma once

#include "framework/ui/widgets/text/DisplayText.h"
#include "game/items/catalogue/FavorItem.h"

/// What stands before every action that is paid in premium or alliance currency. Cost maps name legacy currencies.
///
///     CostGate::ConfirmActionCosts(costs, CostGate::kNotEnoughMessage, "instant_upgrade", [] { upgrade(); });
namespace veldrane::CostGate {

using Callback = std::function<void()>;

inline constexpr std::string_view kNotEnoughMessage = "not_enough_currency_message";

struct Options {
    /// Runs when the player cannot pay, or declines.
    Callback no_func;
    /// The number of items, for the confirmation's text.
    double count = 1;
    /// For the gold store; by default that of a lack of premium currency.
    std::optional<int> referrer;
    std::string title = "purchase_confirm_title";
    /// The message of a confirmation in several currencies.
    DisplayText description = "purchase_confirm_tip";
    /// Lets the confirmation follow a price that changes: see CommonPopups::kRealtimeUpdateNotification.
    bool realtime_update_field = false;
    /// A note below the text of a confirmation in one currency.
    DisplayText confirm_desc;
    bool turn_red = false;
};

/// Checks that the player can pay, asks where that is due, and runs the action. The action's name is a key or a text.
void ConfirmActionCosts(const CountMap& costs, std::string_view notEnoughMessage, std::string_view actionName,
                        Callback action, const Options& options = {});
/// The gate for a number of one item, at the price that buying them charges.
void confirmPurchaseCosts(const FavorItem& item, Callback action, Callback noFunc = {}, double count = 1);

/// The first half of the gate. False after a popup that leads to the gold store.
bool CheckCosts(const CountMap& costs, std::string_view notEnoughMessage, std::string_view actionName,
                std::optional<int> referrer = {});
/// The second half.
void CheckCurrencyConfirmationPopup(std::string_view actionName, const CountMap& costs, Callback action,
                                    const Options& options = {});

bool NeedsPurchaseConfirmation(const Price& price);
bool needsPurchaseConfirmation(const FavorItem& item);

/// Runs the action at once when the price needs no confirmation.
void SingleCurrencyConfirmationPopup(std::string_view actionName, const CountMap& costs, Callback action,
                                     const Options& options = {});
void MultiCurrencyConfirmationPopup(std::string_view buttonKey, const CountMap& costs, Callback action,
                                    const Options& options = {});
void NotEnoughCurrencyPopup(std::string_view message, std::string_view currencyUid, std::optional<int> referrer = {});
void NotEnoughLoyaltyPopup(std::string_view description = "not_enough_loyalty");

/// Each answers whether the player can pay. If not, it shows its popup and then calls `onError`.
bool CheckCost(const Price& price, const Callback& showPopup, const Callback& onError = {});
bool CheckCurrencyCost(const Price& price, const Callback& onError = {}, std::string_view message = {});
bool CheckFavorCost(double amount, const Callback& onError = {}, std::string_view message = {});
bool checkFavorCost(const FavorItem& item, const Callback& onError = {}, std::string_view message = {});
bool checkLoyaltyCost(const FavorItem& item, const Callback& onError = {}, double count = 1);

} // namespace veldrane::CostGate
