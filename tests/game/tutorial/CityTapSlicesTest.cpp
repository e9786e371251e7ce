/*
 * Follows tutorial slices that wait for a tap, on a city building or on an element of the quest
 * bar. A test adds a slice to the emptied tutorial and calls tryToHighLight, which marks the
 * target if the slice's condition holds; tapping a marked building then starts the slice. The
 * guided-quest test adds the way to a building as a second party interested in the same tap.
 * Client time has to advance between taps, because a single tap takes effect only after the wait
 * for a second one.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/app/flow/GameFlowController.h"
#include "game/hud/GameAppDelegate.h"
#include "game/quests/HightLightController.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

/// The sample city with a tutorial that holds no slice yet, past the age-consent step.
class CityTapSlicesTest : public CitySceneFixture {
protected:
    // The slice list is emptied here, so that only what a test adds can mark a building or start.
    CityTapSlicesTest() {
        GameFlowController::getInstance().needShowCoppa = false;
        tutorial().configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
        client.advance(1);
    }

    static TutorialManager& tutorial() { return TutorialManager::getInstance(); }

    // Builds a slice with a single step whose id is ten times the slice's, so slice 31 holds step
    // 310. The condition is a Lua expression and by default holds in the city scene.
    static Value tapSlice(int id, int type, Value highlight, const char* condition = "scene == 'City'") {
        return {{"slice_id", id},
                {"slice_type", type},
                {"name", "tap " + std::to_string(id)},
                {"numSteps", 1},
                {"steps", Value::list({{{"step_id", id * 10}, {"step_num", 1}, {"rml_template", "FTE_box.rml"}}})},
                {"trigger", {{"lua", condition}}},
                {"highlight", highlight}};
    }

    // Empty when no slice runs, so a test can compare the id or simply check for absence.
    static std::optional<double> current() {
        return tutorial().currentSlice ? tutorial().currentSlice->slice_id() : std::nullopt;
    }
};

TEST_F(CityTapSlicesTest, TheFarmThatAListOfBuildingsChoseStartsItsSliceWhenThePlayerTapsIt) {
    // The barracks come first in the list but the city has none, so the choice falls through to
    // the farm in slot 21.
    tutorial().addSlice(tapSlice(31, 40, {{"BuildingUIDS", std::string(kBarracks) + " | " + kFarm}}));
    TapSliceHandler::GetInstance().tryToHighLight();
    ASSERT_TRUE(shown(21).queuedTutorial) << "the farm is the first building of the list that the city has";
    EXPECT_FALSE(shown(22).queuedTutorial);

    tap(21);
    // A single tap is told from a double one once the second has not come.
    client.advance(0.4);
    EXPECT_EQ(current(), 31);
    // The mark goes once the slice has started, so the building does not go on asking for a tap.
    EXPECT_FALSE(shown(21).queuedTutorial);
}

/// A lesson that waits for a tap on the farm takes the tap that a quest's Go led to; the farm is pointed at again, and
/// the next tap on it opens its page with the way's mark on Upgrade.
TEST_F(CityTapSlicesTest, ALessonThatTakesAGuidedTapLeavesTheWayToTheBuildingsPage) {
    setFeature("RecommendedQuestFeature");
    UlvQuestController::GetInstance();
    ASSERT_TRUE(g_appDelegate().g_recommended_quest());
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    // The farm's lesson: a box that any tap puts away, and nothing that it waits for.
    Value lesson = tapSlice(33, 42, {{"BuildingUIDS", std::string(kFarm)}});
    // Replaces the helper's step with one that a tap anywhere finishes. As the only step, it ends
    // the slice with it.
    lesson.set("steps"_k, Value::list({{{"step_id", 330},
                                        {"step_num", 1},
                                        {"rml_template", "FTE_box.rml"},
                                        {"popup_header", "tutorial_farm_title"},
                                        {"popup_text", "tutorial_farm_text"},
                                        {"popup_pos", "8,66"},
                                        {"full_screen_clickable", 1}}}));
    tutorial().addSlice(lesson);
    // The lesson has to claim the farm before the quest leads there; the tap that follows is then
    // wanted by both.
    TapSliceHandler::GetInstance().tryToHighLight();
    ASSERT_TRUE(shown(21).queuedTutorial);
    const Quest* quest = Quest::GetByUID("quest_upgrade_farm_3");
    ASSERT_TRUE(quest);
    UlvQuestController::gotoQuest(EmpireQuest::Pack(*quest));
    // Gives the city time to reach the building and the quest bar time to point at slot 21.
    client.advance(2);
    ASSERT_EQ(scene().questBarSlot(), 21);

    tap(21);
    client.advance(0.4);
    EXPECT_EQ(current(), 33);
    EXPECT_EQ(scene().questBarSlot(), 21) << "the building the way leads to is pointed at again";
    ASSERT_TRUE(screen.isOpen("FTE_box.rml"));
    // Puts the lesson's box away. The assertion that no slice is left matters, since the next tap
    // must belong to the quest alone.
    screen.tap("popup");
    client.advance(1);
    ASSERT_FALSE(current());

    tap(21);
    // Long enough both for the single tap to be recognised and for the farm's page to open.
    client.advance(1);
    EXPECT_EQ(HightLightController::getInstance().getClickedQuest(), "quest_upgrade_farm_3");
    const Ref<rml::Element> upgrade = screen.find("upgrade_btn");
    ASSERT_TRUE(upgrade) << "the farm's page is open";
    // The mark is looked up in the document that owns the button, so a flicker on some other page
    // would not count.
    EXPECT_TRUE(hasFlickerOnElement(upgrade->GetOwnerDocument(), "upgrade_btn"));
}

TEST_F(CityTapSlicesTest, AnElementOfTheQuestBarPulsesThroughTheBarsOwnHighlight) {
    UlvQuestController::GetInstance();
    const Ref<UIDocument> bar = g_appDelegate().g_recommended_quest();
    ASSERT_TRUE(bar);
    g_appDelegate().setVisible(HudPiece::RecommendedQuest, true);
    client.frame();
    std::vector<std::string> announced;
    // The observer writes into the list by reference; the list is declared first and so outlives
    // the connection.
    const Connection heard = ZRNotificationCenter::GetInstance().addObserver(
        TapSliceHandler::kHighlightByTutorial,
        [&](const Notification& note) { announced.push_back(note.userInfo["elem"_k].text()); });
    // In Lua, ~= means not equal. The first call passes no questUID, and a missing value differs
    // from 'quest_done', so the slice holds.
    tutorial().addSlice(tapSlice(32, 41, {{"RmlID", "quest_bar"}}, "questUID ~= 'quest_done'"));
    TapSliceHandler::GetInstance().tryToHighLight();
    EXPECT_TRUE(hasFlickerOnElement(bar, "quest_bar"));
    EXPECT_EQ(announced, (std::vector<std::string>{"quest_bar"}));

    // Passing the finished quest's name turns the condition false, and the same call that sets
    // highlights now takes this one away.
    TapSliceHandler::GetInstance().tryToHighLight({{"questUID", "quest_done"}});
    EXPECT_FALSE(hasFlickerOnElement(bar, "quest_bar")) << "the bar stops its highlight once the slice no longer holds";
}

} // namespace
} // namespace veldrane
