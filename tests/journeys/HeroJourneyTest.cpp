#include "base/Strings.h"
#include "framework/data/User.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kHallSlot = 36;
constexpr int kBram = 2;

/// A new player opens the hero hall in their city, unlocks Bram with the banner that they start with, and makes
/// him the hero who leads; Sela, whose banner they lack, stays locked.
TEST(HeroJourney, TheHeroHallUnlocksASecondHeroWhoThenLeads) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return screen.isOpen(document); }, kPatience);
    };
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };

    // The hall stands in every new city; a tap opens its page.
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    EXPECT_EQ(City::current()->getBuildingAtSlot(kHallSlot)->uid(), "building_u_hero_hall");
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(open("build_hero_hall_upgrade.rml")) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_bram_btn") == "Unlock"; }, kPatience))
        << screen.text("herodef_bram_btn");
    EXPECT_EQ(screen.text("herodef_arin_btn"), "Active");
    EXPECT_TRUE(screen.hasClass("herodef_arin_btn", "disabled")) << "the hero who leads has nothing to do";
    client.frames(3);
    screen.shoot("hero_hall_locked");

    // Sela's banner is not held: her popup says so and offers no unlock that could be sent.
    press("herodef_sela_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    EXPECT_EQ(screen.text("title"), "Unlock Sela");
    EXPECT_EQ(screen.text("needs"), "Unlocking needs 1 x Sela's Banner. You hold 0.");
    EXPECT_TRUE(screen.hasClass("unlock", "disabled"));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));

    press("herodef_bram_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    EXPECT_EQ(screen.text("needs"), "Unlocking needs 1 x Bram's Banner. You hold 1.");
    client.frames(3);
    screen.shoot("hero_hall_requirements");
    screen.tap("unlock");
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(kBram)); }, kPatience)) << "the sandbox unlocks Bram";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));
    EXPECT_EQ(FavorItem::GetByUID("pi_hero_card_bram")->getCount(), 0) << "the banner is spent";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_bram_btn") == "Activate"; }, kPatience))
        << screen.text("herodef_bram_btn");
    EXPECT_EQ(Hero::current()->id(), 1) << "Arin leads until Bram is chosen";

    press("herodef_bram_btn");
    ASSERT_TRUE(client.runUntil([] { return Hero::current() && Hero::current()->id() == kBram; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_bram_btn") == "Active"; }, kPatience));
    EXPECT_EQ(screen.text("herodef_arin_btn"), "Activate");
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["hero"]["1"]["is_active"], 0);
    client.frames(3);
    screen.shoot("hero_hall_bram_leads");

    // The hero page is Bram's now.
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(open("hero_equipment_V3.rml")) << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(client.runUntil([&] { return screen.text("hero_name") == "Bram"; }, kPatience))
        << screen.text("hero_name");
}

} // namespace
} // namespace veldrane
