#include "CityFixture.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GotoManager.h"
#include "game/city/defense/CityInvasionPopupManager.h"
#include "game/city/defense/CityWallController.h"
#include "game/city/screens/CityDestinations.h"

namespace veldrane {
namespace {

// Takes the name of the city scene but loads nothing; a test flips `idle` to hold notices back or
// let them through.
struct FakeCityScene final : SceneBase {
    FakeCityScene() : SceneBase("City") {}
    bool isIdling() const override { return idle; }

    bool idle = true;
};

class DefenseTest : public CityFixture {
protected:
    DefenseTest() {
        // The scene member is already made here, as member initializers run before the
        // constructor's body.
        SceneManager::GetInstance().addScene(scene);
        SceneManager::GetInstance().setActiveScene(scene);
    }

    void queueAlert(const std::string& name, bool reclaimed = false) {
        CityInvasionPopupManager::QueueAlert({reclaimed, [this, name] { closed.push_back(name); }});
    }

    Texts closed;
    Ref<FakeCityScene> scene = make<FakeCityScene>();
};

TEST_F(DefenseTest, PuttingOutFiresGetsDearerWithinAWindow) {
    EXPECT_EQ(CityWallController::GetExtinguishCost(), CountMap());
    EXPECT_EQ(CityWallController::GetDamagePeriod(), 4);
    const struct {
        double ago;
        int count;
        double price;
    } cases[] = {{0, 1, 50}, {0, 9, 100}, {86400, 9, 20}};
    for (const auto& [ago, count, price] : cases) {
        syncRecord("UserCityWall", "1", {{"first_extinguish_ts", kNow - ago}, {"extinguish_count", count}});
        EXPECT_EQ(CityWallController::GetExtinguishCost(), (CountMap{{"cur_favor", price}}));
    }
}

TEST_F(DefenseTest, TheFireDestinationLeadsToTheExtinguishButton) {
    syncRecord("UserCityWall", "1", {{"fire_end_ts", kNow + 100}});
    make<CityWallFireGotoDestination>()->go("req_city_wall_not_on_fire", Value::map(), {});
    client.frame();
    screen.tap("act");
    EXPECT_EQ(client.server().count("city_wall/extinguish"), 1);
}

TEST_F(DefenseTest, TheRelocationNoticeWaitsEverLongerAndShowsOnce) {
    CityWallController& wall = CityWallController::GetInstance();
    // Tries made while the scene is busy space out, so 1.3 s of idling is not yet enough, but 1.8
    // s is.
    scene->idle = false;
    wall.tryShowRelocatedPopup();
    client.advance(2);
    scene->idle = true;
    client.advance(1.3);
    EXPECT_EQ(Popup::Count(), 0);
    client.advance(0.5);
    EXPECT_EQ(screen.text("title"), "Your Wall Has Fallen");

    // Asking again while the notice is open must not queue a second one. After it is closed, a new
    // request shows at once.
    wall.tryShowRelocatedPopup();
    screen.tap("ok");
    client.advance(11);
    EXPECT_EQ(Popup::Count(), 0);
    wall.tryShowRelocatedPopup();
    EXPECT_EQ(Popup::Count(), 1);
}

TEST_F(DefenseTest, AnAlertQueuedBehindAnOpenOneFollowsIt) {
    queueAlert("first");
    // One alert can wait behind the open one. The next call overwrites it, so the callback of
    // "replaced" never runs.
    queueAlert("replaced");
    queueAlert("second", true);
    client.frame();
    EXPECT_TRUE(make<CityInvasionFlowHandler>()->hasControl());
    screen.tap("ok");
    client.frames(3);
    EXPECT_EQ(closed, Texts{"first"});
    EXPECT_THAT(screen.text("description"), testing::HasSubstr("yours again"));
    screen.tap("ok");
    client.frames(3);
    EXPECT_EQ(closed, (Texts{"first", "second"}));
    EXPECT_FALSE(CityInvasionPopupManager::IsShowing());
}

TEST_F(DefenseTest, AnAlertWaitsWhileOtherPopupsAreOpenOrNoneIsAllowed) {
    CommonPopups::Ok({});
    queueAlert("only");
    EXPECT_FALSE(CityInvasionPopupManager::IsShowing());
    // Closing the popup would free the way for the alert, so popups are disabled straight
    // afterwards to test the second obstacle. The alert has to outlast both.
    Popup::CloseAll();
    Popup::SetAllPopupsDisabled(true);
    client.advance(1);
    Popup::SetAllPopupsDisabled(false);
    EXPECT_TRUE(client.advanceUntil(CityInvasionPopupManager::IsShowing));
}

} // namespace
} // namespace veldrane
