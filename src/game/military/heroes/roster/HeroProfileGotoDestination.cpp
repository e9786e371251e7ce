/*
 * Leads to the hero page by way of the city: it turns away a uid that canAccess refuses, stops if
 * there is no city scene, and otherwise makes the city active before it loads the page.
 */
#include "game/military/heroes/roster/HeroProfileGotoDestination.h"

#include "base/Log.h"
#include "framework/scene/SceneManager.h"
#include "game/cityscene/CityScene.h"
#include "game/military/heroes/HeroPages.h"
#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

void HeroProfileGotoDestination::go(std::string_view uid, const Value& params, OnFinish onFinish) {
    if (!canAccess(uid)) {
        log::error("currently only support uid as HeroProfileGotoDestination!");
        return;
    }
    const Ref<CityScene> city = CityScene::GetInstance();
    if (!city)
        return;
    if (SceneManager& scenes = SceneManager::GetInstance(); scenes.getActiveSceneName() != city->getName())
        scenes.setActiveScene(city);
    HeroPages::loadHeroPage(std::nullopt, params);
    if (const Value action = params["action"_k]; action.isText()) {
        if (const std::optional<std::string> button =
                HeroProfileGotoDestinationVariant::GetNavIdFromAction(action.view()))
            RequirementFlow::RequireRmlButton(*button);
    }
    // Reached only once the page load has been requested; both early returns above leave the
    // callback uncalled.
    if (onFinish)
        onFinish();
}

} // namespace veldrane
