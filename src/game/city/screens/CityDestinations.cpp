/*
 * Carries out two jumps that a uid can ask for. The city jump makes the city scene active, then
 * lets the action in the params choose a button to point at or a popup to open. The wall jump
 * loads the wall's modal and hands it the params unchanged. Both report through onFinish as soon
 * as these steps have been started.
 */
#include "game/city/screens/CityDestinations.h"

#include "framework/ui/views/PageView.h"
#include "game/city/defense/CityWallNotOnFireRequirement.h"
#include "game/cityscene/CityScene.h"
#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

namespace {

void leadTo(std::string_view action) {
    using namespace CityViewGotoDestinationVariant;
    if (action == "building_progression") {
        if (const std::optional<NavData> control = GetNavDataFromAction(action))
            RequirementFlow::RequireRmlButton(control->id, control->direction);
    } else if (const std::optional<std::string> id = GetNavIdFromAction(action)) {
        RequirementFlow::RequireRmlButton(*id);
    } else {
        // Reached by an action other than building_progression for which the lookup gives no id;
        // the result is not used, so an unknown action just leaves the player in the city.
        OpenPopupByAction(action);
    }
}

} // namespace

void CityViewGotoDestination::go(std::string_view uid, const Value& params, OnFinish onFinish) {
    const Ref<CityScene> city = canAccess(uid) ? CityScene::GetInstance() : nullptr;
    // A uid that is not this destination's, or a city scene that does not exist, ends the jump
    // here without a call to onFinish.
    if (!city)
        return;
    if (SceneManager& scenes = SceneManager::GetInstance(); scenes.getActiveSceneName() != city->getName())
        scenes.setActiveScene(city);
    if (const Value action = params["action"_k])
        leadTo(action.view());
    if (onFinish)
        onFinish();
}

void CityWallFireGotoDestination::go(std::string_view, const Value& params, OnFinish onFinish) {
    PageView::LoadModal("wall_defense_popup", params);
    if (onFinish)
        onFinish();
}

bool CityWallFireGotoDestination::canAccess(std::string_view uid) const {
    return uid == CityWallNotOnFireRequirement::STATIC_UID;
}

} // namespace veldrane
