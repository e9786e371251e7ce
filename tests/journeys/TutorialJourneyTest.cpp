#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The tutorial's reports that the sandbox kept for the player, by action, in order.
std::vector<std::string> keptReports(const Journey& journey, std::int64_t userId) {
    std::vector<std::string> actions;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        actions.push_back(report["action"].text());
    return actions;
}

bool opened(Journey& journey, std::string_view document) {
    return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
}

TEST(TutorialJourney, ANewPlayerIsLedThroughTheFirstTimeTutorialAndNeverSeesItAgain) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    std::vector<std::pair<std::string, double>> notes;
    Connections observers;
    ASSERT_TRUE(journey.reachGame());
    for (const std::string_view name :
         {TutorialManager::kNotificationTutorialEnding, TutorialManager::kNotificationTutorialEnded})
        observers += ZRNotificationCenter::GetInstance().addObserver(
            name, [&notes, name] { notes.emplace_back(std::string(name), systemTime()); });

    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"));
    EXPECT_TRUE(TutorialManager::getInstance().isActive());
    EXPECT_EQ(journey.screen.text("header"), "Welcome, my liege");
    journey.screen.tap("FTE_Welcome_okbutton");

    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.shoot("tutorial_highlight");
    journey.screen.tap("highlight_overlay");

    ASSERT_TRUE(opened(journey, "FTE_resources.rml"));
    EXPECT_EQ(journey.screen.childTexts("resources").size(), 2u);
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(opened(journey, "FTE_gold.rml"));
    journey.screen.shoot("tutorial_gold");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(opened(journey, "FTE_newrealm_popup.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");

    ASSERT_TRUE(journey.client.runUntil([&] { return notes.size() >= 2; }));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());
    EXPECT_EQ(notes[0].first, TutorialManager::kNotificationTutorialEnding);
    EXPECT_EQ(notes[1].first, TutorialManager::kNotificationTutorialEnded);
    EXPECT_NEAR(notes[1].second - notes[0].second, 0.2, 0.1);

    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();
    const std::vector<std::string> reports = keptReports(journey, userId);
    // The reports go out at once, each on its own, so they may reach the server in another order than they left.
    for (const char* report :
         {"set_step_index", "completed_step", "completed_slice_by_type", "completed_fte", "completed_tutorial"})
        EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end())
            << report << " in " << strings::join(reports, ", ");
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "start_slice"), 3);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "completed_slice"), 3);
    const Value saved = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"];
    EXPECT_EQ(saved["completed"].text(), "0E");
    EXPECT_EQ(saved["fte"].integer(), 0);

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    journey.client.advance(3);
    EXPECT_FALSE(journey.screen.isOpen("FTE_welcome.rml"));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(3));
}

/// Taps through the sandbox's first-time tutorial, from the welcome to the new realm.
void passFirstTimeTutorial(Journey& journey) {
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
}

TEST(TutorialJourney, AnIdlePlayerIsShownABuildingAndItsTapRunsTheStepsSequenceToTheEnd) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    passFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();
    const std::size_t before = keptReports(journey, userId).size();

    // A minute without a tap starts the slice for idle builders.
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml"));
    journey.screen.tap("FTE_Welcome_okbutton2");
    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->slice_id(), 201);
    ASSERT_TRUE(slice->scriptInst.lock()) << "the step runs its sequence";
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.screen.shoot("tutorial_building_click");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == stronghold.building->slot(); }));
    journey.client.advance(6);
    tapSlot(journey.client, stronghold.building->slot());

    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(10));
    ASSERT_TRUE(journey.client.settle());
    // The order in which the client sent them: each goes out on its own, so the server may take them in another.
    std::vector<std::string> sent;
    for (const Value& action : UserActions::GetInstance().actions()) {
        const std::string message = action["message"_k].text();
        if (action["event"_k].text() == "request" && message.starts_with("tutorial:"))
            sent.push_back(message.substr(9, message.find(':', 9) - 9));
    }
    auto from = sent.end();
    for (auto at = sent.begin(); at != sent.end(); ++at) {
        if (*at == "start_slice")
            from = at;
    }
    ASSERT_NE(from, sent.end()) << strings::join(sent, ", ");
    // The offer of a skippable slice is answered before its first step ends.
    const std::vector<std::string> expected = {"start_slice",    "set_step_index",          "skip_slice",
                                               "completed_step", "set_step_index",          "completed_script_step",
                                               "completed_step", "completed_slice_by_type", "completed_slice"};
    EXPECT_EQ(std::vector<std::string>(from, std::min(sent.end(), from + static_cast<std::ptrdiff_t>(expected.size()))),
              expected)
        << strings::join(sent, ", ");
    std::vector<std::string> reports = keptReports(journey, userId);
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(before));
    for (const char* report : {"completed_script_step", "completed_slice_by_type", "completed_slice"})
        EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end()) << strings::join(reports, ", ");
    const Value script = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"];
    bool sawBeat = false;
    for (const Value& report : script.items()) {
        if (report["action"].text() != "completed_script_step")
            continue;
        const Value data = json::decode(report["params"]["script_data"].text()).value_or(Value());
        EXPECT_EQ(data["script_step_name"].text(), "waitFor-buildingClick");
        EXPECT_EQ(data["script_step_index"].integer(), 1);
        EXPECT_EQ(report["params"]["step_id"].integer(), 2002);
        sawBeat = true;
    }
    EXPECT_TRUE(sawBeat);
}

TEST(TutorialJourney, APlayerOfTheTestsSandboxStartsInTheCityWithTheTutorialBehind) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.client.advance(2);
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(1));
}

} // namespace
} // namespace veldrane
