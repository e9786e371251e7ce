#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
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
