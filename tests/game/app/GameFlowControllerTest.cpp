/*
 * Checks when the age consent step runs and how contextual tutorials and sales wait for it,
 * through scene begins, a return from the background and a sales update. The controller is a
 * singleton, and the tests read its public marks directly between steps. Each mark depends on what
 * came before, so the order of the calls within a test matters.
 */
#include "game/app/flow/GameFlowController.h"

#include "framework/core/events/EventManager.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneBase.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class GameFlowControllerTest : public testing::Test {
protected:
    static GameFlowController& flow() { return GameFlowController::getInstance(); }

    // Passing false stops at Inactive, where the resume has begun but the active moment has not
    // yet come.
    void goAwayAndBack(bool active = true) {
        platform::Application& application = platform::Application::GetInstance();
        application.setState(platform::ApplicationState::Background);
        application.setState(active ? platform::ApplicationState::Active : platform::ApplicationState::Inactive);
    }

    // Declared first, so the client exists before the scenes are made and outlives them.
    TestClient client{{.game = true}};
    Ref<SceneBase> city = make<SceneBase>("City");
    Ref<SceneBase> world = make<SceneBase>("World");
};

TEST_F(GameFlowControllerTest, OnlyTheCitysFirstBeginRunsTheAgeConsentStep) {
    int firstBegins = 0;
    const Connection counting =
        EventManager::AddListener(EventManager::Event::FirstBeginCityScene, [&] { ++firstBegins; });
    // Another scene's begin leaves the step due, so tutorials stay blocked.
    flow().onBeginScene(*world);
    EXPECT_FALSE(flow().canRunContextualTutorial());

    ZRConfig::set("disableTutorials"_k, true);
    flow().onBeginScene(*city);
    EXPECT_TRUE(flow().canRunContextualTutorial());
    EXPECT_FALSE(flow().canShowSale() && flow().salesSynced);
    flow().onBeginScene(*city);
    flow().onEndScene(*city);
    // The frames give a late event time to arrive, so a second announcement would be counted.
    client.frames(2);
    EXPECT_EQ(firstBegins, 1);
}

TEST_F(GameFlowControllerTest, AResumeMakesTheStepDueUntilTheActiveMomentRunsIt) {
    flow().onBeginScene(*city);
    ASSERT_TRUE(flow().canRunContextualTutorial());

    client.expectLog("Skip on active, this is not from Resume!");
    // Without a trip to the background there is nothing to resume, so the call is only logged.
    GameFlowController::OnActive();

    goAwayAndBack(false);
    EXPECT_TRUE(flow().isSuspended);
    EXPECT_TRUE(flow().inResumeSync);
    EXPECT_FALSE(flow().canShowSale());
    // A tutorial's end doesn't open the gate while the step is due.
    ZRNotificationCenter::GetInstance().post(TutorialManager::kNotificationTutorialEnding);
    EXPECT_FALSE(flow().canRunContextualTutorial());

    platform::Application::GetInstance().setState(platform::ApplicationState::Active);
    EXPECT_FALSE(flow().isSuspended);
    EXPECT_TRUE(flow().canRunContextualTutorial());
    EXPECT_TRUE(flow().canShowSale());
    client.advance(1.1);
}

TEST_F(GameFlowControllerTest, SalesWaitForTheStepAndAFailedLaunchKeepsThemDue) {
    flow().onSalesUpdated();
    EXPECT_TRUE(flow().salesSynced);
    EXPECT_TRUE(flow().needShowCoppa);

    // The first call uses the step up, so the second has nothing to run.
    EXPECT_TRUE(flow().showCoppa());
    EXPECT_FALSE(flow().showCoppa());
    // The login sale of the sample has nothing to show, so both marks stay for the next sales update.
    EXPECT_TRUE(flow().needShowSales);
    EXPECT_TRUE(flow().salesSynced);

    flow().isNewUser = true;
    // A refused launch for a new user clears neither mark, so the sales remain due.
    EXPECT_FALSE(flow().showSales(GameFlowController::ShowSalesReason::SALES_RECEIVED));
    EXPECT_TRUE(flow().needShowSales);
    EXPECT_TRUE(flow().salesSynced);
}

} // namespace
} // namespace veldrane
