/*
 * Plays one continuous session against a sandbox kingdom and checks its steps both in the page
 * documents and in the client's game data. Taps go in through the screen, and waits then run the
 * client until a text, document or record matches or the patience runs out. The steps build on one
 * another: Bram has to be unlocked before he can be stationed, Arin's swap needs Bram in the slot,
 * and the building is upgraded last because the earlier checks expect level 1. The sandbox is also
 * used to refuse chosen requests and to move the clock.
 */
#include "base/Strings.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/roster/CityGarrisonSlot.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veldrane {
namespace {

// The limit for the waits below; a condition that holds sooner ends its wait at once.
constexpr double kPatience = TestClient::kPatience;
// The city slot the garrison stands on. The test checks the building's uid there before relying on
// it.
constexpr int kGarrisonPlot = 47;
// Hero ids as they appear both in a garrison slot's record and on the current hero. Neither may be
// 0, which in a record stands for an empty slot.
constexpr int kArin = 1;
constexpr int kBram = 2;
constexpr std::string_view kPage = "v_build_garrison_upgrade.rml";
constexpr std::string_view kStationing = "v_hero_garrison_detail.rml";
using Lines = std::vector<std::string>;

/// A new player opens the hero garrison in their city, unlocks Bram from its cell, stations him in the first slot, so
/// that the slot and Bram strengthen the city's troops, then swaps him with Arin, who led, and takes Arin out again.
/// The second slot waits for the garrison's next level.
TEST(HeroGarrisonJourney, AHeroStationedInASlotStrengthensTheCityAndSwapsWithTheLeader) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Returns false when the patience runs out, so callers wrap it in an assertion; a bare call
    // would let the test go on without the page.
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return screen.isOpen(document); }, kPatience);
    };
    const auto shows = [&](std::string_view id, std::string_view text) {
        return client.runUntil([&] { return screen.text(id) == text; }, kPatience);
    };
    // Tells three cases apart: -1 when the client has no record for the slot, 0 when the record
    // exists but holds nobody, otherwise the hero's id. Comparing with 0 therefore also proves
    // that the record is there.
    const auto stationedIn = [](int slot) {
        const Ref<CityGarrisonSlot> record = CityGarrisonSlot::GetBySlot(City::current()->id(), slot);
        return record ? record->hero_id() : -1;
    };

    // The lines after this dereference the building, so it has to be present first.
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kGarrisonPlot)); }, kPatience));
    EXPECT_EQ(City::current()->getBuildingAtSlot(kGarrisonPlot)->uid(), "building_u_hero_garrison");
    CityScene::GetInstance()->clickTarget(kGarrisonPlot);
    ASSERT_TRUE(open(kPage)) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(shows("slot_state", "Level 1 of 2")) << screen.text("slot_state");
    EXPECT_EQ(screen.text("slot_holder"), "No hero is stationed here.");
    EXPECT_EQ(screen.childTexts("benefits_slot/lines"),
              Lines({"Troop defence 2%, next level 4%", "Troop health 0%, next level 2%"}))
        << "what the slot gives while a hero holds it, and what its next level will give";
    // The combined list exists only while a hero's benefits join the slot's, so with an empty slot
    // the element is missing, not merely hidden.
    EXPECT_FALSE(screen.find("benefits_both"));
    EXPECT_EQ(screen.text("herodef_arin/herocell_btn"), "Leading");
    // With nobody in the slot the leader has no one to change places with, so his button is
    // disabled; it becomes an enabled Swap once Bram is stationed.
    EXPECT_TRUE(screen.hasClass("herodef_arin/herocell_btn", "disabled_btn"));
    EXPECT_EQ(screen.text("herodef_bram/herocell_btn"), "Unlock");
    EXPECT_FALSE(screen.isVisible("herodef_bram/herocell_info_btn"));

    // Waits for the error popup and dismisses it by its first button, trying up to three times
    // while one is still open. A fatal assertion in here leaves only the lambda, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop the test too.
    const auto closeError = [&] {
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the refusal";
        for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
            const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
            ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
            screen.tap(buttons->GetChild(0));
            client.frames(2);
        }
        ASSERT_TRUE(client.settle());
    };

    // Bram is unlocked from his cell with the banner that a new player holds; an unlock that the kingdom refuses
    // leaves him locked and the popup's button ready again.
    screen.tap("herodef_bram/herocell_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    // Only one matching request is refused, so the second tap on the same button goes through.
    journey.sandbox.fail({.match = "hero/unlock_hero", .count = 1});
    screen.tap("unlock");
    ASSERT_NO_FATAL_FAILURE(closeError());
    EXPECT_FALSE(Hero::Get(kBram));
    ASSERT_TRUE(screen.isOpen("multihero_requirements_popup.rml"));
    screen.tap("unlock");
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(kBram)); }, kPatience)) << "the sandbox unlocks Bram";
    ASSERT_TRUE(shows("herodef_bram/herocell_btn", "Station"));
    EXPECT_EQ(screen.text("herodef_bram/hero_status"), "Available");
    // Below the garrison's second level no hero's energy shows; a hero who does not lead offers the unlock, which
    // leads to the gold store.
    EXPECT_FALSE(Hero::Get(kBram)->isGarrisonEnergyRegenUnlocked());
    EXPECT_FALSE(screen.isVisible("herodef_bram/hero_energy_bar"));
    EXPECT_TRUE(screen.isVisible("herodef_bram/btn_unlock_energy_regen"));
    EXPECT_EQ(screen.text("herodef_bram/btn_unlock_energy_regen"), "Unlock Regen");
    EXPECT_FALSE(screen.isVisible("herodef_arin/btn_unlock_energy_regen")) << "the leader offers no unlock";
    EXPECT_FALSE(screen.isVisible("herodef_arin/hero_energy_bar"));
    screen.find("herodef_bram")->ScrollIntoView();
    client.frames(3);
    screen.shoot("garrison_slot_open");
    screen.tap("herodef_bram/btn_unlock_energy_regen");
    ASSERT_TRUE(open("gold_store_page.rml")) << strings::join(screen.documents(), ", ");
    // One press of back may not leave the store, so up to four are tried, each with a quarter of
    // the patience. The result of each wait is dropped because the loop condition looks again, and
    // the assertion after the loop decides.
    for (int back = 0; back < 4 && screen.isOpen("gold_store_page.rml"); ++back) {
        screen.pressBack();
        (void)client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); }, kPatience / 4);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("herodef_bram/herocell_btn"); }, kPatience))
        << "back on the garrison over " << strings::join(screen.documents(), ", ");

    // The stationing page says what Bram would give, and stations him; closed, it stations nobody.
    screen.tap("herodef_bram/herocell_btn");
    ASSERT_TRUE(open(kStationing)) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("close_btn"); }, kPatience));
    screen.tap("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(kStationing); }, kPatience));
    EXPECT_EQ(stationedIn(1), 0);
    ASSERT_TRUE(shows("herodef_bram/herocell_btn", "Station"));
    screen.tap("herodef_bram/herocell_btn");
    ASSERT_TRUE(open(kStationing)) << strings::join(screen.documents(), ", ");
    // The figure is the slot's 2% and Bram's own 0.5% together, not Bram's share alone.
    ASSERT_TRUE(shows("benefits", "Troop defence +2.5%")) << screen.text("benefits");
    EXPECT_EQ(screen.text("gain"), "Stationed in slot 1, Bram gives the city:");
    client.frames(3);
    screen.shoot("garrison_stationing");
    // A stationing that the kingdom refuses leaves Bram free and the page ready for another tap.
    journey.sandbox.fail({.match = "hero/garrison_hero", .count = 1});
    screen.tap("station_btn");
    ASSERT_NO_FATAL_FAILURE(closeError());
    EXPECT_EQ(stationedIn(1), 0);
    ASSERT_TRUE(screen.isOpen(kStationing)) << "the stationing page stays";
    screen.tap("station_btn");
    // The record and the page's closing are awaited together, since the cell behind the page is
    // read next.
    ASSERT_TRUE(client.runUntil([&] { return stationedIn(1) == kBram && !screen.isOpen(kStationing); }, kPatience));
    ASSERT_TRUE(shows("herodef_bram/herocell_btn", "Remove"));
    EXPECT_EQ(screen.text("herodef_bram/hero_status"), "Stationed in slot 1");
    EXPECT_TRUE(screen.hasClass("herodef_bram/hero_status", "yellow_text"));
    EXPECT_EQ(screen.text("slot_holder"), "Stationed: Bram");
    // Bram's 0.5% is added to both levels: 2% becomes 2.5% and 4% becomes 4.5%. Defence moves to
    // this list, leaving only health in the slot's own.
    EXPECT_EQ(screen.childTexts("benefits_both/lines"), Lines({"Troop defence 2.5%, next level 4.5%"}))
        << "Bram's defence is added to the slot's";
    EXPECT_EQ(screen.childTexts("benefits_slot/lines"), Lines({"Troop health 0%, next level 2%"}));
    // The bonus is a fraction, so 2.5% is 0.025; the small tolerance allows for floating-point
    // rounding.
    ASSERT_TRUE(client.runUntil([] { return std::abs(City::current()->getCityBonus("troop_defense") - 0.025) < 1e-9; },
                                kPatience))
        << "the city's troops defend better by the slot's and Bram's benefits";

    // Arin, who leads, swaps with Bram: Bram leads and Arin holds the slot.
    ASSERT_TRUE(shows("herodef_arin/herocell_btn", "Swap"));
    EXPECT_FALSE(screen.hasClass("herodef_arin/herocell_btn", "disabled_btn"));
    screen.tap("herodef_arin/herocell_btn");
    // The new leader and the slot's new holder are awaited one after the other, so the test
    // doesn't depend on which change shows first.
    ASSERT_TRUE(client.runUntil([] { return Hero::current() && Hero::current()->id() == kBram; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return stationedIn(1) == kArin; }, kPatience));
    ASSERT_TRUE(shows("herodef_arin/herocell_btn", "Remove"));
    EXPECT_EQ(screen.text("herodef_bram/herocell_btn"), "Swap") << "Bram, who leads now, may swap back";
    EXPECT_EQ(screen.text("herodef_bram/hero_status"), "Active");
    EXPECT_EQ(screen.text("slot_holder"), "Stationed: Arin");
    client.frames(3);
    screen.shoot("garrison_swapped");

    // Arin comes out, and the slot's benefits end.
    screen.tap("herodef_arin/herocell_btn");
    ASSERT_TRUE(client.runUntil([&] { return stationedIn(1) == 0; }, kPatience));
    ASSERT_TRUE(shows("herodef_arin/herocell_btn", "Station"));
    EXPECT_EQ(screen.text("slot_holder"), "No hero is stationed here.");
    EXPECT_TRUE(client.runUntil([] { return City::current()->getCityBonus("troop_defense") == 0; }, kPatience));

    // The second slot opens with the garrison's level 2.
    screen.tap("garrison_tab_2");
    ASSERT_TRUE(shows("slot_state", "Locked"));
    EXPECT_EQ(screen.text("slot_holder"), "Opens with Hero Garrison level 2.");
    EXPECT_FALSE(screen.isVisible("garrison_heroes_section"));

    // The garrison's second level lets heroes rest there: each hero's cell shows its energy, and no unlock is offered.
    const Ref<SyncedBuilding> garrison = City::current()->getBuildingAtSlot(kGarrisonPlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("upgrade_btn"); }, kPatience));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(open("build_upgrade_page.rml")) << strings::join(screen.documents(), ", ");
    // Both pages name their button upgrade_btn: the first tap opened the upgrade page, and the
    // next one starts the work.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("upgrade_btn"); }, kPatience));
    client.frames(3);
    screen.shoot("garrison_next_level");
    screen.tap("upgrade_btn");
    // The end time is read only once the upgrade runs; without one, value_or(0) would give the
    // clock nothing to advance past.
    ASSERT_TRUE(client.runUntil([&] { return garrison->isInProgress(); }, kPatience))
        << strings::join(screen.documents(), ", ");
    journey.sandbox.advanceClockPast(garrison->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([&] { return garrison->getLevel() == 2 && !garrison->isInProgress(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return Hero::Get(kBram)->isGarrisonEnergyRegenUnlocked(); }, kPatience))
        << "the city's bonus unlocks it for every hero";
    // Everything is closed so that the garrison page is opened afresh from the city at its new
    // level.
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    CityScene::GetInstance()->clickTarget(kGarrisonPlot);
    ASSERT_TRUE(open(kPage)) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("herodef_bram/hero_energy_bar"); }, kPatience));
    EXPECT_TRUE(screen.isVisible("herodef_arin/hero_energy_bar"));
    EXPECT_FALSE(screen.isVisible("herodef_bram/btn_unlock_energy_regen"));
    const Ref<Hero> bram = Hero::Get(kBram);
    const std::string width = screen.find("herodef_bram/hero_energy_bar")->GetProperty("width");
    // The text is compared exactly, and no frame runs between reading the width and the energy, so
    // regeneration can't come between them.
    EXPECT_EQ(width, std::to_string(100 * bram->getCurrentEnergy() / bram->getEnergyCap()) + "%");
    screen.find("herodef_bram")->ScrollIntoView();
    client.frames(3);
    screen.shoot("garrison_heroes_rest");
}

} // namespace
} // namespace veldrane
