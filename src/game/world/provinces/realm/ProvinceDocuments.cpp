/*
 * Drives the small documents laid over the realm overview: the enter bar, the province or portal
 * panel, the realm title bar and the event timer. The free functions let outside code reach a
 * controller through its document, and do nothing when the document has a different one. The enter
 * bar and the panel redraw when new parameters arrive, whereas the title and timer bars poll. The
 * shared state is the ProvinceScene instance, whose active isolation group the panel switches and
 * the title bar then picks up.
 */
#include "game/world/provinces/realm/ProvinceDocuments.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "game/events/GameEvents.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane {

namespace ProvinceDocuments {

void RefreshParams(const Ref<rml::Document>& document, const Value& params) {
    // The two kinds of controller take the same call, so a caller need not know which one the
    // document has; with neither, the parameters are dropped.
    if (const Ref<ProvinceEnterBar> bar = DocumentController::Of<ProvinceEnterBar>(document))
        bar->refreshParams(params);
    else if (const Ref<ProvinceInfoPanel> panel = DocumentController::Of<ProvinceInfoPanel>(document))
        panel->refreshParams(params);
}

void EnterProvinceEnable(const Ref<rml::Document>& document, bool enabled) {
    if (const Ref<ProvinceEnterBar> bar = DocumentController::Of<ProvinceEnterBar>(document))
        bar->enterProvinceEnable(enabled);
}

bool HasEventTimer(const Ref<rml::Document>& document) {
    const Ref<ProvinceTimerBar> bar = DocumentController::Of<ProvinceTimerBar>(document);
    return bar && bar->hasEventTimer();
}

void Register() {
    Documents::Register<ProvinceEnterBar>(kEnterBar);
    Documents::Register<ProvinceInfoPanel>(kInfoPopup);
    // The same panel class serves both documents and tells a province from a portal by its
    // parameters, not by the document's name.
    Documents::Register<ProvinceInfoPanel>(kIsolationGroupEnter);
    Documents::Register<ProvinceTimerBar>(kTimerBar);
    Documents::Register<ProvinceBar>(kProvinceBar);
    Documents::Register<ComingSoonPopup>(kComingSoonPopup);
}

} // namespace ProvinceDocuments

void ProvinceEnterBar::onLoad() {
    _provinceId = param("selected_province_id"_k).integer();
    onClick("enter_btn", [this] {
        const Ref<Province> province = Province::getProvinceInfo(_provinceId);
        // The "disabled" class is only the look of the button; this test of _enabled is what stops
        // the click. The province is fetched at click time, so the jump follows the latest id from
        // refreshParams.
        if (!_enabled || !province)
            return;
        WorldScene::OpenTo({_provinceId, province->wonder_chunk_id(), province->wonder_tile_id()});
    });
    show();
}

// Leaves _enabled as it was, so a bar that was disabled stays so when another province is
// selected.
void ProvinceEnterBar::refreshParams(const Value& params) {
    _provinceId = params["selected_province_id"_k].integer();
    show();
}

void ProvinceEnterBar::enterProvinceEnable(bool enabled) {
    _enabled = enabled;
    setClass("enter_btn", "disabled", !enabled);
}

void ProvinceEnterBar::show() {
    const Ref<Province> province = Province::getProvinceInfo(_provinceId);
    setText("province_name", province ? Province::GetProvinceNameByInfo(province.get()) : std::string());
    // The ruler's text comes from the scene's entry, not from the province record, so it is blank
    // when there is no scene or the scene has no entry for this id.
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    const ProvinceScene::Entry* entry = scene ? scene->getProvinceNodeInfo(_provinceId) : nullptr;
    setText("province_ruler", entry ? entry->owner_display_string : std::string());
}

void ProvinceInfoPanel::onLoad() {
    _params = data();
    closeOnClick("close_btn");
    // The handler reads _params when clicked, so one registration serves every later
    // refreshParams, even if the panel turns from a province into a portal.
    onClick("enter_btn", [this] {
        if (isPortal()) {
            showGroup(_params["selected_isolation_group_id"_k].integer());
            return;
        }
        const int id = _params["selected_province_id"_k].integer();
        if (const Ref<Province> province = Province::getProvinceInfo(id); province && id > 0)
            WorldScene::OpenTo({id, province->wonder_chunk_id(), province->wonder_tile_id()});
    });
    show();
}

// A province id takes precedence: parameters that hold both a province and a group count as a
// province, and those with neither are not a portal.
bool ProvinceInfoPanel::isPortal() const {
    return !_params["selected_province_id"_k].isPresent() && _params["selected_isolation_group_id"_k].isPresent();
}

void ProvinceInfoPanel::showGroup(int groupId) {
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    if (!scene)
        return;
    scene->hideButtons();
    // The group has to be set before the update below, since provinceEntries is read right after
    // it and must hold the new group's provinces.
    scene->setActiveProvinceIsolationGroupId(groupId);
    // Laid out at once, so that the view can go to the group's provinces, which stand elsewhere on the realm.
    scene->onUpdate(0);
    // A group may have no entries, and front on an empty list would be undefined behaviour, so the
    // view then stays where it is.
    if (!scene->provinceEntries().empty())
        scene->scrollToProvince(scene->provinceEntries().front().province->province_id(), true);
}

void ProvinceInfoPanel::refreshParams(const Value& params) {
    _params = params;
    show();
}

void ProvinceInfoPanel::show() {
    const Value group = _params["selected_isolation_group_id"_k];
    const Value name = _params["main_name"_k];
    // A given name wins. Only a portal without one gets a name made from its group id; a province
    // without one passes its absent value on as text.
    setText("main_name",
            name.isPresent() || !isPortal() ? name.text() : localize("isolation_group_name", {{"group_id", group}}));
    setText("sub_name", _params["sub_name"_k].text());
    setText("ruling_guild_name", _params["ruling_guild_name"_k].text());
    setText("emperor_name", _params["emperor_name"_k].text());
    const Value age = _params["age"_k];
    setText("age", age.isPresent() ? localize("kingdom_age", {{"age", age}}) : std::string());
    if (isPortal()) {
        // A portal leads to the provinces of its realm, which the overview then shows in place of the current ones.
        const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
        // Hidden when the portal's group is the one already on view: with group 4 active, a portal
        // to 4 has no button and one to 7 does.
        setVisible("enter_btn", _params["show_enter_buttons"_k] != Value(false) && scene &&
                                    scene->getActiveProvinceIsolationGroupId() != group.integer());
        return;
    }
    // A province's button needs all three: the flag equal to true, a province id and the player's
    // own group. A portal, by contrast, loses its button when the flag equals false.
    setVisible("enter_btn", _params["show_enter_buttons"_k] == Value(true) &&
                                _params["selected_province_id"_k].isPresent() &&
                                _params["is_own_isolation_group"_k] == Value(true));
}

void ProvinceBar::onLoad() {
    onClick("realm_back_btn", [] { WorldUtils::EnterWorldScene(); });
    observe(SceneManager::kSceneChanged, [this](const Notification& change) {
        // Other scene changes are ignored, so the bar is brought up only on arrival at the realm
        // overview, with its title refreshed first.
        if (change.userInfo["scene_name"_k].view() == ProvinceScene::GetName()) {
            refresh();
            document().Show();
        }
    });
    refresh();
    // The overview may switch to another realm's provinces through a portal.
    every(0.5, [this] { refresh(); });
}

void ProvinceBar::refresh() {
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    // Group 0 stands for no scene or no chosen group, and then the general title is shown instead
    // of a numbered one.
    const int group = scene ? scene->getActiveProvinceIsolationGroupId() : 0;
    setText("realm_title", group > 0 ? localize("isolation_group_name", {{"group_id", group}})
                                     : localize("isolation_group_info_title"));
}

void ProvinceTimerBar::onLoad() {
    // Fills the text at once, as the first timed refresh comes a second later.
    refresh();
    every(1.0, [this] { refresh(); });
}

bool ProvinceTimerBar::hasEventTimer() const {
    const Ref<GameEvents> event = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    // An event that is still listed as active but has reached its end time has no timer: with an
    // end of 5000, server time 4999 gives true and 5000 gives false.
    return event && event->end_time() > serverTime();
}

void ProvinceTimerBar::refresh() {
    const Ref<GameEvents> event = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    const double left = event ? event->end_time() - serverTime() : 0;
    // The text may be refreshed after the end, when the difference is negative; 10 seconds past
    // it, -10 becomes 0. No event also shows as 0.
    setText("event_time", NumberFormatter::formatTimer(std::max(0.0, left)));
}

} // namespace veldrane
