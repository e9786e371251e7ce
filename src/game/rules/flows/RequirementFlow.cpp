#include "game/rules/flows/RequirementFlowStart.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GameUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildDetailTableViewCellVariant.h"
#include "game/catalogue/FavorItem.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlowVariant.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/RequirementUid.h"
#include "game/rules/screens/RequirementPopup.h"
#include "game/store/PromotionController.h"

#include <algorithm>

namespace veldrane::RequirementFlow {

namespace {

using ActionUtils::Location;
using HighlightAction::ElementStep;
using Steps = std::vector<ActionUtils::Step>;

using FillSteps = std::function<void(Steps& steps, int slotId)>;

/// The flow that those steps make for the building, or the flow to build one when there is none.
void startBuildingFlow(const Ref<SyncedBuilding>& building, std::string_view uid, bool showArrow, Callbacks callbacks,
                       const FillSteps& fill) {
    if (!building)
        return startBuildFlow(uid, showArrow, std::move(callbacks));
    Steps steps;
    fill(steps, building->slot());
    start(std::move(steps), std::move(callbacks));
}

Ref<SyncedBuilding> findBuilding(std::string_view uid, std::string_view tutorialTag) {
    const Ref<City> city = City::current();
    if (Ref<SyncedBuilding> tagged = tutorialTag.empty() ? nullptr : city->getBuildingWithTutorialTag(tutorialTag))
        return tagged;
    if (Ref<SyncedBuilding> highest = city->getHighestLevelBuildingWithUID(uid).building)
        return highest;
    return city->getBuildingThatBecomesUID(uid);
}

bool isCraftClass(std::string_view className) {
    return std::count(std::begin(CRAFT_CLASSNAMES), std::end(CRAFT_CLASSNAMES), className) > 0;
}

bool openItemStore(StepRunner& runner, const Ref<DocumentRef>& docRef) {
    const Ref<rml::Document> store = pushDocument(GameUtils::GetItemStore());
    if (!store)
        return false;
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
    const std::string_view type =
        isCraftClass(item->classname()) ? RequirementKind::kCraft : RequirementUid::Prefix(item->uid());
    const auto page = BuildDetailTableViewCellVariant::getPiCellPageId(false, type, *item);
    PromotionController::showContextualSale(page.value_or(""), biId);
    return true;
}

Callback salesButton(const std::string& uid, Callback afterwards) {
    return [uid, afterwards = std::move(afterwards)] {
        RequireSalesItem(uid, BIClientController::kReferrerBuildDetailTableView);
        if (afterwards)
            afterwards();
    };
}

} // namespace

void start(Steps steps, Callbacks callbacks, std::string_view errorKey) {
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    if (steps.empty())
        return ActionUtils::ExecuteRunner(nullptr, fail);

    const auto onStepFailed = [fail, errorKey] {
        fail();
        if (!errorKey.empty())
            ShowErrorPopup(errorKey);
    };
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(
        std::move(steps), ActionUtils::WithCleanup(std::move(callbacks.success)), onStepFailed));
}

void startBuildFlow(std::string_view uid, bool showArrow, Callbacks callbacks) {
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    ActionUtils::ExecuteRunner(RequirementFlowVariant::build_flow(
                                   uid, ActionUtils::WithCleanup(std::move(callbacks.success)), fail, showArrow),
                               fail);
}

void RequireBuilding(std::string_view uid, int level, std::string_view tutorialTag, Callbacks callbacks,
                     bool showArrow) {
    const Ref<SyncedBuilding> building = level == 1 ? nullptr : findBuilding(uid, tutorialTag);
    startBuildingFlow(building, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::upgrade_flow_steps(steps, slotId, showArrow);
    });
}

void GotoBuilding(std::string_view uid, std::string_view tutorialTag, Callbacks callbacks, bool showArrow,
                  Ref<SyncedBuilding> cityBuilding) {
    const Ref<SyncedBuilding> building = cityBuilding ? cityBuilding : findBuilding(uid, tutorialTag);
    startBuildingFlow(building, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::gotobuilding_flow_step(steps, slotId, showArrow);
    });
}

void GotoBuildingSlotForAction(std::string_view uid, int slotId, std::string_view rmlId, Callbacks callbacks,
                               bool showArrow) {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slotId);
    const bool occupied = building && !building->uid().empty();
    startBuildingFlow(occupied ? building : nullptr, uid, showArrow, std::move(callbacks),
                      [id = std::string(rmlId), showArrow](Steps& steps, int slotId) {
                          RequirementFlowStepsVariant::gotobuilding_for_action_flow_step(steps, slotId, id, showArrow);
                      });
}

void GotoAllianceOption(std::string_view buttonId, Callbacks callbacks) {
    if (!buttonId.empty())
        start({AutoClickAction::ElementStep(std::string(buttonId))}, std::move(callbacks));
}

void RequireStoreItem(std::string_view uid, Callbacks callbacks) {
    if (!FavorItem::GetByUID(uid))
        return;
    const Ref<DocumentRef> store = make<DocumentRef>();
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
    start(item ? Steps{ActionUtils::BindParams(showSale, item, biId)} : Steps(), std::move(callbacks),
          "sales_cannot_find_item");
}

bool ValidItemUid(std::string_view uid) {
    const std::string_view className = StaticData::GetClassnameByUid(uid);
    return className == "FavorItem" || isCraftClass(className);
}

void RequireRmlButton(std::string_view buttonId, std::string_view direction) {
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(
        {ElementStep(std::string(buttonId), Location::Other, nullptr, std::string(direction))}));
}

void ShowRequirement(std::string_view title, std::string_view message, std::string_view icon, ButtonCallbacks buttons,
                     const Value& mesh) {
    RequirementPopup::Show(title, message, icon, std::move(buttons), mesh);
}

void ShowRequirementForFavorItem(const FavorItem* item, ItemOptions options) {
    if (!item)
        return;
    ButtonCallbacks buttons{.on_sales = salesButton(item->uid(), std::move(options.post_on_sales))};
    if (item->isPurchasable() && item->isForStore(FavorItem::kFavorStore))
        buttons.on_get_more = [uid = item->uid()] { RequireStoreItem(uid); };

    const std::string name = localize(item->getName());
    const std::string action =
        localize(options.is_upgrade ? "builddetails_upgrade_button" : "builddetails_build_button");
    const std::string message =
        item->requirementText().empty()
            ? localize(buttons.on_get_more ? "reqirements_favor_item" : "requirements_sales_item",
                       {{"req_obj", name}, {"action", action}, {"action_obj", name}})
            : localize(item->requirementText());
    ShowRequirement(name, message, item->getImage(), std::move(buttons));
}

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

void ShowErrorPopup(std::string_view messageKey) {
    CommonPopups::Message({.title = localize("error_title"), .description = messageKey});
}

} // namespace veldrane::RequirementFlow
