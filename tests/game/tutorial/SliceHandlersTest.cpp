/*
 * Checks how contextual slices find their handler and what starts them: a condition, a document
 * that shows, a click, a building's level or a tap on a highlight. A slice added to the tutorial
 * manager is sorted by its trigger, but one that carries a highlight goes to the tap handler
 * whatever its trigger is. The handlers share the manager's one current slice and start nothing
 * while it runs, so tests abort it before they try the next trigger. The last tests cover the
 * download that delivers these slices and the groups that conditions can ask for.
 */
#include "framework/engine/ZRConfig.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/tutorial/TutorialDownloadManager.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/slices/ClickSliceHandler.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"
#include "support/PlainPlayer.h"

#include <algorithm>

namespace veldrane {
namespace {

class SliceHandlersTest : public TutorialTest {
protected:
    SliceHandlersTest() {
        // The tutorial begins with isFTE 0 and no slices, so whatever starts later comes from what
        // the test adds.
        tutorial().configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
        client.advance(1);
    }

    // The slice gets a single step whose id is ten times its own: slice 7 has step 70. The extra
    // record is where a test adds a highlight.
    static Value contextual(int id, int type, Value trigger, Value extra = Value::map()) {
        Value slice = tutorialSlice(id, type, Value::list({tutorialStep(id * 10, 1)}), extra);
        slice.set("trigger", trigger);
        return slice;
    }

    // The value is empty when no slice runs, so EXPECT_FALSE(current()) means that nothing has
    // started.
    std::optional<double> current() const {
        return tutorial().currentSlice ? tutorial().currentSlice->slice_id() : std::nullopt;
    }
};

TEST_F(SliceHandlersTest, AConditionSliceStartsWhenItHoldsAndNeverOverAnOpenPopup) {
    tutorial().addSlice(contextual(1, 10, {{"lua", "scene == 'City' and idleTimeElapse >= 60"}}));
    tutorial().addSlice(contextual(2, 11, {{"lua", "closing == 'error_popup.rml'"}}));
    EXPECT_FALSE(tutorial().startContextual()) << "the player has not been idle long enough";

    // This passes the 60 seconds that the first condition asks for, so the open popup is what
    // holds that slice back next.
    client.skip(61);
    Popup::LoadModal("error_popup.rml", {{"title", "t"}, {"description", "d"}});
    client.frame();
    EXPECT_FALSE(tutorial().startContextual()) << "a popup is open";
    client.advance(2.5);
    // Closing the popup makes the attempt by itself. The test does not call startContextual()
    // before it checks the result.
    Popup::CloseAll();
    client.frame();
    EXPECT_EQ(current(), 2) << "the popup's closing was the attempt that its condition waited for";
    tutorial().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    client.advance(1);
    // The second condition needs a closing popup and there is none now, so another idle minute can
    // start only slice 1.
    client.skip(61);
    EXPECT_TRUE(tutorial().startContextual());
    EXPECT_EQ(current(), 1);
}

TEST_F(SliceHandlersTest, DocumentClickAndBuildingLevelSlicesStartByTheirEventsAndOnlyOneAtATime) {
    tutorial().addSlice(contextual(3, 12, {{"rml", "mail.rml"}}));
    tutorial().addSlice(contextual(4, 13, {{"click", "nav_items"}}));
    // Two slices wait for the same building at levels 5 and 3, so the event has to be matched by
    // level as well as by uid.
    tutorial().addSlice(contextual(5, 14, {{"building_level", {{"uid", "building_u_farm"}, {"level", 5}}}}));
    tutorial().addSlice(contextual(6, 15, {{"building_level", {{"uid", "building_u_farm"}, {"level", 3}}}}));

    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // The event carries its level as the text "3", which must match the number 3 in the trigger.
    center.post(BuildingUtils::kBuildingUpgradeComplete, {{"uid", "building_u_farm"}, {"level", "3"}});
    EXPECT_EQ(current(), 6);
    center.post("navscene_did_push_doc", {{"title", "mail.rml"}});
    EXPECT_EQ(current(), 6) << "nothing starts while a slice runs";

    tutorial().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    // The same event that was ignored above starts its slice now that slice 6 is out of the way.
    center.post("navscene_did_push_doc", {{"title", "mail.rml"}});
    EXPECT_EQ(current(), 3);
    tutorial().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    // The popup is opened on purpose: it would hold back a condition slice, but not a click.
    Popup::LoadModal("error_popup.rml", {{"title", "t"}, {"description", "d"}});
    EXPECT_EQ(ClickSliceHandler::GetInstance().tryToTrigger("nav_items"), true) << "a click starts over a popup";
    EXPECT_EQ(current(), 4);
    tutorial().abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    // The slice for level 5 is still waiting here, so reading "five" as 5 would start it.
    center.post(BuildingUtils::kBuildingUpgradeComplete, {{"uid", "building_u_farm"}, {"level", "five"}});
    EXPECT_FALSE(current()) << "a level that is no number is level 0";
}

TEST_F(SliceHandlersTest, AHighlightedElementStartsItsSliceWhenTapped) {
    screen.openMarkup("<div id='offer_button' class='button'>offer</div>");
    tutorial().addSlice(contextual(7, 16, {{"lua", "scene == 'City'"}}, {{"highlight", {{"RmlID", "offer_button"}}}}));
    EXPECT_FALSE(LuaSliceHandler::GetInstance().findSliceBySliceId(7)) << "a highlight slice goes to the tap handler";
    // Adding the slice does not draw the highlight in this test. The handler is asked to look for
    // it, and the "__flicker__" element then lies over the button.
    TapSliceHandler::GetInstance().tryToHighLight();
    ASSERT_TRUE(screen.find("__flicker__"));
    int buttonClicks = 0;
    // The listener sits on the button under the highlight, to show whether the tap gets through to
    // it.
    const Connection heard =
        screen.find("offer_button")->AddEventListener("click", [&](rml::Event&) { ++buttonClicks; });
    screen.tap("__flicker__");
    client.frame();
    EXPECT_EQ(current(), 7);
    // A slice that has started leaves its handler, so it cannot be started a second time from
    // there.
    EXPECT_FALSE(TapSliceHandler::GetInstance().findSliceBySliceId(7));
    EXPECT_EQ(buttonClicks, 0) << "the tap on the highlight starts the slice and goes no further";
}

TEST_F(SliceHandlersTest, ABuildingOfAListOfUidsIsTheFirstThatMatchesAndItsTapStartsTheSlice) {
    const Ref<TargetScene> town = make<TargetScene>("Town");
    SceneManager::GetInstance().addScene(town);
    // The buildings are highlighted in the active scene, and this one records the keys it is
    // given.
    SceneManager::GetInstance().setActiveScene(town);
    syncPlainPlayer();
    // Two farms of different levels show which one a uid picks: building 3 at level 2 or building
    // 4 at level 1.
    syncBuilding(3, "building_c_rural_farm", 2);
    syncBuilding(4, "building_c_rural_farm", 1);
    syncBuilding(5, "building_u_wall", 4);
    // No barracks, and the highest farm is not at level 3: the wall is the building.
    tutorial().addSlice(contextual(8, 17, {{"lua", "true"}},
                                   {{"highlight",
                                     {{"BuildingUIDS", "building_c_urban_barracks | building_c_rural_farm:3 | "
                                                       "building_u_wall:4"}}}}));
    // The barracks are missing here too, but the farm's uid has no level, so the higher of the two
    // farms, building 3, is taken.
    tutorial().addSlice(
        contextual(9, 18, {{"lua", "true"}},
                   {{"highlight", {{"BuildingUIDS", "building_c_urban_barracks|building_c_rural_farm"}}}}));
    TapSliceHandler& taps = TapSliceHandler::GetInstance();
    taps.tryToHighLight();
    EXPECT_EQ(town->highlighted, (std::vector<std::string>{"5", "3"})) << "a uid alone takes its highest building";
    // The highlight is looked up by the whole list as the slice writes it, not by the uid that was
    // picked from it.
    EXPECT_TRUE(taps.hasHighLightOn("building_c_urban_barracks|building_c_rural_farm"));

    EXPECT_FALSE(taps.onTouchBuilding("building_c_urban_barracks", 6)) << "nothing waits for that building";
    ASSERT_TRUE(town->tap);
    // The field holds the callback of the latest highlight, which is the farm's.
    town->tap();
    EXPECT_EQ(current(), 9) << "the tap on the farm finds the slice that chose it";
    // The slice remembers which uid of its list matched, so that its steps can refer to that
    // building.
    EXPECT_EQ(tutorial().currentSlice->dynamicUID, "building_c_rural_farm");
    EXPECT_TRUE(taps.highlight_map["BuildingUIDS"].empty()) << "a slice that starts clears every highlight";
    // The wall's highlight is withdrawn from the scene as well, although its own slice did not
    // start.
    EXPECT_NE(std::find(town->cancelled.begin(), town->cancelled.end(), "5"), town->cancelled.end());
}

TEST_F(SliceHandlersTest, AHighlightSliceOfADocumentPulsesWhenItsDocumentShowsAndStartsWhenTapped) {
    // The last argument names the document, and the trigger below has to match that name.
    screen.openMarkup("<div id='offer_button' class='button'>offer</div>", {}, "offers.rml");
    tutorial().addSlice(contextual(13, 22, {{"rml", "offers.rml"}}, {{"highlight", {{"RmlID", "offer_button"}}}}));
    EXPECT_FALSE(screen.find("__flicker__"));
    // The call returns false, since no slice of its own matched, yet it also makes the tap handler
    // look at the document.
    EXPECT_EQ(RmlSliceHandler::GetInstance().tryToTrigger("offers.rml"), false) << "the document handler holds none";
    ASSERT_TRUE(screen.find("__flicker__")) << "the tap handler's slice of the document pulses all the same";
    screen.tap("__flicker__");
    client.frame();
    EXPECT_EQ(current(), 13);
    EXPECT_FALSE(TapSliceHandler::GetInstance().findSliceBySliceId(13));
}

TEST_F(SliceHandlersTest, TheQuestQueriesFindTheSlicesThatWaitForAQuestOnTheBar) {
    // The uids are taken from the text of the condition, with either kind of quotes and any
    // spacing around "==". Slice 11 names two quests, so it is found for both.
    tutorial().addSlice(contextual(11, 20, {{"lua", "questUID == 'quest_a' or questUID==\"quest_b\""}},
                                   {{"highlight", {{"RmlID", "quest_go"}}}}));
    // The "~=" part rules a quest out, so slice 12 counts for "quest_a" alone.
    tutorial().addSlice(contextual(12, 21, {{"lua", "questUID ~= 'quest_b' and questUID  ==  'quest_a'"}},
                                   {{"highlight", {{"RmlID", "quest_bar"}}}}));
    const TapSliceHandler& taps = TapSliceHandler::GetInstance();
    EXPECT_EQ(taps.getSlicesOnElementByUID("quest_a"), (std::vector<double>{11, 12}));
    EXPECT_EQ(taps.getSlicesOnElementByUID("quest_b"), (std::vector<double>{11})) << "an inequality asks for nothing";
    EXPECT_TRUE(taps.hasSliceOnElementByUID("quest_a", "quest_bar"));
    EXPECT_FALSE(taps.hasSliceOnElementByUID("quest_b", "quest_bar"));
    // Without an element id, the question covers slices on any element.
    EXPECT_FALSE(taps.hasSliceOnElementByUID("quest_c"));
}

TEST_F(SliceHandlersTest, TheContextualDownloadGivesUpAfterNineTriesAndStopsOnceItHasTheSlices) {
    client.expectLog("CONTEXTUAL TUTORIAL: Tutorial download timed out after 30 seconds!");
    TutorialDownloadManager::getInstance().syncContextual();
    // Each round prepares the failure first and then lets 3.1 seconds pass, long enough for the
    // next try to go out. Nine rounds take about 28 seconds.
    for (int attempt = 1; attempt <= 9; ++attempt) {
        client.server().next("tutorial/get_session_data").fail("error_request_failed");
        client.advance(3.1);
    }
    EXPECT_EQ(client.server().count("tutorial/get_session_data"), 9);

    // The download has given up, so its state is reset before it is asked to sync again.
    TutorialDownloadManager::getInstance().resetData();
    TutorialDownloadManager::getInstance().syncContextual();
    client.server()
        .next("tutorial/get_session_data")
        .answer({{"slices", Value::list({contextual(9, 18, {{"click", "nav_mail"}})})}});
    client.frame();
    EXPECT_TRUE(ClickSliceHandler::GetInstance().findSliceBySliceId(9));
    // The slices have arrived, so this call must send nothing: the count stays at 10, nine
    // failures and one success.
    TutorialDownloadManager::getInstance().syncContextual();
    EXPECT_EQ(client.server().count("tutorial/get_session_data"), 10);

    ZRConfig::set("disableTutorials"_k, true);
    // The reset removes the other reason for not asking. What keeps the count at 10 now is the
    // setting alone.
    TutorialDownloadManager::getInstance().resetData();
    TutorialDownloadManager::getInstance().syncContextual();
    EXPECT_EQ(client.server().count("tutorial/get_session_data"), 10);
}

TEST_F(SliceHandlersTest, AConditionWithNoGroupsFailsAndAPlayerKeepsTheirGroup) {
    // With zero groups there is none to put the player in, so the condition counts as failed and
    // is logged, and the slice does not start.
    client.expectLog("TUTORIAL ERROR: invalide lua slice (type: 19) with lua trigger getGroupID(0) == 1");
    tutorial().addSlice(contextual(10, 19, {{"lua", "getGroupID(0) == 1"}}));
    EXPECT_FALSE(tutorial().startContextual());
    // With two groups the answer is 1 or 2, and asking again must give the same one, so that a
    // player does not change sides between checks.
    const int group = TutorialManager::GetGroupIdFromUserId(2);
    EXPECT_GE(group, 1);
    EXPECT_LE(group, 2);
    EXPECT_EQ(TutorialManager::GetGroupIdFromUserId(2), group);
}

} // namespace
} // namespace veldrane
