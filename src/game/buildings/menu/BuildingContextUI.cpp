/*
 * Builds the context menu of a building as plain data, and runs the popup that shows it.
 * GetViewModel pairs the building's model with the group of its kind, and BuildViewModel turns the
 * group's entries into buttons or empty places. The callbacks hold the model and not the menu
 * object. The popup works from the other end: onOpen loads the view and hands it the building, and
 * BuildingMenuView asks GetViewModel for the data at each update. CheckAndInvokeActionCallback
 * runs a button's callback without any view.
 */
#include "game/buildings/menu/BuildingContextUI.h"

#include "framework/core/containers/Collections.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "game/app/GlobalsVariant.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/menu/BuildingMenuView.h"
#include "game/buildings/menu/ContextSheets.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUiUtils.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"

namespace veldrane {

namespace {

using Model = Ref<CityBuildingViewModel>;
using Button = BuildingMenu::Button;

// The first of these that the menu offers is animated, so the order is the priority: with both
// help and speed-up present, help wins.
constexpr std::string_view kAnimationPriority[] = {
    ContextAction::ca_building_request_help, ContextAction::ca_building_speed_up, ContextAction::ca_building_upgrade};

// Without an action nothing is free, so work that only a city timer runs never counts as free
// here.
bool isFree(const Model& model) {
    return model->action && model->building->hasFreeUpgrade();
}

void closeMenu() {
    if (const Ref<CityScene> scene = CityScene::GetInstance())
        scene->closeContextualUI();
}

// What the buttons do. Each takes its own reference, since closing the menu lets go of the button.

void showInfo(Model model) {
    // A click on the header takes a free speed-up in place of opening the page, and then the menu
    // isn't closed here.
    if (isFree(model))
        return model->building->useFreeSpeedup();
    closeMenu();
    BuildingUtils::ShowInfo(model->toValue());
}

void showPage(Model model) {
    closeMenu();
    BuildingDocuments::TryShow(model->uid, model->toValue());
}

void showUpgrade(Model model) {
    closeMenu();
    BuildingUtils::showUpgradeBuilding(model->toValue());
}

// The cases go from cheapest to most general: a free speed-up is used at once, building work opens
// the speed-up page, and other work is left to its city timer. Without a timer the click does
// nothing.
void speedUp(Model model) {
    if (isFree(model)) {
        model->building->useFreeSpeedup();
    } else if (model->action) {
        closeMenu();
        BuildingUtils::ShowSpeedup(model->toValue());
    } else if (const Ref<CityTimerBase> timer = BuildingUiUtils::getActiveCityTimer(model)) {
        timer->clickHandler();
    }
}

// Building work that can't be helped falls through to the city timer, which is clicked only if it
// can take help itself.
void requestHelp(Model model) {
    if (model->action && BuildingUtils::CanAllianceHelp(model->slot))
        BuildingUtils::AllianceHelp(model->slot);
    else if (const Ref<CityTimerBase> timer = BuildingUiUtils::getActiveCityTimer(model); timer && timer->canHelp())
        timer->clickHandler();
}

// The uid, image and background are kept as views, so they have to outlive the button; callers
// pass constants and literals. For an unknown action the icon and tip stay empty, and
// BuildingMenuView then shows action_image_v2 and a default label.
Button sheetButton(std::string_view uid, std::string_view image, std::string_view background,
                   std::function<void()> callback) {
    const ContextAction* action = ContextAction::GetByUID(uid);
    return {.action_uid = uid,
            .action_image = action ? action->icon() : "",
            .action_image_v2 = image,
            .action_string = action ? localize(action->tip()) : "",
            .action_background = background,
            .callback = std::move(callback)};
}

Button defaultButton(const Model& model) {
    return {.action_uid = ContextAction::ca_building_default,
            .action_image = model->buildingType->getContextDefaultIcon().value_or(""),
            .action_image_v2 = "buildingbtn01.png",
            .action_string = localize(model->buildingType->getContextDefaultTip().value_or("")),
            .action_background = "building_btn01.png",
            .callback = [model] { showPage(model); }};
}

// The look is fixed when the button is built, but speedUp asks isFree again on the click, so the
// click follows the state at that moment. The flag set here is what CheckAndInvokeActionCallback
// looks for.
Button speedUpButton(const Model& model) {
    Button button = sheetButton(ContextAction::ca_building_speed_up, "buildingbtn03.png", "building_btn02.png",
                                [model] { speedUp(model); });
    if (isFree(model)) {
        button.action_image = "speedup_buildingfree_btn.png";
        button.action_image_v2 = "buildingbtn04.png";
        button.action_string = "favorpopup_free_speedup_cell_title";
        button.action_background = "building_btn04.png";
        button.action_has_free_speedup = true;
    }
    return button;
}

// Building work and the city timer can each refuse help, and one refusal is enough. With neither
// present this returns true, so the caller has to check first that the building is busy.
bool canBeHelped(const Model& model) {
    const Ref<CityTimerBase> timer = BuildingUiUtils::getActiveCityTimer(model);
    return (!model->action || BuildingUtils::CanAllianceHelp(model->slot)) && (!timer || timer->canHelp());
}

// Upgrade needs an idle building, speed-up and help a busy one, so they never appear together. An
// entry that doesn't apply or isn't known gives an empty result.
std::optional<Button> buttonFor(std::string_view entry, const Model& model) {
    const bool isBusy = BuildingUiUtils::isBuildingBusy(model);
    if (entry == ContextGroup::BUILDING_DEFAULT)
        return defaultButton(model);
    if (entry == ContextGroup::BUILDING_UPGRADE && !model->isMax && !isBusy)
        return sheetButton(ContextAction::ca_building_upgrade, "buildingbtn02.png", "building_btn02.png",
                           [model] { showUpgrade(model); });
    if (entry == ContextGroup::BUILDING_SPEED_UP && isBusy)
        return speedUpButton(model);
    if (entry == ContextGroup::BUILDING_REQUEST_HELP && isBusy && canBeHelped(model))
        return sheetButton(ContextAction::ca_building_request_help, "buildingbtn05.png", "building_btn03.png",
                           [model] { requestHelp(model); });
    return std::nullopt;
}

// Building work takes heroes only where the game gives it hero slots; other work has its own.
std::vector<Ref<Hero>> heroesOf(const Model& model, const Ref<CityTimerBase>& timer) {
    if (!timer || (model->action && !GlobalsVariant::kUseHeroSlots))
        return {};
    return timer->getSlottedHeroes();
}

// Building work borrows the secondary icon of the upgrade action; other work uses that of the
// building's type.
std::optional<BuildingMenu::Work> workOf(const Model& model) {
    if (!BuildingUiUtils::isBuildingBusy(model))
        return std::nullopt;
    const ContextAction* upgrade = ContextAction::GetByUID(ContextAction::ca_building_upgrade);
    const std::string constructionIcon = upgrade ? upgrade->secondary_icon() : "";
    const BuildingUiUtils::ActiveTimer timer = BuildingUiUtils::getActiveTimer(model);
    return {
        {.action_image = model->action ? constructionIcon : model->buildingType->getContextSecondaryIcon().value_or(""),
         .start_time = timer.start_time,
         .end_time = timer.end_time,
         .has_free_speedup = isFree(model),
         .heroes = BuildingUiUtils::getHeroViewModels(heroesOf(model, BuildingUiUtils::getActiveCityTimer(model)))}};
}

// A template, so that it serves both const and changeable lists. Empty places are skipped, and the
// pointer points into the list, so it is good only until the list changes.
template <class Buttons> auto* findButton(Buttons& buttons, std::string_view uid) {
    auto* place = collections::findIf(buttons, [uid](const auto& each) { return each && each->action_uid == uid; });
    return place ? &**place : nullptr;
}

} // namespace

std::optional<BuildingMenu> BuildingContextUI::GetViewModel(const Ref<SyncedBuilding>& building) {
    const Model model = CityBuildingViewModel::Get(building);
    const ContextGroup* group = model ? ContextGroup::Of(*model->buildingType) : nullptr;
    if (!group)
        return std::nullopt;
    return BuildViewModel(model, *group);
}

BuildingMenu BuildingContextUI::BuildViewModel(const Model& model, const ContextGroup& group) {
    BuildingMenu menu{.building_info = {.level = model->level,
                                        .name = model->buildingType->localizedName(),
                                        .callback = [model] { showInfo(model); },
                                        .current_action = workOf(model)}};
    // Positions in the group start at 1. The info entry is left out because the header already
    // does its work. Other entries keep their place even when empty: info, default, upgrade and
    // speed-up on a busy building give three places, with the middle one empty.
    for (int position = 1; position <= group.levelCount(); ++position) {
        if (const std::string entry = group.entryKind(position); entry != ContextGroup::BUILDING_INFO)
            menu.actions.push_back(buttonFor(entry, model));
    }
    UpdateButtonAnimationState(menu.actions);
    return menu;
}

// Marks one button at most and clears no earlier mark, so it expects a freshly built list.
void BuildingContextUI::UpdateButtonAnimationState(BuildingMenu::Buttons& buttons) {
    for (const std::string_view uid : kAnimationPriority) {
        if (Button* button = findButton(buttons, uid)) {
            button->action_active = true;
            return;
        }
    }
}

// A speed-up counts only if it is free; otherwise the choice falls to help. With a paid speed-up
// and a help button, help is asked for. The callback is tested because calling an empty
// std::function throws.
bool BuildingContextUI::CheckAndInvokeActionCallback(const BuildingMenu::Buttons& buttons) {
    const Button* button = findButton(buttons, ContextAction::ca_building_speed_up);
    if (!button || !button->action_has_free_speedup || !button->callback)
        button = findButton(buttons, ContextAction::ca_building_request_help);
    if (!button || !button->callback)
        return false;
    button->callback();
    return true;
}

BuildingContextUI::BuildingContextUI(Ref<RenderBuilding> renderBuilding) : _renderBuilding(std::move(renderBuilding)) {}

std::optional<int> BuildingContextUI::getId() const {
    return _renderBuilding ? std::optional(_renderBuilding->getSlotId()) : std::nullopt;
}

// Needs the render building, which onClose gives up. The view is loaded and placed first, then
// filled, and the animation starts last, on a menu that already has its content. The building is
// looked up once, and later updates read the same reference.
bool BuildingContextUI::onOpen() {
    loadView();
    _cityBuilding = City::current()->getBuildingAtSlot(_renderBuilding->getSlotId());
    updateView();
    if (_hasValidView())
        _view->view<BuildingMenuView>()->playIntroAnimation();
    return true;
}

// The member is emptied before the view closes, so a call that comes back during close() finds no
// valid view. Dropping the render building is what makes getId return nothing.
bool BuildingContextUI::onClose() {
    if (const Ref<ViewModel> view = std::exchange(_view, nullptr); view && view->hasImpl())
        view->close();
    _renderBuilding = nullptr;
    return true;
}

void BuildingContextUI::loadView() {
    _view = PageView::LoadPopup(BuildingMenuView::kName);
    std::optional<PointF> anchor = _renderBuilding->getBuildingContextMenuScreenPosition();
    // Flat art has no node for the menu.
    if (!anchor)
        anchor = _renderBuilding->getScreenPosition(CityScene::GetInstance()->getCamera().get());
    if (anchor && _hasValidView())
        _view->view<BuildingMenuView>()->hangBelow(*anchor);
}

void BuildingContextUI::updateView() {
    if (_hasValidView())
        _view->view<BuildingMenuView>()->initWithData(_cityBuilding);
}

// Asked before the view is filled, placed or animated, since the popup may have no implementation
// or be cleaned up already.
bool BuildingContextUI::_hasValidView() const {
    return _view && _view->hasImpl() && !_view->isCleanedUp();
}

} // namespace veldrane
