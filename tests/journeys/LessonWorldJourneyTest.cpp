#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/world/WorldScene.h"
#include "support/Journey.h"
#include "support/LessonWorld.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

bool opened(Journey& journey, std::string_view document) {
    return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
}

/// A new player who hunts the lesson's beast with an army in place of the hero: the beast's menu opens the march page
/// on the lesson's own realm, with the realm's hundred troops and its two-second march, and the army fights the beast
/// and comes home in the lesson's realm before the lesson goes on to the real map.
TEST(LessonWorldJourney, ANewPlayerHuntsTheLessonsBeastWithAnArmySentFromTheMarchPage) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }
    const std::size_t asked = journey.sandbox.requests().size();

    ASSERT_TRUE(playLessonWorld(
        journey, [&](const std::string& beat) { journey.screen.shoot("lesson_army_" + beat); }, Hunt::Army));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }))
        << "the lesson's end ends the tutorial";
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(4));

    // The lesson's march never reached the kingdom: the march page sent it to the lesson's realm.
    const std::vector<std::string> requests = journey.sandbox.requests();
    for (std::size_t at = asked; at < requests.size(); ++at)
        EXPECT_FALSE(requests[at].starts_with("march/")) << "the lesson's march went to the kingdom: " << requests[at];
    const auto wild = TutorialWorldController::GetInstance<PVE_FTUETutorialWorldController>();
    EXPECT_NE(WorldScene::GetInstance()->controller.get(), wild.get()) << "the real map is not back";
}

} // namespace
} // namespace veldrane
