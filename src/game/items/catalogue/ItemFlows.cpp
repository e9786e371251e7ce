/*
 * Leads the player to an item, through the store or through a sale, and builds the popups that
 * explain a lacking item. Both Require functions turn a uid into a list of steps and hand it to
 * start with the caller's callbacks and a text key for failure. The steps of the store flow share
 * one document reference, which the first step fills for the later ones, so their order matters.
 * The buttons of the popups lead back into the same two functions and capture a copy of the uid,
 * not the item.
 */
#include "game/items/catalogue/ItemFlows.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/GameUtils.h"
#include "game/buildings/screens/BuildDetailTableViewCellVariant.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlowStart.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/store/PromotionController.h"

#include <algorithm>

namespace veldrane::RequirementFlow {

namespace {

using ActionUtils::Location;
using HighlightAction::ElementStep;
using Steps = std::vector<ActionUtils::Step>;

bool isCraftClass(std::string_view className) {
    return std::count(std::begin(CRAFT_CLASSNAMES), std::end(CRAFT_CLASSNAMES), className) > 0;
}

// If the store cannot be pushed, this returns false with the reference still unset and the runner
// not advanced.
bool openItemStore(StepRunner& runner, const Ref<DocumentRef>& docRef) {
    const Ref<rml::Document> store = pushDocument(GameUtils::GetItemStore());
    if (!store)
        return false;
    // The reference has to be filled before the runner advances, because the scroll and highlight
    // steps look for their button in this document.
    docRef->doc = store;
    ActionUtils::EndWithDocument(runner, *store);
    runner.advance();
    return true;
}

bool showSale(StepRunner&, const StaticData* item, int biId) {
    if (GameFeatureProvince::isActive("StoreFrontSearchFeature")) {
        PromotionController::ShowSalesByUid(item->uid(), biId);
        return true;
    }
    // Craft items share one kind whatever their uid, while other items are told apart by the
    // prefix of the uid. The page found this way picks the contextual sale, and without a page the
    // empty text is passed.
    const std::string_view type =
        isCraftClass(item->classname()) ? RequirementKind::kCraft : RequirementUid::Prefix(item->uid());
    const auto page = BuildDetailTableViewCellVariant::getPiCellPageId(false, type, *item);
    PromotionController::showContextualSale(page.value_or(""), biId);
    return true;
}

// The sale flow starts first and `afterwards` follows at once, without waiting for the flow to
// end.
Callback salesButton(const std::string& uid, Callback afterwards) {
    return [uid, afterwards = std::move(afterwards)] {
        RequireSalesItem(uid, BIClientController::kReferrerBuildDetailTableView);
        if (afterwards)
            afterwards();
    };
}

} // namespace

// An uid without an item returns before start, so no callback is called from here.
void RequireStoreItem(std::string_view uid, Callbacks callbacks) {
    if (!FavorItem::GetByUID(uid))
        return;
    const Ref<DocumentRef> store = make<DocumentRef>();
    // The uid "gem_pack" gives "button_gem_pack", the element id that both later steps are given.
    const std::string buttonId = "button_" + std::string(uid);
    start({ActionUtils::BindParams(openItemStore, store),
           ActionUtils::BindParams(ActionUtils::ScrollToRmlId, buttonId, store),
           ElementStep(buttonId, Location::Other, store)},
          std::move(callbacks), "favor_store_cannot_find_item");
}

void RequireSalesItem(std::string_view uid, int biId, Callbacks callbacks) {
    if (!ValidItemUid(uid))
        return;
    const StaticData* item = StaticData::FetchByUID(uid);
    // A uid of a valid class whose record cannot be fetched still reaches start, with no steps, so
    // the callbacks and the error key are passed on. A uid of another class has already returned
    // without a word.
    start(item ? Steps{ActionUtils::BindParams(showSale, item, biId)} : Steps(), std::move(callbacks),
          "sales_cannot_find_item");
}

bool ValidItemUid(std::string_view uid) {
    const std::string_view className = StaticData::GetClassnameByUid(uid);
    return className == "FavorItem" || isCraftClass(className);
}

void ShowRequirementForFavorItem(const FavorItem* item, ItemOptions options) {
    if (!item)
        return;
    ButtonCallbacks buttons{.on_sales = salesButton(item->uid(), std::move(options.post_on_sales))};
    // Whether this button is set also chooses the default message below, so it must be decided
    // before the message is built.
    if (item->isPurchasable() && item->isForStore(FavorItem::kFavorStore))
        buttons.on_get_more = [uid = item->uid()] { RequireStoreItem(uid); };

    const std::string name = localize(item->getName());
    const std::string action =
        localize(options.is_upgrade ? "builddetails_upgrade_button" : "builddetails_build_button");
    // An item's own requirement text takes precedence and is localized without parameters; the
    // action's name then has no effect.
    const std::string message =
        item->requirementText().empty()
            ? localize(buttons.on_get_more ? "reqirements_favor_item" : "requirements_sales_item",
                       {{"req_obj", name}, {"action", action}, {"action_obj", name}})
            : localize(item->requirementText());
    ShowRequirement(name, message, item->getImage(), std::move(buttons));
}

// Offers the sales button alone, so there is a single message and no store case.
void ShowRequirementForCraftItem(const StaticData* item, ItemOptions options) {
    if (!item)
        return;
    const std::string name = localize(item->getName());
    const std::string message =
        localize("requirements_craft_item",
                 {{"req_obj", name}, {"action", localize("builddetails_build_button")}, {"aciton_obj", name}});
    ShowRequirement(name, message, item->getImage(),
                    {.on_sales = salesButton(item->uid(), std::move(options.post_on_sales))});
}

} // namespace veldrane::RequirementFlow
