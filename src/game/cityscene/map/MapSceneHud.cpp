/*
 * Fits the city map into the interface documents around it: the city bar, the resource bar, the
 * timers, the buff icons and the sale icon. The height of the city bar drives the layout, since it
 * gives both the scroller's top offset and the place of the resource bar. MergedResourceBar
 * chooses between two arrangements, and the calls that take over a bar or add listeners have
 * counterparts that undo them under the same setting.
 */
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/city/Empire.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/GameAppDelegate.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <fmt/core.h>

namespace veldrane {

using CitySceneConstantsVariant::MergedResourceBar;

void MapScene::loadCityBar() {
    city_bar = loadDocument("city_bar.rml", {{"scene", getName()}});
    if (city_bar)
        city_bar->Hide();
    // A bar that did not load counts as height 0, so the scroller then starts at the very top.
    _scroller->setTopOffset(getBarOffset());
}

double MapScene::getBarOffset() const {
    return city_bar ? city_bar->GetClientHeight() : 0;
}

double MapScene::_calcTopBarHeight() const {
    // The result is used with the "pt" unit, hence the division: a bar of 120 at a scale of 2
    // gives 60.
    return getBarOffset() / ZRGraphics::getPTScale();
}

void MapScene::addCityBarListeners() {
    if (const Ref<Empire> empire = Empire::current()) {
        _powerListener = empire->addPowerListener([this](double power) { callScript(city_bar, "setPower", power); });
        callScript(city_bar, "setPower", empire->getPower(), true);
    }
    if (MergedResourceBar)
        callScript(city_bar, "enableUpdates");
}

void MapScene::removeCityBarListeners() {
    _powerListener.disconnect();
    if (MergedResourceBar)
        callScript(city_bar, "disableUpdates");
}

void MapScene::disableSale() {
    showSale = false;
    HudHooks::GetInstance().setVisible(HudPiece::Sale, false);
}

void MapScene::enableSale() {
    // On this early return showSale keeps the value it had.
    if (!SceneManager::GetInstance().getActiveScene() || EmpireInAppSale::GetByFormat(FavorView::kFormatIcon).empty())
        return;
    // The flag is set even when another scene is active; only showing the icon waits for this one.
    showSale = true;
    if (isActiveScene())
        HudHooks::GetInstance().setVisible(HudPiece::Sale, true);
}

void MapScene::placeTimers() {
    const Ref<UIDocument> timers = g_appDelegate().timerDoc();
    const Ref<UIDocument> resources = g_appDelegate().res_bar();
    // The timers start at the lower edge of the resource bar: a top of 40 and a height of 60 give
    // "100px".
    if (timers && resources)
        timers->SetProperty("top", fmt::format("{}px", resources->GetAbsoluteTop() + resources->GetClientHeight()));
}

void MapScene::applyHideEverything() {
    if (!g_appDelegate().hide_everything)
        return;
    g_appDelegate().hideAllOverlays();
    HudHooks::GetInstance().setVisible(HudPiece::NavBar, false);
    if (city_bar)
        city_bar->Hide();
}

void MapScene::takeOverResourceBar() {
    const Ref<UIDocument> resources = g_appDelegate().res_bar();
    if (!resources)
        return;
    if (MergedResourceBar) {
        resources->Hide();
        return;
    }
    resources->SetProperty("top", fmt::format("{}pt", _calcTopBarHeight()));
    callScript(resources, "enableUpdates");
}

void MapScene::handBackResourceBar() {
    const Ref<UIDocument> resources = g_appDelegate().res_bar();
    if (!resources)
        return;
    if (MergedResourceBar)
        resources->Show();
    else
        callScript(resources, "disableUpdates");
}

void MapScene::adaptBuffIcons() {
    if (const Ref<UIDocument> icons = g_appDelegate().g_buff_icons()) {
        icons->RemoveClass("world_icon");
        callScript(icons, "setIconRowCountForScene");
    }
}

} // namespace veldrane
