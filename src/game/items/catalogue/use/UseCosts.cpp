/*
 * Stands between an item with use costs and its use, showing what will be consumed.
 * `checkUseCosts` works out the totals and whether they are met; that result decides the popup's
 * wording and whether its button continues the use or opens the store.
 */
#include "game/items/catalogue/use/Use.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "game/diagnostics/BIClientController.h"
#include "game/rules/requirements/Checkers.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane::UseSteps {

namespace {

/// What a use would consume, and the one requirement that its popup speaks of.
struct UseCosts {
    // Cost per uid for the whole use, already multiplied by the count.
    CountMap totals;
    bool met = true;
    std::string uid;
    double need = 0;
};

// Needs an item with at least one cost, since the first entry is read unchecked;
// `RequestUseCostLocked` sees to that. A cost of 2 with a `use_count` of 3 becomes a total of 6.
// The first entry is the default to speak of, and the first failed requirement replaces it, so
// that the store offers something still needed.
UseCosts checkUseCosts(const Use& use) {
    UseCosts costs{.totals = Counts::multiplied(use.item().useCosts(), use.count())};
    std::tie(costs.uid, costs.need) = *costs.totals.begin();
    const auto result = Requirements::checkRequirements(costs.totals);
    costs.met = result.passed();
    for (const auto& [uid, row] : result.resolved) {
        if (!row.passed) {
            costs.uid = uid;
            costs.need = row.need;
            break;
        }
    }
    return costs;
}

void offerInStore(std::string uid) {
    constexpr int referrer = BIClientController::kReferrerNotEnoughItem;
    if (GameFeatureProvince::isActive("StoreFrontSearchFeature"))
        PromotionController::ShowSalesByUid(uid, referrer);
    else
        PromotionController::showContextualSale(FavorView::GetPageFavorItemUseCost(uid), referrer);
}

// The keys follow the item's type in lower case: a type `Abc` gives
// `abc_use_cost_locked_requirement_title`.
std::string textKey(const FavorItem& item, std::string_view ending) {
    return strings::lower(item.type()) + std::string(ending);
}

void showOneCost(const FavorItem& item, const FavorItem& required, const UseCosts& costs, const Value& confirm) {
    const Value values = {{"item_name", item.localizedName()},
                          {"req_count", comma_format(costs.need)},
                          {"req_name", required.localizedName()}};
    const auto popup = PageView::LoadModal(
        "single_item_popup",
        {{"item_id", required.id()},
         {"title", localize(textKey(item, "_use_cost_locked_requirement_title"))},
         {"description", localize(required.description())},
         {"banner_bottom_text", localize(textKey(item, "_use_cost_locked_requirement_description"), values)},
         {"confirm_callback", confirm}});
    // The label has to match `confirm`, which runs the use when the costs are met and opens the
    // store otherwise.
    const std::string accept = costs.met ? localize(textKey(item, "_use_cost_locked_item_btn_ok"))
                                         : localize("get_item", {{"item_name", required.localizedName()}});
    popup->call("specialSetButtons", accept, !costs.met);
}

// `gold_btn` and `canUnlock` are opposites here, both taken from `met`. A click on a row opens the
// store for that row's uid.
void showCostList(const FavorItem& item, const UseCosts& costs, const Value& confirm) {
    PageView::LoadPopup("multi_requirement_popup",
                        {{"popup_title", textKey(item, "_use_cost_locked_requirement_title")},
                         {"costs", Counts::toValue(costs.totals)},
                         {"gold_btn", !costs.met},
                         {"canUnlock", costs.met},
                         {"toggleLockImage", false},
                         {"item_click", scriptFunction(offerInStore)},
                         {"ok_func", confirm}});
}

} // namespace

void RequestUseCostLocked(const Use& use, std::function<void()> proceed) {
    if (!use.item().HasUseCosts())
        return proceed();
    const UseCosts costs = checkUseCosts(use);
    const Value confirm =
        costs.met ? Value::function(std::move(proceed)) : Value::function([uid = costs.uid] { offerInStore(uid); });
    const FavorItem* required = FavorItem::GetByUID(costs.uid);
    // The single popup needs a catalogue item to show, so a lone cost whose uid is not an item
    // goes to the list as well.
    if (required && costs.totals.size() == 1)
        showOneCost(use.item(), *required, costs, confirm);
    else
        showCostList(use.item(), costs, confirm);
    use.release();
}

} // namespace veldrane::UseSteps
