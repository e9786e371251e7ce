/*
 * Acts on presses in the navigation menu and keeps the current tab and toggle, calling _onChange
 * whenever either is set. The page tabs all go through openTab, and building edit mode is ended
 * before a page or the world is opened.
 */
#include "game/hud/UINavMenu.h"

#include "framework/engine/ZRGraphics.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/app/GameUtils.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/NavigationBarVariant.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/screens/HudScreens.h"
#include "game/world/WorldUtils.h"

namespace veldrane {

namespace {

void endEditMode() {
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->endBuildingEditMode();
}

} // namespace

void UINavMenu::selectTabByName(std::string_view name) {
    _tab = name;
    _onChange();
}

void UINavMenu::setToggleByClass(std::string_view name) {
    _toggle = name;
    _onChange();
}

// Turns pixels into points: 120 pixels at a scale of 2 give 60.
double UINavMenu::getHeight() const {
    return UIBottomBar::GetInstance().getHeight() / ZRGraphics::getPTScale();
}

// A swap press ends edit mode and stays in the scene; a name other than swap or world, even an
// empty one, leads to the city.
void UINavMenu::pressToggle() {
    if (_toggle == "swap")
        endEditMode();
    else if (_toggle == "world")
        loadWorldScene();
    else
        NavigationBarUtil::EnterCityScene();
}

void UINavMenu::loadWorldScene() {
    endEditMode();
    WorldUtils::EnterWorldScene();
}

void UINavMenu::loadQuests() {
    openTab("QUESTS", NavigationBarVariant::QUEST_VIEW);
}

void UINavMenu::loadItems() {
    openTab("ITEMS", GameUtils::GetItemStore());
}

void UINavMenu::loadAllianceUI() {
    openTab("ALLIANCE", AllianceScreens::AlliancePageName());
}

void UINavMenu::loadMail() {
    openTab("MAIL", HudScreens::kMailPage);
}

void UINavMenu::loadMoreMenu() {
    openTab("MORE", HudScreens::kMoreMenu);
}

void UINavMenu::openTab(std::string_view tab, std::string_view documentName) {
    endEditMode();
    // The tab changes only if the page was pushed, so a failed push leaves the old tab selected.
    if (pushRootDocument(documentName))
        selectTabByName(tab);
}

} // namespace veldrane
