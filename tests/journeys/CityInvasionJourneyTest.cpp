#include "framework/data/User.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// The plots that invaders hold, as the sandbox keeps them.
std::vector<int> campsIn(const Journey& journey) {
    std::vector<int> slots;
    const Building* camp = Building::GetByUID("building_u_invader_camp");
    for (const auto& [key, building] :
         journey.sandbox.savedPlayer(User::current()->id())["records"]["building"].fields()) {
        if (camp && building["building_id"] == camp->id()) {
            const std::string name(Value(key).view());
            slots.push_back(std::stoi(name.substr(name.find('.') + 1)));
        }
    }
    return slots;
}

void setInvasionTime(Journey& journey, double time) {
    journey.sandbox.setRecords(User::current()->id(), {{"city", {{"1", {{"next_invasion_ts", time}}}}}});
}

/// Invaders besiege the city, and the player breaks the siege from the wall's defence. When they come again and break
/// in, the player is told, sees pointers at their camps, and drives them out of each plot with a tap, until the city
/// is told that it is free again.
TEST(CityInvasionJourney, ThePlayerBreaksASiegeAndDrivesTheInvadersWhoBrokeInFromTheirCamps) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    setInvasionTime(journey, serverTime() + 3600);
    ASSERT_TRUE(client.runUntil([] { return City::current()->isBesieged(); }, kPatience));
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("wall_defense_btn"); }, kPatience))
        << testing::PrintToString(screen.documents());
    screen.tap("wall_defense_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("break_free"); }, kPatience));
    EXPECT_TRUE(screen.isVisible("siege"));
    client.frames(3);
    screen.shoot("invasion_besieged");
    screen.tap("break_free");
    ASSERT_TRUE(client.runUntil([] { return !City::current()->isBesieged(); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("break_free"); }, kPatience));
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["city"]["1"]["next_invasion_ts"], 0);
    screen.tap("dismiss");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_wall_defense_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.settle());
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_wall_upgrade.rml"); }, kPatience));

    // The next time they are not stopped: they camp on open plots and the player hears of it once the city is free of
    // other screens.
    setInvasionTime(journey, serverTime() - 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_invasion_alert.rml"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"), "Invaders have broken in and hold some of your buildings.");
    const std::vector<int> camps = campsIn(journey);
    ASSERT_EQ(camps.size(), 2u);
    EXPECT_TRUE(City::current()->isInvaded());
    client.frames(3);
    screen.shoot("invasion_alert");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_invasion_alert.rml"); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("v_city_invasion_indicator.rml"); }, kPatience))
        << "a pointer marks each camp";

    // A tap on a camp asks, and the guard drives the invaders from it; the last one gone frees the city.
    for (const int slot : camps) {
        ASSERT_TRUE(client.settle());
        tapSlot(client, slot);
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience))
            << testing::PrintToString(screen.documents());
        EXPECT_EQ(screen.text("title"), "Invader camp");
        screen.tap("ok");
        ASSERT_TRUE(client.runUntil(
            [slot] {
                const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slot);
                return !building || !building->isValid();
            },
            kPatience));
    }
    EXPECT_TRUE(campsIn(journey).empty());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_invasion_alert.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), "The invaders are gone. The city is yours again.");
    EXPECT_FALSE(screen.isOpen("v_city_invasion_indicator.rml"));
    screen.tap("ok");
}

} // namespace
} // namespace veldrane
