#include "framework/net/Net.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/flow/ResumeController.h"
#include "game/city/defense/UserCityWall.h"
#include "game/cityscene/CityScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace veldrane {
namespace {

bool toasted(std::string_view title) {
    return std::ranges::any_of(Toasts::getToasts(),
                               [title](const Toast& toast) { return toast.unlocalized_title == title; });
}

/// A note whose destination is the city brings the player home from the world map; one that names the requirement a
/// burning wall fails opens the wall's defence, where the fire is put out.
TEST(CityGotoJourney, NotesThatNameTheCityOrItsBurningWallLeadThere) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    platform::PushService::GetInstance().deliverToken("device-token-1", "fcm");
    ASSERT_TRUE(client.runUntil([&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::ranges::find(sent, "push/set_token") != sent.end();
    }));
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    int delivered = 1700000000;
    const auto note = [&](std::string_view destination) {
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        platform::PushService::GetInstance().deliverNotification(
            {{"qd",
              {{"uid", "pushnote_city_advice"},
               {"delivered", ++delivered},
               {"data", "{\"uid\":\"" + std::string(destination) + "\"}"}}}});
        center.post(platform::notifications::kApplicationActive);
    };

    // The note is followed once the client is back and synced; the log says where it led.
    int followed = 0;
    const auto leadsThere = [&](const std::function<bool()>& arrived) {
        const bool went = client.runUntil([&] {
            return client.countLogged("attempt to navigate to goto_dest was successful") > followed && arrived();
        });
        followed = client.countLogged("attempt to navigate to goto_dest was successful");
        return went;
    };

    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    note("CityViewGotoDestination");
    ASSERT_TRUE(leadsThere([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    // The go-to tells where it led, in a toast that the resume's own upkeep leaves in place.
    EXPECT_TRUE(client.runUntil([] { return toasted("city_view_generic_name"); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
    screen.shoot("goto_city");

    // The wall burns; the note that names the requirement it fails opens the wall's defence, where the fire goes out.
    const double now = serverTime();
    journey.sandbox.setRecords(1, {{"UserCityWall",
                                    {{"1",
                                      {{"city_id", 1},
                                       {"health", 900},
                                       {"max_health", 1000},
                                       {"health_ts", now},
                                       {"fire_end_ts", now + 600},
                                       {"first_extinguish_ts", 0},
                                       {"extinguish_count", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return UserCityWall::current() && UserCityWall::current()->isOnFire(); }));
    note("req_city_wall_not_on_fire");
    ASSERT_TRUE(leadsThere([&] { return screen.isOpen("v_wall_defense_popup.rml"); }));
    EXPECT_TRUE(client.runUntil([] { return toasted("city_wall_fire_goto_name"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("act") == "Extinguish"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
    screen.shoot("goto_burning_wall");
    screen.tap("act");
    EXPECT_TRUE(client.runUntil([] { return !UserCityWall::current()->isOnFire(); }));
    screen.tap("dismiss");
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("v_wall_defense_popup.rml"); }));

    // A return whose sync the server fails still ends the resume: the note is followed and its toast shows.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.runUntil([] { return !toasted("city_view_generic_name"); }));
    const auto syncs = [&] { return std::ranges::count(journey.sandbox.requests(), "sync/get"); };
    const auto syncsBefore = syncs();
    // Every sync of that return fails: the sales' and the resume's own.
    journey.sandbox.fail({.match = "sync/get"});
    note("CityViewGotoDestination");
    ASSERT_TRUE(leadsThere([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    EXPECT_TRUE(client.runUntil([] { return toasted("city_view_generic_name"); }));
    EXPECT_TRUE(client.runUntil([] { return !ResumeController::GetInstance().isResuming(); }));
    EXPECT_GT(syncs(), syncsBefore);
    EXPECT_GE(client.countLogged("Request sync/get failed"), 2);
    journey.sandbox.reset();

    // A note that names a building, followed on the world map, brings the player home and points at that building.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    note("building_c_rural_farm");
    ASSERT_TRUE(leadsThere([] {
        const Ref<CityScene> city = CityScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "City" && city && city->handSpriteNode();
    }));
    screen.shoot("goto_building_from_the_map");
}

} // namespace
} // namespace veldrane
