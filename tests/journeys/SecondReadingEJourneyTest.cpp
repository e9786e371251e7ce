#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/items/catalogue/FavorItem.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace veldrane {
namespace {

bool toasted(std::string_view title) {
    return std::ranges::any_of(Toasts::getToasts(),
                               [title](const Toast& toast) { return toast.unlocalized_title == title; });
}

bool inScene(std::string_view name) {
    return SceneManager::GetInstance().getActiveSceneName() == name;
}

/// A note that leads to the city and names something to do there, the progression of its buildings or any other
/// action, still brings the player home from the world map: this city points at nothing for an action and opens no
/// popup for one, so the player lands in the city with nothing over it but the toast that says where the note led.
TEST(SecondReadingEJourney, ANoteToTheCityThatNamesAnActionStillJustBringsThePlayerHome) {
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
    const auto note = [&](const std::string& action) {
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        platform::PushService::GetInstance().deliverNotification(
            {{"qd",
              {{"uid", "pushnote_city_advice"},
               {"delivered", ++delivered},
               {"data", "{\"uid\":\"CityViewGotoDestination\",\"action\":\"" + action + "\"}"}}}});
        center.post(platform::notifications::kApplicationActive);
    };

    int followed = 0;
    for (const std::string action : {"building_progression", "open_city_overview"}) {
        SCOPED_TRACE(action);
        screen.tap("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return inScene("Field"); }));
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
        ASSERT_TRUE(client.runUntil([] { return !toasted("city_view_generic_name"); }));
        Popup::CloseAll();
        ASSERT_TRUE(client.runUntil([] { return Popup::Count() == 0; }));
        note(action);
        ASSERT_TRUE(client.runUntil([&] {
            return client.countLogged("attempt to navigate to goto_dest was successful") > followed && inScene("City");
        }));
        followed = client.countLogged("attempt to navigate to goto_dest was successful");
        EXPECT_TRUE(client.runUntil([] { return toasted("city_view_generic_name"); }));
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
        client.frames(3);
        EXPECT_EQ(Popup::Count(), 0) << "the note opened a popup; open: " << testing::PrintToString(screen.documents());
        screen.shoot("goto_city_" + action);
    }
}

/// A bestiary crate may name the monster rather than one of its ranks: its egg then hatches the monster's best rank.
/// Used from the treasures, the crate tells which rank that is, and Hatch brings the bear of that rank into the
/// bestiary.
TEST(SecondReadingEJourney, ACrateThatNamesItsMonsterHatchesTheMonstersBestRank) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        screen.tap(id);
        client.advance(0.5);
    };
    const auto owned = [] { return FavorItem::GetByUID("pi_bestiary_crate_bear_best")->getCount(); };
    const auto bear = [] { return City::current() ? CityMonsterToggle::Get(City::current()->id(), 2) : nullptr; };
    ASSERT_TRUE(client.runUntil([] { return City::current() && CityMonsterToggle::Get(City::current()->id(), 1); }));
    ASSERT_FALSE(bear());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"413", {{"item_id", 413}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return owned() == 1; }));

    press("nav_items");
    press("my_items_tab");
    press("treasures_tab_btn");
    const std::string use = "use_btn_pi_bestiary_crate_bear_best";
    // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !screen.find(use); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    press(use);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("bestiary_crate_popup.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"), "The egg in this crate hatches a Cave Bear of rank 2 in your bestiary.");
    EXPECT_EQ(screen.text("ok"), "Hatch");
    screen.shoot("bestiary_crate_best_rank");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return bear() && owned() == 0; }));
    EXPECT_EQ(bear()->rank_tier(), 2);
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("bestiary_crate_popup.rml"); }));
    closeAllNavDocuments();
}

} // namespace
} // namespace veldrane
