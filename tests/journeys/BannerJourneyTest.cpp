/*
 * Drives a banner stand through its whole use on a sandboxed server: filling a slot, keeping and
 * restoring a preset, running a boost to its end and through its rest, and opening locked slots by
 * feature and by level. Each test starts its own journey and waits for the stand's unlock bonus
 * before touching the page. A tap is followed by a wait, first on the game's own state or the
 * document that should open or close, then on the text the page shows. Features and levels are set
 * by writing records into the sandbox and waiting until the client has taken them in.
 */
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/special/CityBanner.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/ElementState.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// A new city is given a banner stand. The player raises a banner in its first slot from the list of banners, and
/// then its boost, which the city's bonuses count while it runs.
TEST(BannerJourney, ThePlayerRaisesABannerOnTheStandAndItsBoostRuns) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // The city is tested for null in the same condition because the wait may begin before the
    // client has one. The bonus, not the page, is what tells that the stand has been granted.
    ASSERT_TRUE(client.runUntil(
        [] { return City::current() && City::current()->getCityBonus("unlock_banner_stand") > 0; }, kPatience))
        << "the stand is granted, and opens its page";

    BuildingDocuments::TryShow("building_u_banner_stand", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_1/choose")) << strings::join(screen.documents(), ", ");
    // At the stand's first level the first slot is open but holds nothing, so it offers a choice
    // and no boost to activate, while the third is still closed.
    EXPECT_EQ(screen.text("banner_slot_1/name"), "Empty slot");
    EXPECT_EQ(screen.text("banner_slot_3/name"), "Locked");
    EXPECT_FALSE(screen.isVisible("banner_slot_1/activate"));
    screen.tap("banner_slot_1/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("banner_list.rml"); }, kPatience));
    client.frames(3);
    screen.shoot("banner_list");
    // A set drops repeated names, so its size reaches six only if the rows banner_lion1 to
    // banner_lion6 all read differently; two equal names would leave five.
    std::set<std::string> names;
    for (int quality = 1; quality <= 6; ++quality)
        names.insert(screen.text(fmt::format("banner_lion{}/name", quality)));
    EXPECT_EQ(names.size(), 6U) << "each quality has its own name";
    EXPECT_EQ(screen.text("banner_lion3/name"), "Lion banner");
    screen.tap("banner_lion3/equip");
    // The list closes by itself after the choice. The closing and the filled slot are waited for
    // separately, since both must hold before the stand's page is used again.
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("banner_list.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return CityBanner::GetInSlot(1) != nullptr; }, kPatience));

    // The first preset keeps the slots' banners. The banner leaves its slot, and the preset puts it back.
    const auto keptInFirst = [] {
        // Gives -1 when the first preset does not exist, which keeps that apart from a preset that
        // holds 0 banners. The map is const, so the entry is read with at() once contains() has
        // found it.
        const std::map<int, Ref<CityBannerPreset>> presets = CityBannerPreset::GetPresets();
        return presets.contains(1) ? presets.at(1)->getBannerCount() : -1;
    };
    ASSERT_TRUE(showsSoon(client, screen, "banner_preset_1/save"));
    EXPECT_EQ(screen.text("banner_preset_1/name"), "Loadout 1");
    EXPECT_EQ(screen.text("banner_preset_1/count"), "Keeps no banners yet");
    // A preset that keeps nothing cannot be put to use; the button is expected to open up further
    // down, once the preset holds a banner and the slot is empty.
    EXPECT_TRUE(screen.hasClass("banner_preset_1/use", RocketUtils::DISABLED_TAG));
    // The player is asked first, as the game's options have it by default.
    const auto confirm = [&](std::string_view question) {
        // Serves both the saving and the using of a preset, which differ only in the question. The
        // checks here do not stop the test, so a popup that fails to open is reported and the
        // caller's next wait then ends the test.
        EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
        EXPECT_EQ(screen.text("title"), "Banner preset");
        EXPECT_EQ(screen.text("description"), question);
        screen.tap("button_0");
    };
    screen.tap("banner_preset_1/save");
    confirm("Keep the banners of your slots in this preset?");
    ASSERT_TRUE(client.runUntil([&] { return keptInFirst() == 1; }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(client.runUntil([&] { return screen.text("banner_preset_1/count") == "Banners kept: 1"; }, kPatience));
    screen.tap("banner_slot_1/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("banner_list.rml"); }, kPatience));
    // The same button that equips a banner takes it off when that banner already stands in the
    // slot, so this tap empties the slot the preset was just saved from.
    EXPECT_EQ(screen.text("banner_lion3/equip"), "Remove");
    screen.tap("banner_lion3/equip");
    ASSERT_TRUE(client.runUntil([] { return CityBanner::GetInSlot(1) == nullptr; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("banner_list.rml"); }, kPatience));
    // The use button carried the disabled class while the preset was empty. The tap below needs it
    // enabled, so the page must first have caught up with the saved preset.
    ASSERT_TRUE(
        client.runUntil([&] { return !screen.hasClass("banner_preset_1/use", RocketUtils::DISABLED_TAG); }, kPatience));
    client.frames(3);
    screen.shoot("banner_presets");
    screen.tap("banner_preset_1/use");
    confirm("Put this preset's banners in your slots?");
    ASSERT_TRUE(client.runUntil([] { return CityBanner::GetInSlot(1) != nullptr; }, kPatience));
    // A filled slot alone would not prove that the preset worked; it has to be the very banner
    // that was saved, the third quality of the lion.
    EXPECT_EQ(CityBanner::GetInSlot(1)->uid(), "banner_lion3");

    // Read with the banner already in its slot but its boost not yet raised, so that the later
    // difference comes from the boost and not from equipping.
    const double attack = City::current()->getCityBonus("troop_attack");
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_1/activate"));
    screen.tap("banner_slot_1/activate");
    ASSERT_TRUE(client.runUntil(
        [] { return CityBannerActivation::GetStatus(CityBanner::GetInSlot(1)) == CityBannerActivation::ACTIVE; },
        kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_1/active_timer"));
    EXPECT_EQ(screen.text("banner_slot_1/button_text"), "Active");
    EXPECT_EQ(screen.text("banner_slot_1/timebar_text"), "Boost");
    // The boost lasts two hours, so the clock may read 02:00:00 at first and 01:59:59 a moment
    // later; both hours are accepted.
    EXPECT_THAT(screen.text("banner_slot_1/time"), testing::MatchesRegex("0[12]:[0-5][0-9]:[0-5][0-9]"));
    // The text stands inside the progress element, and must not take the bar's fill as its colour.
    EXPECT_NE(rml::styleOf(*screen.find("banner_slot_1/time")).ink.color,
              rml::styleOf(*screen.find("banner_slot_1/time_progress")).ink.color);
    // The bonus is compared with a margin instead of an exact sum: from a start of 0 it must pass
    // 0.014. After the boost it must fall back to within 0.001 of the start, which leaves room for
    // rounding.
    EXPECT_TRUE(
        client.runUntil([&] { return City::current()->getCityBonus("troop_attack") > attack + 0.014; }, kPatience));
    client.frames(3);
    screen.shoot("banner_stand_boost");

    // The boost ends after its two hours, and the banner rests for four more before it can be raised again; the
    // stand's page follows both ends by itself.
    const auto status = [] { return CityBannerActivation::GetStatus(CityBanner::GetInSlot(1)); };
    const auto canActivate = [&] { return !screen.hasClass("banner_slot_1/activate", RocketUtils::DISABLED_TAG); };
    // The slot's banner list follows the same ends: the raised banner's row shows its boost running, then its rest.
    screen.tap("banner_slot_1/choose");
    // The list is opened while the boost still runs and is left open over the jump in time, so its
    // row has to change by itself and not because it was built anew.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("banner_list.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "banner_lion3/banner_active"));
    EXPECT_TRUE(screen.isVisible("banner_lion3/banner_timer"));
    EXPECT_FALSE(screen.isVisible("banner_lion3/banner_cooldown"));
    // The sandbox and the client keep separate clocks, and both must move by the same amount or
    // they would disagree on whether the boost is over. The jump is 7201 seconds, one past the two
    // hours.
    journey.sandbox.advanceClock(2 * 3600 + 1);
    client.skip(2 * 3600 + 1);
    ASSERT_TRUE(client.runUntil([&] { return status() == CityBannerActivation::COOLDOWN; }, kPatience));
    EXPECT_TRUE(client.advanceUntil([&] { return screen.isVisible("banner_lion3/banner_cooldown"); }, 3))
        << "the row rests once the boost is over";
    EXPECT_FALSE(screen.isVisible("banner_lion3/banner_active"));
    // The timer is shared by the boost and the rest: it stays in view when the one gives way to
    // the other, and goes only when the rest is over as well.
    EXPECT_TRUE(screen.isVisible("banner_lion3/banner_timer"));
    client.frames(3);
    screen.shoot("banner_list_resting");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("banner_list.rml"); }, kPatience));
    EXPECT_TRUE(client.advanceUntil([&] { return !screen.isVisible("banner_slot_1/active_timer"); }, 3));
    EXPECT_FALSE(canActivate());
    EXPECT_TRUE(
        client.runUntil([&] { return City::current()->getCityBonus("troop_attack") < attack + 0.001; }, kPatience))
        << "the city counts the banner no longer";
    // Opened again during the rest, the list must show the resting state from the start, and then
    // follow its end while it stays open.
    screen.tap("banner_slot_1/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("banner_list.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "banner_lion3/banner_cooldown"));
    // No spare second is needed here: 7201 and 14400 make 21601 seconds since the boost was
    // raised, already past the six hours of boost and rest together.
    journey.sandbox.advanceClock(4 * 3600);
    client.skip(4 * 3600);
    ASSERT_TRUE(client.runUntil([&] { return status() == CityBannerActivation::CAN_ACTIVE; }, kPatience));
    EXPECT_TRUE(client.advanceUntil([&] { return !screen.isVisible("banner_lion3/banner_cooldown"); }, 3))
        << "the row's rest ends with the banner's";
    EXPECT_FALSE(screen.isVisible("banner_lion3/banner_timer"));
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("banner_list.rml"); }, kPatience));
    EXPECT_TRUE(client.advanceUntil(canActivate, 3)) << "rested, it may be raised again";
}

/// A slot that the stand's next level opens says so where that level is offered, and leads to the gold store; without
/// it, the slot only says that it is not open yet.
TEST(BannerJourney, ALockedSlotSaysWhatOpensItWhereTheStandsNextLevelIsOffered) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil(
        [] { return City::current() && City::current()->getCityBonus("unlock_banner_stand") > 0; }, kPatience));
    // The messages below name levels, and which slots are closed depends on the stand's own level,
    // so the test holds only for a stand that starts at level 1.
    ASSERT_EQ(City::current()->highestLevelForBuilding("building_u_banner_stand"), 1);
    BuildingDocuments::TryShow("building_u_banner_stand", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_3/choose")) << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("banner_slot_3/name"), "Locked");
    screen.tap("banner_slot_3/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), "This slot is not open yet.");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }, kPatience));

    // The record maps a feature to the time it starts. One second in the past makes it active as
    // soon as the client receives the record.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"MonumentBuilding2", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("MonumentBuilding2"); }, kPatience));
    // The stand's page has not been opened anew, so the same button that gave the plain notice
    // must now answer by the feature's new state.
    screen.tap("banner_slot_3/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("title"), "Notice");
    EXPECT_EQ(screen.text("description"), "Upgrade your banner stand to level 2 to open this slot.");
    EXPECT_EQ(screen.text("ok"), "Gold store");
    client.frames(3);
    screen.shoot("banner_slot_go_upgrade");
    screen.tap("ok");
    EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // One press back need not close the store, so up to four are tried, each with a quarter of the
    // patience; together they wait no longer than a single full wait.
    for (int back = 0; back < 4 && screen.isOpen("gold_store_page.rml"); ++back) {
        screen.pressBack();
        (void)client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); }, kPatience / 4);
    }

    // The fourth slot waits for the stand's third level, where that level is offered.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"BannerStand4Feature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("BannerStand4Feature"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_4/choose")) << strings::join(screen.documents(), ", ");
    screen.tap("banner_slot_4/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // The message names the level that opens this slot, not simply the next one: the stand is
    // still at level 1, yet the fourth slot asks for 3 where the third asked for 2.
    EXPECT_EQ(screen.text("description"), "Upgrade your banner stand to level 3 to open this slot.");
}

/// Where the special banners are offered, the stand shows a fifth slot for them; the stand's third level opens it, and
/// the crown banner raised there boosts the city's defence.
TEST(BannerJourney, TheThirdLevelOfTheStandOpensTheSpecialSlotForTheCrownBanner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil(
        [] { return City::current() && City::current()->getCityBonus("unlock_banner_stand") > 0; }, kPatience));
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"SpecialBannerFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("SpecialBannerFeature"); }, kPatience));
    // Closes what is open first, so that the page is built from the present state of the stand. A
    // fatal check inside a lambda leaves only the lambda, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test too.
    const auto openStand = [&] {
        closeAllNavDocuments();
        client.advance(0.5);
        BuildingDocuments::TryShow("building_u_banner_stand", {}, {}, {{"skip_radial_menu", true}});
        ASSERT_TRUE(showsSoon(client, screen, "banner_slot_5/choose")) << strings::join(screen.documents(), ", ");
    };
    ASSERT_NO_FATAL_FAILURE(openStand());
    EXPECT_EQ(screen.text("banner_slot_5/name"), "Locked") << "the stand's first level leaves it closed";
    screen.tap("banner_slot_5/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }, kPatience));

    // The level is written straight into the stand's building record, going past level 2 without
    // an upgrade. The bonus awaited next shows that the client has counted the new level.
    journey.sandbox.setRecords(user, {{"building", {{"1.10", {{"level", 3}}}}}});
    ASSERT_TRUE(
        client.runUntil([] { return City::current()->getHeroBonus("unlock_special_banner_slot") > 0; }, kPatience));
    // The client is left to come to rest before popups are closed, since one that came up later
    // could lie over the stand's page and take the taps.
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_NO_FATAL_FAILURE(openStand());
    EXPECT_EQ(screen.text("banner_slot_5/name"), "Empty slot");
    screen.tap("banner_slot_5/choose");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("banner_list.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "banner_crown1/equip"));
    EXPECT_EQ(screen.text("banner_crown1/name"), "Crown banner");
    EXPECT_FALSE(screen.find("banner_lion1")) << "the special slot takes the special banners alone";
    client.frames(3);
    screen.shoot("banner_list_special");
    screen.tap("banner_crown1/equip");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("banner_list.rml"); }, kPatience));
    // The slot is empty until the choice has gone through, so the banner is tested for null before
    // its uid is read.
    ASSERT_TRUE(client.runUntil(
        [] { return CityBanner::GetInSlot(5) && CityBanner::GetInSlot(5)->uid() == "banner_crown1"; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("banner_slot_5/name") == "Crown banner"; }, kPatience));

    // Taken after the crown banner is in its slot and before its boost, so the rise of more than
    // 0.009 asked for below belongs to the boost alone.
    const double defence = City::current()->getCityBonus("troop_defense");
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_5/activate"));
    screen.tap("banner_slot_5/activate");
    ASSERT_TRUE(showsSoon(client, screen, "banner_slot_5/active_timer"));
    EXPECT_TRUE(
        client.runUntil([&] { return City::current()->getCityBonus("troop_defense") > defence + 0.009; }, kPatience))
        << City::current()->getCityBonus("troop_defense");
    client.frames(3);
    screen.shoot("banner_special_slot");
}

} // namespace
} // namespace veldrane
