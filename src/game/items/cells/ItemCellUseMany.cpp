/*
 * Decides how many of an item one press uses, and passes that amount on to the request. A press on
 * the button either uses one or first opens a popup that offers many; the slider's amount is
 * confirmed where needed, validated and then sent by one of two request paths. Callbacks that wait
 * on a popup hold the cell by a counted reference, and where they need the page they hold it
 * weakly and do nothing once it is gone.
 */
#include "base/Numbers.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameUtils.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/SpeedupTimeTarget.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/military/marches/Army.h"
#include "game/rules/bonuses/Targets.h"

#include <algorithm>

namespace veldrane::ItemCellHelper {

namespace {

// Decides both whether a slider amount may need confirming and whether time bonuses count in
// `GetNumberOfItemsUseable`.
bool isTimerSpeedup(const FavorItem& item) {
    return std::ranges::count(FavorItem::EmpireSpeedupTypes, item.type()) > 0 ||
           std::ranges::count(FavorItem::AllianceSpeedupTypes, item.type()) > 0;
}

void showError(std::string_view description) {
    CommonPopups::Message({.title = "error_popup_title", .description = description});
}

// Gives everything owned where opening all is offered, else the VIP limit capped by the stock:
// with 30 owned and a benefit of 10 it is 10, with 6 owned it is 6. Without a benefit it is 0.
double chestsOpenedByVip(const FavorItem& chest, double owned) {
    if (ChestOpening::needToShowOpenAll(chest.category(), chest.id(), owned))
        return owned;
    const auto benefit = ChestOpening::BestChestOpenerVipBonus();
    return benefit ? std::min(owned, benefit->value) : 0;
}

// Offers three ways to open: the VIP amount, a single request without an amount, or an opener item
// picked in a second popup. `cell` is captured by value, since the callbacks run after this
// function has returned.
void showUseAllPopup(const Ref<ItemCellRecord>& cell, double owned, const Value& data) {
    const double vipCount = chestsOpenedByVip(*cell->def, owned);
    // The opener's value is its capacity, capped by the stock: 30 chests with an opener of 50 ask
    // for 30.
    const Value onOpenerPicked = scriptFunction([=](const FavorItem& opener) {
        RequestUseWithOpener(*cell, std::min(owned, opener.value()), opener.id(), data);
    });
    const auto pickOpener = [onOpenerPicked] {
        loadStorePopup({{"title", "use_all_item"},
                        {"favor_type", FavorItem::kTypeChestOpener},
                        {"hide_purchaseables", true},
                        {"on_pick", onOpenerPicked}});
    };
    Popup::LoadModal("use_all_popup.rml",
                     {{"vip_count", vipCount},
                      {"hide_use_item", !ChestOpening::BestChestOpenerItem(owned)},
                      {"vip_callback", Value::function([=] { RequestUse(*cell, vipCount, data); })},
                      {"one_callback", Value::function([=] { RequestUse(*cell, {}, data); })},
                      {"item_callback", Value::function(pickOpener)}});
}

/// The key of the reason why a war-march speed-up cannot be used on the page's army; empty when it can.
std::string_view warMarchObstacle(const FavorItem& item, const UIDocument& document) {
    // An army that is not found raises no obstacle here.
    const Ref<Army> army = Army::Get(document.GetData()["army_key"_k].text());
    if (!army)
        return {};
    // A limited speed-up must fit into the rest of the march: one of 300 is refused with 200
    // remaining and allowed with exactly 300. An item without a duration counts as 0.
    if (item.type() == FavorItem::kTypeWarMarchLimitedSpeed &&
        army->getMarchTimeRemaining() < item.duration().value_or(0))
        return "minimum_duration_speedup_error";
    if (item.type() == FavorItem::kTypeWarMarchSpeed && !army->canSpeedup())
        return "marchintroop_speedup_error_desc";
    return {};
}

} // namespace

// The record must have a `def`. The count is raised to at least 1, so a cell whose item is not in
// stock is judged as if one were owned.
void OnUse(ItemCellRecord& record, const Value& data) {
    const double owned = std::max(record.ownedCount(), 1.0);
    if (ChestOpening::canOpenMany(record.def->category(), record.def->id(), owned))
        showUseAllPopup(&record, owned, data);
    else
        RequestUse(record, {}, data);
}

// The obstacle is tested first, so that no popup offers an amount for an item that cannot be used
// on this march. The record must have a `def`.
void CheckUseItem(ItemCellRecord& record, UIDocument& document) {
    const FavorItem& item = *record.def;
    if (const std::string_view obstacle = warMarchObstacle(item, document); !obstacle.empty())
        showError(obstacle);
    else if (ChestOpening::needToShowOpenAll(item.category(), item.id(), record.ownedCount()))
        UseAllItem(record, item.id(), record.ownedCount(), document);
    else
        UseItem(record, item.id(), 1, document);
}

// `useCount` is the stock at the time the popup opens and is not read again when the player
// answers.
void UseAllItem(ItemCellRecord& record, int itemId, double useCount, UIDocument& document) {
    const auto open = [cell = Ref(&record), page = Weak(&document), itemId, useCount](bool all) {
        if (!page.expired())
            UseItem(*cell, itemId, all ? useCount : 1, *page.lock());
    };
    Popup::LoadModal("crafting_combine_all_popup.rml", {{"title", "open_all_popup_title"},
                                                        {"description", "open_all_popup_description"},
                                                        {"button_all", "btn_use_all"},
                                                        {"button_one", "btn_use"},
                                                        {"combine_callback", scriptFunction(open)}});
}

// An amount equal to the maximum as the slider's text gives it is taken as the exact maximum: if
// the text rounds 1234567 to 1234570, an amount of 1234570 becomes 1234567.
void UseX(ItemCellRecord& record, int itemId, std::optional<double> amount, UIDocument& document) {
    // A large maximum loses digits on its way through the slider's text.
    if (amount && record.slider_max && parseNumber(numberToText(*record.slider_max)) == amount)
        amount = record.slider_max;
    // Comes before both request paths, which read `*amount` without a test and so rely on this
    // check to refuse an empty amount.
    if (!FavorTableViewPopupVariant::ValidateUseX(EmpireInventory::GetByItemId(itemId).get(), amount,
                                                  record.slider_max))
        return showError("invalid_favor_item_amount");
    if (!record.slider_info || !record.slider_info->is_request_use_x_flow)
        return UseItem(record, itemId, *amount, document);

    // This path sends its own request instead of going through `UseItem`, so it has to set the
    // requesting flag and call `CloseAfterUse` itself.
    record.setRequesting(true);
    ItemUse::requestUseX(itemId, *amount, MakeRequestData(record, document));
    CloseAfterUse(record, itemId, document);
}

// Amounts below 1, such as an untouched slider at 0, are ignored. The amount is captured here, so
// that the player confirms and uses the same number even if the selection changes while the popup
// is open.
void UseXFromSliderValue(ItemCellRecord& record, UIDocument& document) {
    const double amount = record.selected();
    if (amount < 1)
        return;
    const auto use = [cell = Ref(&record), page = Weak(&document), amount] {
        if (!page.expired())
            UseX(*cell, cell->def->id(), amount, *page.lock());
    };
    // Only several timer speed-ups at once are confirmed, and only with the setting on: 5 of them
    // ask first, a single one goes straight through.
    if (amount == 1 || !isTimerSpeedup(*record.def) || !GameSettings::IsBinaryOptionOn("speed_up_slider_confirm_popup"))
        return use();
    CommonPopups::Message(
        {.title = "speed_up_slider_confirmation",
         .description = {"speed_up_slider_description", {{"amount", amount}, {"name", record.def->localizedName()}}},
         .buttons = {{"btn_no", "cancel"}, {.text = "btn_yes", .callback = use}}});
}

double GetNumberOfItemsUseable(const ItemCellRecord& record, double timeLeft) {
    if (!record.slider_info || !record.def)
        return 0;
    const bool isFreeSpeedup = record.action_type == ItemCellRecord::kFreeSpeedupAction;
    // Bonuses make each item cover more time, so the time left is scaled down instead: if 1
    // becomes 1.2 with bonuses, 600 left count as 500. Without this the slider would offer more
    // items than the timer needs.
    if (isFreeSpeedup || isTimerSpeedup(*record.def))
        timeLeft /= SpeedupTimeTarget::ApplyBonuses(*City::current(), 1, *record.def);
    const ItemCellRecord::SliderInfo& slider = *record.slider_info;
    // The speed-up limit takes precedence; the VIP point limit is used only where the former is
    // unset, and both may be missing.
    const auto atOnce = slider.num_speedups_useable_at_once ? slider.num_speedups_useable_at_once
                                                            : slider.num_vip_points_useable_at_once;
    // Called without a test, so whoever fills `slider_info` must set this function too.
    return slider.get_number_of_items_useable(record.def->id(), timeLeft, atOnce, isFreeSpeedup);
}

} // namespace veldrane::ItemCellHelper
