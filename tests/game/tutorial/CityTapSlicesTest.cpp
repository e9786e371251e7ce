#include "../cityscene/CitySceneFixture.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/app/flow/GameFlowController.h"
#include "game/hud/GameAppDelegate.h"
#include "game/quests/UlvQuestController.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

/// The sample city with a tutorial that holds no slice yet, past the age-consent step.
class CityTapSlicesTest : public CitySceneFixture {
protected:
    CityTapSlicesTest() {
        GameFlowController::getInstance().needShowCoppa = false;
        tutorial().configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
        client.advance(1);
    }

    static TutorialManager& tutorial() { return TutorialManager::getInstance(); }

    static Value tapSlice(int id, int type, Value highlight, const char* condition = "scene == 'City'") {
        return {{"slice_id", id},
                {"slice_type", type},
                {"name", "tap " + std::to_string(id)},
                {"numSteps", 1},
                {"steps", Value::list({{{"step_id", id * 10}, {"step_num", 1}, {"rml_template", "FTE_box.rml"}}})},
                {"trigger", {{"lua", condition}}},
                {"highlight", highlight}};
    }

    static std::optional<double> current() {
        return tutorial().currentSlice ? tutorial().currentSlice->slice_id() : std::nullopt;
    }
};

TEST_F(CityTapSlicesTest, TheFarmThatAListOfBuildingsChoseStartsItsSliceWhenThePlayerTapsIt) {
    tutorial().addSlice(tapSlice(31, 40, {{"BuildingUIDS", std::string(kBarracks) + " | " + kFarm}}));
    TapSliceHandler::GetInstance().tryToHighLight();
    ASSERT_TRUE(shown(21).queuedTutorial) << "the farm is the first building of the list that the city has";
    EXPECT_FALSE(shown(22).queuedTutorial);

    tap(21);
    // A single tap is told from a double one once the second has not come.
    client.advance(0.4);
    EXPECT_EQ(current(), 31);
    EXPECT_FALSE(shown(21).queuedTutorial);
}

TEST_F(CityTapSlicesTest, AnElementOfTheQuestBarPulsesThroughTheBarsOwnHighlight) {
    UlvQuestController::GetInstance();
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    ASSERT_TRUE(bar);
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    client.frame();
    std::vector<std::string> announced;
    const Connection heard = ZRNotificationCenter::GetInstance().addObserver(
        TapSliceHandler::kHighlightByTutorial,
        [&](const Notification& note) { announced.push_back(note.userInfo["elem"_k].text()); });
    tutorial().addSlice(tapSlice(32, 41, {{"RmlID", "quest_bar"}}, "questUID ~= 'quest_done'"));
    TapSliceHandler::GetInstance().tryToHighLight();
    EXPECT_TRUE(hasFlickerOnElement(bar, "quest_bar"));
    EXPECT_EQ(announced, (std::vector<std::string>{"quest_bar"}));

    TapSliceHandler::GetInstance().tryToHighLight({{"questUID", "quest_done"}});
    EXPECT_FALSE(hasFlickerOnElement(bar, "quest_bar")) << "the bar stops its highlight once the slice no longer holds";
}

} // namespace
} // namespace veldrane
