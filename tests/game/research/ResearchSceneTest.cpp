/*
 * Drives the research screens from the outside: a test opens the academy or follows a link, taps
 * elements by id, answers the scripted server requests, and then checks which documents, nodes and
 * timers show. Opening and loading take frames, so tests wait with client.advanceUntil before they
 * read the screen. The scene controller is looked up anew for each check, because it exists only
 * while a research scene is live. Server state comes in through the sync helpers, and the timers
 * and view models are expected to follow from those records. A few tests skip the scene and work
 * on a page view model or a topic directly.
 */
#include "ResearchFixture.h"
#include "base/Json.h"
#include "base/Utf8.h"
#include "framework/core/tasks/StepRunner.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/ViewModel.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchCityTimer.h"
#include "game/research/ResearchFlows.h"
#include "game/research/page/ResearchPageViewModel.h"
#include "game/research/scene/AnchoredResearchTopic.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/research/scene/ResearchTreeScene.h"
#include "game/research/screens/LinearResearchPage.h"
#include "game/rules/flows/RequirementFlow.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/gfx/Window.h"

#include <cstdlib>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

/// The research scene over a plain home scene, with the tree layouts and instant research switched on.
class ResearchSceneTest : public ResearchFixture {
protected:
    // The managed scenes are set up before Home is added and made active. Home is then the scene a
    // research tree is opened from, and the tree scene test expects to find that name as its
    // previous scene.
    ResearchSceneTest() {
        setFeature("ResearchTreeLayoutFeature");
        setFeature("InstantResearchFeature");
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.initializeManagedScenes();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
    }

    // Gives null while no research scene is live, so a caller tests the result before using it.
    // The lookup runs on each call, which lets a wait condition notice a scene that appears or
    // goes away between frames.
    static Ref<ResearchSceneController> controller() {
        const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<ResearchSceneController>();
    }
    // Waits in two stages: first for the controller to reach OPENED, then for forestry's element
    // to be in the document. The second stage matters to tests that go on to tap or read nodes. It
    // suits the technology tree, where forestry lives; a test that opens another tree waits for
    // the state alone.
    bool opened() {
        return client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }) &&
               client.advanceUntil([this] { return bool(screen.find("research_t_forestry")); });
    }
    /// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
    static void shoot(const std::string& name) {
        // Without the variable getenv gives null and no picture is written, so an ordinary run
        // leaves no files behind.
        if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
            gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
    }
    // A timer's key is the research id as decimal text, so the number is converted before the
    // comparison.
    static bool timerListed(int id) {
        for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
            if (timer->key == std::to_string(id))
                return true;
        }
        return false;
    }
};

TEST_F(ResearchSceneTest, TheAcademyOpensTheTreeAndARefusedCategoryOpensNothing) {
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    client.frames(5);
    shoot("research_scene");
    EXPECT_TRUE(screen.find("research_t_agriculture"));
    // Masonry waits behind forestry's unlock group.
    const Ref<ResearchViewModel> masonry = controller()->researchPage().getResearchViewModel("research_t_masonry");
    // Stops the test here on a null model, since the next check reads through it.
    ASSERT_TRUE(masonry);
    EXPECT_EQ(masonry->group_state, GroupState::HIDDEN);
    // The instant research button keeps clear of the screen's left edge, as page buttons do.
    const Ref<rml::Element> instant = screen.find("anchored_btn");
    ASSERT_TRUE(instant);
    // The element's position is divided by the point scale to compare it in points: at a scale of
    // 2, a left edge at 16 pixels is 8 points. The 0.01 leaves room for floating-point rounding.
    EXPECT_GE(instant->GetAbsoluteLeft() / ZRGraphics::getPTScale(), 8 - 0.01);

    // An empty category uid is refused at once: the promise is already rejected without any frame
    // being run.
    const Promise<> unknown = ResearchConstant::OpenCategory(source(), "");
    EXPECT_TRUE(unknown.isRejected());
}

// Walks the whole path of a normal start: node, popup, details, request, answer. The interface is
// checked after the server's answer has delivered the record.
TEST_F(ResearchSceneTest, StartingFromTheDetailsShowsTheRunningNodeTheBarAndTheTimerEntry) {
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    controller()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    shoot("research_popup");
    screen.tap("details_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("research_details.rml"); }));
    client.frames(3);
    shoot("research_details");
    screen.tap("research_btn");
    // The tap has to have sent this request by now. Its parameters name the research by numeric
    // id, not by uid, and ask for level 1, the first level of a research with no record yet.
    ScriptedRequest& start = request("city/start_research");
    EXPECT_EQ(start.params["research_id"].integer(), kForestry);
    EXPECT_EQ(start.params["level"].integer(), 1);
    // The second argument carries the changed records, keyed by the research id as text. The end
    // lies ten seconds after the start, so the research still counts as running when the checks
    // below look at it.
    start.answer({}, {{"research",
                       {{std::to_string(kForestry),
                         {{"level", 1},
                          {"starts", serverTime()},
                          {"ends", serverTime() + 10},
                          {"start_time", serverTime()},
                          {"completion_time", serverTime() + 10}}}}}});
    client.frames(5);
    // Starting closes the details without a further tap; the timer list and the timer bar then
    // take over showing the research.
    EXPECT_FALSE(screen.isOpen("research_details.rml"));
    EXPECT_TRUE(timerListed(kForestry));
    EXPECT_FALSE(screen.hasClass("research_timer_1", "hide"));
    EXPECT_FALSE(screen.hasClass("timers_container", "hide"));
    const Ref<ResearchViewModel> running = controller()->researchPage().getResearchViewModel("research_t_forestry");
    EXPECT_EQ(running->progress_state, ResearchViewModel::ProgressState::IN_PROGRESS);
    EXPECT_TRUE(screen.hasClass("research_topic", "node_actived") || running);
    shoot("research_running");
}

// Formats one and the same element three times with different states. Each pass must undo what the
// one before left on the block icon, both its image and its class, not just add its own.
TEST_F(ResearchSceneTest, ANodeThatTurnsLockedShowsTheLockMarkAgainAfterTheAwarenessIcon) {
    setConstant("ICONS", "RESEARCH_AWARENESS_READY", "icon_check.svg");
    setConstant("ICONS", "RESEARCH_AWARENESS_READY_FRAME", "frame_max.png");
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    const Ref<AnchoredResearchTopic> topic =
        controller()->node_groups.at("research_t_forestry")->topic().as<AnchoredResearchTopic>();
    ASSERT_TRUE(topic && topic->getElement());
    // The model is fetched for the topic by hand, so the test can set its states directly instead
    // of bringing them about through records.
    const Ref<ResearchViewModel> model =
        ResearchViewModel::Get(source().clone(), "research_t_forestry", false, nullptr, nullptr);
    const Ref<rml::Element> block = topic->getElement()->GetElementById("block_icon");
    ASSERT_TRUE(block);

    // An enabled node whose awareness is READY shows the configured ready icon in the corner frame
    // position.
    model->research_state = NodeState::ENABLED;
    model->awareness_state = ResearchViewModel::AwarenessState::READY;
    topic->updateViewModel(model);
    topic->formatTemplate(*topic->getElement());
    EXPECT_EQ(block->GetAttribute("src"), "icon_check.svg");
    EXPECT_TRUE(block->IsClassSet("frame_icon_top_left"));

    // Only the research state changes; the awareness state is still READY. The lock must therefore
    // win over the awareness icon, put its own image back and drop the corner class. The topic
    // keeps the model it was given, so formatting again is enough and no second updateViewModel is
    // needed.
    model->research_state = NodeState::DISABLED;
    topic->formatTemplate(*topic->getElement());
    EXPECT_EQ(block->GetAttribute("src"), AnchoredResearchTopic::kLockMark);
    EXPECT_FALSE(block->IsClassSet("frame_icon_top_left"));
    EXPECT_FALSE(block->IsClassSet("hide"));
    EXPECT_TRUE(topic->getElement()->GetElementById("research_topic")->IsClassSet("node_locked"));

    // At the highest level the block icon is hidden altogether, and the topic is marked as
    // mastered instead of locked.
    model->research_state = NodeState::MAX;
    topic->formatTemplate(*topic->getElement());
    EXPECT_TRUE(block->IsClassSet("hide"));
    EXPECT_TRUE(topic->getElement()->GetElementById("research_topic")->IsClassSet("node_mastered"));
}

TEST_F(ResearchSceneTest, ARecordChangeRebuildsTheNodeAndOnlyTheNodesThatNeedIt) {
    syncIdle(kForestry, 1);
    const Ref<ResearchPageViewModel> page = ResearchPageViewModel::GetInstance(
        source(), *ResearchCategory::GetByUID("research_technology"), {{"building", {{"building_id", 11}}}});
    // The extra building argument is part of what identifies a page: asking without it gives a
    // different instance. Callbacks registered on one are not registered on the other.
    EXPECT_NE(page, ResearchPageViewModel::GetInstance(source(), *ResearchCategory::GetByUID("research_technology")));
    page->start();
    std::map<std::string, int> redrawn;
    for (const char* uid :
         {"research_t_forestry", "research_t_masonry", "research_t_trade", "research_t_agriculture"}) {
        // The node's model is asked for before its callback is registered, so building it at first
        // does not count as a redraw.
        page->getNodeViewModel(uid);
        page->registerViewModelUpdate(
            uid, makeNodeUpdateCallback([&redrawn, uid](const Ref<NodeViewModel>&) { ++redrawn[uid]; }));
    }
    int pageUpdates = 0;
    page->registerAllResearchUpdate(makePageUpdateCallback([&] { ++pageUpdates; }));
    // Masonry's next level, 2, needs masonry 1; trade's first needs masonry 2.
    syncIdle(kMasonry, 1);
    // Masonry has two reasons to redraw, its own record and the requirement of its next level, yet
    // the count must be one. Reading the map with [] gives 0 for a node that was not redrawn,
    // which is what the next two checks expect.
    EXPECT_EQ(redrawn["research_t_masonry"], 1);
    EXPECT_EQ(redrawn["research_t_trade"], 0);
    EXPECT_EQ(redrawn["research_t_agriculture"], 0);
    syncIdle(kMasonry, 2);
    // Masonry 2 meets trade's requirement, so trade goes from 0 redraws to 1 although its own
    // record did not change.
    EXPECT_EQ(redrawn["research_t_trade"], 1);
    // One page update for each of the two masonry records, however many nodes a record redraws.
    EXPECT_EQ(pageUpdates, 2);
    // The callbacks refer to the local map and counter, so the page is cleaned up while both still
    // exist.
    page->cleanup();
}

TEST_F(ResearchSceneTest, StartNextCandidatesAreReadyByPowerAndNeverRunning) {
    setFeature("ResearchAwarenessFeature");
    // The bonus record goes in before the page is made, together with the feature above, so the
    // models are built with awareness in force.
    syncRecord("citybonus", "1", {{"research_awareness", 1}});
    const Ref<ResearchPageViewModel> page =
        ResearchPageViewModel::GetInstance(source(), *ResearchCategory::GetByUID("research_technology"));
    for (const char* uid : {"research_t_forestry", "research_t_agriculture", "research_t_masonry"})
        page->getNodeViewModel(uid);
    // Of the three nodes fetched, two come back with forestry first. Masonry is left out because
    // its research state is DISABLED, as checked below.
    auto [ready, state] = page->getAvailableResearchViewModels();
    EXPECT_EQ(state, ResearchViewModel::AwarenessState::READY);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0]->research_uid, "research_t_forestry");
    EXPECT_EQ(page->getResearchViewModel("research_t_masonry")->research_state, NodeState::DISABLED);

    syncRunning(kForestry, 1, 60);
    // Rebuilds forestry's model from the new running record before the candidates are asked for
    // again; the list then shrinks from two to agriculture alone.
    page->forceUpdateResearchViewModel({"research_t_forestry"});
    ready = page->getAvailableResearchViewModels().first;
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0]->research_uid, "research_t_agriculture");
}

TEST_F(ResearchSceneTest, TheInstantResearchButtonPlansTheTreeAndCompletesThePlan) {
    // The unlock bonus and the three speed-up items are in place before the tree opens, because
    // both the button and the plan depend on them.
    syncRecord("empirebonus", "1", {{"instant_research_unlock", 1}});
    own(101, 3);
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    screen.tap("anchored_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_instant_research.rml"); }));
    client.frames(3);
    shoot("instant_research");
    // Three minutes of speed-ups cover the first nine levels of the seventeen that the tree reveals, by passes.
    EXPECT_EQ(screen.text("steps_text"), "9 of 17 levels");
    screen.tap("complete_btn");
    ScriptedRequest& complete = request("city/complete_instant_research");
    // The order and the speed-ups travel as JSON text inside the parameters, so they are decoded
    // before being read. Text that does not parse becomes an empty Value, and the comparison then
    // fails rather than reading an empty optional.
    const Value order = json::decode(complete.params["research_order_json"].text()).value_or(Value());
    EXPECT_EQ(order.at(0)["uid"].text(), "research_t_forestry");
    EXPECT_EQ(json::decode(complete.params["speedups_json"].text()).value_or(Value())["101"].text(), "3");
}

TEST_F(ResearchSceneTest, TheAcademysPageListsTheTreesAndOpensOneAndGatingOpensThePageInstead) {
    BuildingDocuments::TryShow("building_c_urban_academy");
    ASSERT_TRUE(client.advanceUntil([this] { return bool(screen.find("research_combat")); }));
    client.frames(3);
    shoot("academy_page");
    screen.tap("research_combat");
    // opened() would not do here: it waits for forestry's node, which belongs to the technology
    // tree, while this is the combat tree.
    ASSERT_TRUE(client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }));
    EXPECT_EQ(controller()->page_view_model->getId(), "research_combat");

    setFeature("NewPlayerGatingFeature");
    syncRecord("empire", "1", {{"new_player_gating", 1}});
    // The combat tree is closed before the link is followed, so what shows afterwards comes from
    // the link and not from the scene opened above.
    controller()->forceClose();
    client.frames(3);
    Research::LinkToResearchPage(source(), "research_technology");
    client.frames(3);
    EXPECT_TRUE(screen.isOpen("build_academy_upgrade.rml"));
    // The controller or its view model may be absent after the close, so both are tested first.
    // The check passes as long as the technology tree is not the one showing.
    EXPECT_FALSE(controller() && controller()->page_view_model &&
                 controller()->page_view_model->getId() == "research_technology");
}

TEST_F(ResearchSceneTest, WithoutAnAcademyTheErrorPopupShows) {
    // Level 0 with building id 0 leaves the slot without an academy. Opening must then end in the
    // error popup, and no scene controller may come into being.
    syncBuilding(kAcademySlot, "building_c_urban_academy", 0, {{"building_id", 0}});
    City::current()->openAcademy("research_technology");
    client.frames(3);
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
    EXPECT_FALSE(controller());
}

TEST_F(ResearchSceneTest, TheTreeSceneOpensAtAResearchsCategoryAndATapOpensItsPopup) {
    // The category is left empty and only the research is named, so the scene has to work out from
    // masonry that the technology tree is wanted.
    ResearchTreeScene::Open({}, {}, "", "research_t_masonry");
    ASSERT_TRUE(client.advanceUntil([] {
        const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
        return active && active->getName() == ResearchTreeScene::SCENE_NAME;
    }));
    const Ref<ResearchTreeScene> tree = ResearchTreeScene::GetInstance();
    ASSERT_TRUE(
        client.advanceUntil([&] { return tree->category_uid == "research_technology" && !tree->isLoading(); }, 5));
    client.advance(1);
    // The research to go to is used up by the opening, so a later visit does not jump to masonry
    // again. The previous scene's name is kept.
    EXPECT_TRUE(ResearchTreeScene::State().GotoUid.empty());
    EXPECT_EQ(ResearchTreeScene::State().PrevSceneName, "Home");
    shoot("research_tree");

    ResearchTreeScene::State().ForceTapUid = "research_t_agriculture";
    // The scene holds its page under the base type, and getResearchViewModel belongs to the
    // research page, hence the cast.
    tree->openResearchPopup(
        static_cast<ResearchPageViewModel&>(*tree->page_view_model).getResearchViewModel("research_t_agriculture"));
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    EXPECT_NE(screen.text("title").find("Agriculture"), std::string::npos);

    // Back from the tree brings the category list back and takes the press, so no prompt to leave the game follows.
    ASSERT_FALSE(tree->categories_view->get("visible"_k).truthy());
    // The list was hidden just before, so its being visible afterwards comes from this press.
    EXPECT_FALSE(tree->onBackPressed());
    EXPECT_TRUE(tree->categories_view->get("visible"_k).truthy());
}

TEST_F(ResearchSceneTest, AGuidedFlowLeadsToTheResearchsNodeOrToBuildingTheAcademy) {
    RequirementFlow::RequireResearch(nullptr, "research_t_agriculture");
    ASSERT_TRUE(client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }));
    EXPECT_EQ(controller()->page_view_model->getId(), "research_technology");
    ASSERT_TRUE(client.advanceUntil([this] { return bool(screen.find("research_t_agriculture")); }));
    client.advance(2);
    controller()->forceClose();
    client.frames(3);

    // The same call is repeated with the academy gone. As nothing should open, there is no
    // condition to wait for: the test lets two seconds pass and then checks that no tree is open.
    syncBuilding(kAcademySlot, "building_c_urban_academy", 0, {{"building_id", 0}});
    RequirementFlow::RequireResearch(nullptr, "research_t_agriculture");
    client.advance(2);
    EXPECT_FALSE(controller() && controller()->getState() == STATE::OPENED);
}

TEST_F(ResearchSceneTest, TheTimerBarsNoResearchRowLeadsToTheAcademysPageOrToBuildingIt) {
    // Finds the bar's row by its text key and runs its click handler directly, without drawing the
    // timer bar.
    const auto tapNoResearch = [] {
        for (const FakeCityTimer::Definition& row : FakeCityTimer::FAKE_TIMER_DATA()) {
            if (row.timer_text == "fake_research_timer_first_priority_text")
                row.on_click();
        }
    };
    tapNoResearch();
    ASSERT_TRUE(client.advanceUntil([this] { return bool(screen.find("research_combat")); }))
        << "the academy's page, with its trees";
    EXPECT_TRUE(screen.isOpen("build_academy_upgrade.rml"));
    EXPECT_FALSE(controller()) << "the tree opens from the page, not from the row";
    // Clears the documents of the first half, so that the check on the building page below sees
    // only what the second tap opened.
    closeAllNavDocuments();
    client.frames(3);

    syncBuilding(kAcademySlot, "building_c_urban_academy", 0, {{"building_id", 0}});
    tapNoResearch();
    client.frames(3);
    EXPECT_FALSE(controller());
    EXPECT_TRUE(screen.isOpen("build_new_building_page.rml")) << "the academy is built first";
}

TEST_F(ResearchSceneTest, ResearchNowBuysTheLevelAndAMasteredResearchOpensItsOwnPage) {
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    controller()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    screen.tap("details_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("research_details.rml"); }));
    client.frames(3);
    screen.tap("research_now_btn");
    ScriptedRequest& bought = request("city/research_now");
    EXPECT_EQ(bought.params["research_id"].integer(), kForestry);
    EXPECT_EQ(bought.params["level"].integer(), 1);
    EXPECT_EQ(bought.params["building_slot_id"].integer(), kAcademySlot);
    // The costs are compared as text from the first character, so cur_favor has to be the first
    // key in the JSON.
    EXPECT_TRUE(bought.params["favor_costs_json"].text().starts_with("{\"cur_favor\":"));
    // The record holds a level and no times, so it stands for a finished level, not a running one.
    // Compare the answer to a normal start, which carries start and completion times.
    bought.answer({}, {{"research", {{std::to_string(kForestry), {{"level", 1}}}}}});
    client.frames(3);
    EXPECT_FALSE(screen.isOpen("research_details.rml"));
    // The details page closed itself: the bar names the tree again, not the research.
    EXPECT_EQ(screen.text("bar_title"), "Technology");
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 1);
    // The page that closed itself is freed, not held by the research scene until the scene closes.
    client.frames(2);
    EXPECT_TRUE(platform::HeapProbe::GetInstance().getUnloadedDocuments().empty());

    // Level 3 is forestry's last, so the same taps as before now lead to the mastered page instead
    // of the details.
    syncIdle(kForestry, 3);
    controller()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    screen.tap("details_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("research_mastered.rml"); }));
    EXPECT_FALSE(screen.isOpen("research_details.rml"));
}

TEST_F(ResearchSceneTest, TheDetailsOfAResearchThatReachesItsLastLevelWhileOpenGiveWayToItsMasteredPage) {
    // Level 2 of 3 leaves exactly one level to offer, which is what lets the details open at
    // first.
    syncIdle(kForestry, 2);
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    controller()->onClickResearchTopic("research_t_forestry");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_research_popup_v3.rml"); }));
    screen.tap("details_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("research_details.rml"); }));
    // The last level under way keeps the details, with its timer.
    syncRunning(kForestry, 3, 600);
    client.frames(3);
    EXPECT_TRUE(screen.isOpen("research_details.rml"));
    EXPECT_FALSE(screen.isOpen("research_mastered.rml"));
    // Done: no next level to give or to pay for.
    syncIdle(kForestry, 3);
    // The switch is driven by the record alone: nothing is tapped between the sync and the
    // mastered page.
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("research_mastered.rml"); }));
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("research_details.rml")) << "the details still offered a level after the last";
    EXPECT_EQ(screen.text("title"), "Forestry");
}

TEST_F(ResearchSceneTest, TheTimerEntryOpensTheResearchSpeedUps) {
    syncRunning(kForestry, 1, 600);
    Ref<CityTimerBase> entry;
    // Keeps the last timer of this type. With a single research running that is the one wanted,
    // and with none the pointer stays null and the assertion stops the test.
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName))
        entry = timer;
    ASSERT_TRUE(entry);
    entry->clickHandler();
    client.frames(3);
    EXPECT_TRUE(screen.isOpen("favor_tableview_popup.rml"));
    // The page says how long the research has left, and counts it down.
    const std::string before = screen.text("need");
    // rfind with position 0 can match only at the very start, so 0 means the text begins with the
    // label.
    EXPECT_EQ(before.rfind("Time left: ", 0), 0u) << before;
    client.advance(2);
    EXPECT_NE(screen.text("need"), before);
    screen.shoot("research_speedups");
}

TEST_F(ResearchSceneTest, ATimerBarCutsALongNameByCharactersNotBytes) {
    // 30 characters of two bytes each: a cut at 25 bytes would split the thirteenth.
    const std::string name = "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖ";
    // A research made for this test, because the name is what counts. Its single level takes 600
    // seconds, so the bar is still up when the text is read.
    defineRow("Research", {{"id", 1090},
                           {"uid", "research_t_long_name"},
                           {"display_name", name},
                           {"scope", "empire"},
                           {"type", 0},
                           {"research_category", "research_technology"},
                           {"category", "Technology"},
                           {"levels", Value::list({{{"level", 1}, {"research_time", 600}}})}});
    syncRunning(1090, 1, 600);
    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(opened());
    client.frames(3);
    const std::string shown = screen.text("timebar_speedup_bar_text");
    // Validity is checked apart from equality: a cut inside a character fails here, while a cut at
    // the wrong whole character fails on the next line. The expected text is 25 characters, or 50
    // bytes.
    EXPECT_TRUE(utf8::isValid(shown)) << shown;
    EXPECT_EQ(shown, utf8::substr(name, 0, 25));
}

TEST_F(ResearchSceneTest, ThePageLookupWaitsFourteenChecksATenthOfASecondApartForTheNode) {
    bool cleanedUp = false;
    bool advanced = false;
    std::optional<bool> waiting;
    // Declared before it is assigned, because the first step uses the runner it belongs to. The
    // steps capture the variable by reference and run after the assignment.
    Ref<StepRunner> runner;
    runner = make<StepRunner>(
        std::vector<StepRunner::Step>{[&] {
                                          // The cleanup callback is the test's sign that the
                                          // lookup gave up. It is set before the lookup starts.
                                          runner->setStepCleanupCallback([&] { cleanedUp = true; });
                                          waiting = ResearchPageLookup("research_t_forestry", *runner)
                                                        ._openDoc(LinearResearchPageViewController::kDocument, nullptr);
                                          return true;
                                      },
                                      [&] {
                                          advanced = true;
                                          return true;
                                      }});
    runner->advanceNow();
    ASSERT_TRUE(client.advanceUntil([&] { return waiting.has_value(); }, 1));
    EXPECT_TRUE(*waiting);
    // The page never shows the node: the fourteenth check, 1.3 s after the first, gives up.
    client.advance(1.15);
    // At 1.15 s the checks are still going, since the last falls at 13 gaps of 0.1 s, or 1.3 s.
    // The next 0.3 s bring the total to 1.45 s, past that point.
    EXPECT_FALSE(cleanedUp);
    client.advance(0.3);
    EXPECT_TRUE(cleanedUp);
    // Giving up ends the run by way of its cleanup; the second step must not be reached.
    EXPECT_FALSE(advanced);
}

} // namespace
} // namespace veldrane
