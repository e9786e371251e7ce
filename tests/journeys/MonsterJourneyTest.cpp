#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

Ref<CityMonsterToggle> wolf() {
    return City::current() ? CityMonsterToggle::Get(City::current()->id(), 1) : nullptr;
}

/// A new city is given a bestiary with its first monster, whose page lists it, marks it a favourite at a tap on its
/// button and opens its benefits at a tap on its row, from which its experience store feeds it a treat.
TEST(MonsterJourney, TheBestiaryListsItsWolfAndOpensItsBenefits) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return bool(wolf()); }, kPatience))
        << "the bestiary is granted, with its wolf "
        << json::encode(journey.sandbox.savedPlayer(User::current()->id())["records"]["building"]["1.32"]);

    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name")) << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("monsters/monster/name"), "Grey Wolf");
    client.frames(3);
    screen.shoot("bestiary_page");
    ASSERT_FALSE(wolf()->isFavorite());
    screen.tap("favorite_tab");
    EXPECT_TRUE(screen.hasClass("favorite_tab", "selected"));
    client.advance(0.5);
    EXPECT_FALSE(screen.isVisible("monsters/monster/name")) << "no favourite yet";
    screen.tap("monster_tab");
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name"));
    screen.tap("monsters/favorite");
    ASSERT_TRUE(client.runUntil([] { return wolf()->isFavorite(); }, kPatience)) << "the sandbox marks it a favourite";
    EXPECT_TRUE(client.runUntil([&] { return screen.hasClass("monsters/favorite", "primary"); }, kPatience));
    // The favourites' tab lists the wolf now.
    screen.tap("favorite_tab");
    EXPECT_TRUE(showsSoon(client, screen, "monsters/monster/name"));
    screen.tap("monster_tab");
    EXPECT_TRUE(screen.hasClass("monster_tab", "selected"));
    ASSERT_TRUE(showsSoon(client, screen, "monsters/monster/name"));

    screen.tap("monsters/monster");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("monster_toggle_benefits_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    client.frames(3);
    screen.shoot("bestiary_wolf_benefits");
    EXPECT_EQ(screen.text("button_text"), "Add experience");

    // Its experience store feeds it a treat.
    screen.tap("button_close");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_EQ(wolf()->total_xp(), 0);
    screen.tap("use");
    EXPECT_TRUE(client.runUntil([] { return wolf()->total_xp() > 0; }, kPatience)) << "the treat adds experience";
}

} // namespace
} // namespace veldrane
