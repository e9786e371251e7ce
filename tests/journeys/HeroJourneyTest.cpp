/*
 * Plays the hero features through as a player would, against a sandboxed kingdom: unlocking and
 * leading heroes, summons, loadouts, the graveyard, captives, notes and energy. A test builds its
 * own Journey, which bundles the client, the screen and the sandbox, and goes on once reachGame
 * succeeds. Starting conditions are written into the sandbox as records or clock changes, and
 * runUntil then drives the client until its models or pages show them, since the two sides may not
 * agree at once. Taps go in through the screen; results are read from the page, the client's
 * models and the sandbox's saved player. ASSERT guards what later steps stand on, while EXPECT
 * marks checks that the test can outlive.
 */
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/cityscene/CityScene.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/catalogue/use/UseData.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/military/heroes/Hero.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Element.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace veldrane {
namespace {

// The limit that nearly all the waits here pass to runUntil; a condition that has not come true by
// then makes the wait return false, which the surrounding ASSERT or EXPECT turns into a failure.
constexpr double kPatience = TestClient::kPatience;
constexpr int kHallSlot = 36;
// Hero ids as Hero::Get takes them. The saved hero records use the same numbers as string keys,
// "2" and "4" in the lambdas below, so an id changed here has to change there too.
constexpr int kBram = 2;
constexpr int kTamsin = 4;

/// Once loadouts are offered for every kind of hero but are not free, the leading hero's page shows them locked until
/// the combat research opens them; the lock's notice tells how this hero's kind opens them, and its one button leads
/// to the gold store.
void followTheLoadoutLock(Journey& journey, std::string_view description, std::string_view button) {
    // The ASSERTs below leave this helper but not the test that called it, which is why both
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Both flags go in with one write: the loadouts are switched on by a start time one second in
    // the past, and the feature that would make them free of research is switched off. With that
    // second flag on, there would be no lock to follow.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort",
          {{"Global", {{"GearPresetNoResearchFeature", false}, {"MultiHeroGearPresetFeature", serverTime() - 1}}}}}});
    // The flags are set in the sandbox but read by the client, so nothing is opened until the
    // client reports this exact pair.
    ASSERT_TRUE(client.runUntil(
        [] {
            return GameFeatureProvince::isActive("MultiHeroGearPresetFeature") &&
                   !GameFeatureProvince::isActive("GearPresetNoResearchFeature");
        },
        kPatience));
    // One caller arrives with the hero page open, and the page has to be left so that it is opened
    // afresh under the new flags. If it is not open the loop does nothing. The bound of four tries
    // lets a page that will not close fail at the assertion below instead of looping without end.
    for (int tries = 0; tries < 4 && screen.isOpen("hero_equipment_V3.rml"); ++tries) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("hero_equipment_V3.rml"));
    // The order matters, as the hero entry is reached through the menu. Waiting for an id before
    // tapping it keeps the second tap from landing before the first has taken effect.
    for (const char* id : {"nav_more", "more_hero"}) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hero_presets_locked_btn"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    // The locked button and the open one stand for the same feature, so seeing the first is not
    // enough: the usable button must be gone as well.
    EXPECT_FALSE(screen.isVisible("hero_presets_btn"));
    screen.tap("hero_presets_locked_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience));
    // The description comes in as a localization key, while the button comes in as the finished
    // text. The notice is searched for the localized sentence and not compared whole, so it may
    // say more around it. The same key names the screenshot, which keeps the pictures of the two
    // callers apart.
    EXPECT_NE(screen.text("description").find(localize(std::string(description))), std::string::npos)
        << screen.text("description");
    EXPECT_EQ(screen.text("ok"), button);
    EXPECT_FALSE(screen.isVisible("cancel"));
    client.frames(3);
    screen.shoot(std::string("hero_loadouts_locked_") + std::string(description));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("confirm_popup.rml"));
}

/// A new player opens the hero hall in their city, unlocks Bram with the banner that they start with, and makes
/// him the hero who leads; Sela, whose banner they lack, stays locked.
TEST(HeroJourney, TheHeroHallUnlocksASecondHeroWhoThenLeads) {
    Journey journey;
    // User::current(), City::current() and the screen's ids are used freely from here on, so the
    // test must not go past this line unless the game has been reached.
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Hands the outcome back instead of asserting, so that the caller can stop the test itself and
    // add its own message, such as the list of documents that were open.
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return screen.isOpen(document); }, kPatience);
    };
    // The ASSERT in here ends the lambda alone: if the widget does not show, the failure is
    // recorded and the tap skipped, but the test goes on to its next line. The half second after
    // the tap gives the client time to act on it before anything else is looked at.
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
    // The label is polled and not read once, so the test does not rely on the page filling in its
    // buttons in the very frame in which it opens.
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
    // Bram's popup is the same document as Sela's. Without waiting for this one to go, the open()
    // that follows his tap could be satisfied by Sela's popup, and the texts read would be hers.
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));

    press("herodef_bram_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    EXPECT_EQ(screen.text("needs"), "Unlocking needs 1 x Bram's Banner. You hold 1.");
    client.frames(3);
    screen.shoot("hero_hall_requirements");
    screen.tap("unlock");
    // Hero::Get gives nothing for a hero who is still locked, so the client's own model serves as
    // the signal that the kingdom has granted the unlock. The page is checked afterwards.
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(kBram)); }, kPatience)) << "the sandbox unlocks Bram";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));
    EXPECT_EQ(FavorItem::GetByUID("pi_hero_card_bram")->getCount(), 0) << "the banner is spent";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_bram_btn") == "Activate"; }, kPatience))
        << screen.text("herodef_bram_btn");
    // Unlocking and leading are separate steps. The hall button goes from "Unlock" to "Activate"
    // to "Active", and the current hero is still number 1 until the second press.
    EXPECT_EQ(Hero::current()->id(), 1) << "Arin leads until Bram is chosen";

    press("herodef_bram_btn");
    // The current hero is tested for null before its id is read, as the condition runs repeatedly
    // while the lead is changing hands.
    ASSERT_TRUE(client.runUntil([] { return Hero::current() && Hero::current()->id() == kBram; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_bram_btn") == "Active"; }, kPatience));
    EXPECT_EQ(screen.text("herodef_arin_btn"), "Activate");
    // Looks at the kingdom's saved copy, so the change of lead is shown to be stored and not just
    // drawn on the page. Records are keyed by the hero's id as a string, and "1" is Arin, who must
    // have lost the active mark when Bram took it.
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["hero"]["1"]["is_active"], 0);
    client.frames(3);
    screen.shoot("hero_hall_bram_leads");

    // The hero page is Bram's now.
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(open("hero_equipment_V3.rml")) << strings::join(screen.documents(), ", ");
    // The page can be open before it shows the new leader, so the name is waited for. A miss is
    // recorded without stopping the test, and the message prints the name that stood there
    // instead.
    EXPECT_TRUE(client.runUntil([&] { return screen.text("hero_name") == "Bram"; }, kPatience))
        << screen.text("hero_name");
    EXPECT_TRUE(client.runUntil([&] { return screen.text("energy_val") == "100/100"; }, kPatience))
        << "Bram's energy fills as Arin's does: " << screen.text("energy_val");

    // Two more of Bram's banners: one adds a star to his card, the other raises him a level.
    const auto savedBram = [&] { return journey.sandbox.savedPlayer(User::current()->id())["records"]["hero"]["2"]; };
    // Writes the stack of banners straight into the player's inventory instead of earning them.
    // The map key and item_id must name the same item, and the wait below holds only if 4190 is
    // the item that Bram's card counts.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4190", {{"item_id", 4190}, {"item_count", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return screen.text("card_held") == "Bram's Banner held: 2"; }, kPatience))
        << screen.text("card_held");
    EXPECT_EQ(screen.text("card_stars"), "Stars: 0");
    client.frames(3);
    screen.shoot("hero_card");
    // The two banners are spent one at a time: ranking up takes the count from 2 to 1 and the
    // stars from 0 to 1, and levelling up then takes the last one. The saved record is awaited
    // first, then the page, and the held count must read 1 before the next press so that the
    // second spend starts from a settled state.
    press("card_rank_up_btn");
    ASSERT_TRUE(client.runUntil([&] { return savedBram()["star_rank"] == 1; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("card_stars") == "Stars: 1"; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("card_held") == "Bram's Banner held: 1"; }, kPatience));

    press("card_level_up_btn");
    ASSERT_TRUE(open("hero_levelup_popup.rml")) << "the level that the banner gave is shown";
    // Read without waiting, which demands that the kingdom has already stored level 2 by the time
    // the popup announces it.
    EXPECT_EQ(savedBram()["level"], 2);
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_levelup_popup.rml"); }, kPatience));
    // The expected text is built with the same localization entry and the level 2, so a change in
    // the wording does not break the check.
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("hero_level") == localize("hero_level_value", {{"level", 2}}); }, kPatience))
        << screen.text("hero_level");
    // Both banners are gone by now, 2 less 1 for the star less 1 for the level, so neither upgrade
    // can be paid for and both buttons must be disabled.
    ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("card_rank_up_btn", "disabled"); }, kPatience))
        << "no banner is left";
    EXPECT_TRUE(screen.hasClass("card_level_up_btn", "disabled"));

    // Bram's kind opens loadouts with a VIP level, which the gold store's gold brings.
    ASSERT_NO_FATAL_FAILURE(followTheLoadoutLock(journey, "hero_preset_unlock_vip_desc", "Go to the store"));
    EXPECT_FALSE(GoldStoreScene::getParams()["referrer"_k].isPresent()) << "the store opens on its own, for no offer";
}

/// Tamsin's kind keeps its own experience table: unlocked in the hall with her banner and made to lead, she reaches her
/// third level with the experience that takes any other hero to its second, and her levels end at the tenth.
TEST(HeroJourney, TamsinLearnsFasterByHerOwnLevelsAndStopsAtHerTenth) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Kept in a variable because the saved record is looked up many times through savedTamsin,
    // which captures it.
    const std::int64_t user = User::current()->id();
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return screen.isOpen(document); }, kPatience);
    };
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // Fetches the saved record anew at each call, so a wait built on it sees the kingdom's latest
    // state and not a copy from when the lambda was made.
    const auto savedTamsin = [&] { return journey.sandbox.savedPlayer(user)["records"]["hero"]["4"]; };
    const FavorItem& banner = *FavorItem::GetByUID("pi_hero_card_tamsin");
    // A new player holds no banner for Tamsin, so one is granted here. The id is taken from the
    // catalogue item and used twice, as the record's string key and as its item_id, which must
    // agree.
    journey.sandbox.setRecords(
        user, {{"EmpireInventory", {{std::to_string(banner.id()), {{"item_id", banner.id()}, {"item_count", 1}}}}}});
    // The banner has to reach the client before the hall is opened, as the popup further down must
    // read "You hold 1".
    ASSERT_TRUE(client.runUntil([&] { return banner.getCount() == 1; }, kPatience));

    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(open("build_hero_hall_upgrade.rml")) << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_tamsin_btn") == "Unlock"; }, kPatience))
        << screen.text("herodef_tamsin_btn");
    press("herodef_tamsin_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    EXPECT_EQ(screen.text("needs"), "Unlocking needs 1 x Tamsin's Banner. You hold 1.");
    screen.tap("unlock");
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(kTamsin)); }, kPatience)) << "the sandbox unlocks Tamsin";
    // The saved needed_to_level is the distance still to go. With no experience yet, that equals
    // the whole 200 that her table asks for the second level.
    EXPECT_EQ(savedTamsin()["needed_to_level"], 200) << "her second level comes at 200, not at the shared 500";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_tamsin_btn") == "Activate"; }, kPatience));
    press("herodef_tamsin_btn");
    ASSERT_TRUE(client.runUntil([] { return Hero::current() && Hero::current()->id() == kTamsin; }, kPatience));
    // The cap is worked out from a hero's own definition, so it can differ between two heroes of
    // the same player: 10 for Tamsin and 20 for Arin. Reading both shows that her table does not
    // leak into the shared one.
    EXPECT_EQ(GetMaxHeroLevel(Hero::current()->customDefinition()), 10);
    EXPECT_EQ(GetMaxHeroLevel(Hero::Get(1)->customDefinition()), 20) << "Arin keeps the shared table";

    // Five hundred experience: Arin's second level, Tamsin's third.
    ItemUse::requestUse(FavorItem::GetByUID("pi_hero_xp_500")->id(), false, {});
    // The kingdom is awaited first and the client's hero after it, so a failure tells which of the
    // two did not raise her. One draught of 500 passes two thresholds at once, which takes her
    // from level 1 straight to 3.
    ASSERT_TRUE(client.runUntil([&] { return savedTamsin()["level"] == 3; }, kPatience))
        << "the kingdom reads her own table";
    // Holding 500 with the next level at 800 leaves 800 - 500 = 300 to go. The client's
    // levelProgress below reports the threshold itself, 800, so the two figures differ though they
    // describe the same state.
    EXPECT_EQ(savedTamsin()["needed_to_level"], 300);
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->getLevel() == 3; }, kPatience));
    // An absent threshold turns into 0, which fails the comparison with a readable message instead
    // of reading an empty optional.
    EXPECT_EQ(Hero::current()->levelProgress().needed.value_or(0), 800) << "her fourth level begins at 800";
    // The popup opens by itself once the level has risen, and it has to be dismissed before the
    // menu is used.
    ASSERT_TRUE(open("hero_levelup_popup.rml"));
    client.frames(3);
    screen.shoot("hero_tamsin_levelup");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_levelup_popup.rml"); }, kPatience));

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(open("hero_equipment_V3.rml")) << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(client.runUntil([&] { return screen.text("hero_name") == "Tamsin"; }, kPatience))
        << screen.text("hero_name");
    EXPECT_TRUE(client.runUntil(
        [&] { return screen.text("hero_level") == localize("hero_level_value", {{"level", 3}}); }, kPatience))
        << screen.text("hero_level");
}

/// The event summon gives two free draws a day, ten minutes apart: after the first its free button waits out the
/// pause, while the scroll summon's stays free, and the second then brings the summon's next prize.
TEST(HeroJourney, TheEventSummonsSecondFreeDrawWaitsOutItsPause) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // Covers one whole free draw of the event summon, from the button to the closed popup. Waiting
    // for the popup to go matters because the second draw opens the same document, and prize_name
    // must not be read from the first. Callers wrap it in ASSERT_NO_FATAL_FAILURE, since an ASSERT
    // in here leaves the lambda alone.
    const auto draw = [&](std::string_view prize) {
        press("hero_summon_cards_event_free");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prize_name"); }, kPatience));
        EXPECT_EQ(screen.text("prize_name"), prize);
        press("ok");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_gacha_recruit.rml"); }, kPatience));
    };
    // A disabled free button is the sign of a draw that cannot be taken now. The lambda is handed
    // to runUntil directly, or negated to wait for the button to come back.
    const auto waiting = [&] { return screen.hasClass("hero_summon_cards_event_free", "disabled"); };

    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("summon_name"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }, kPatience))
        << screen.text("summon_name");
    // Makes sure that the button starts out enabled. If it were already disabled, the wait after
    // the first draw would pass without the draw having caused anything.
    ASSERT_FALSE(waiting());
    ASSERT_NO_FATAL_FAILURE(draw("1 x Bram's Banner"));
    ASSERT_TRUE(client.runUntil(waiting, kPatience)) << "one of the day's two is left, after the pause";
    EXPECT_FALSE(screen.hasClass("hero_summon_cards_common_free", "disabled"));
    // The count covers draws that can be taken at this moment. The event summon still has one left
    // today, but it is paused and not counted, which leaves the scroll summon's one.
    EXPECT_EQ(screen.text("summon_free"), "Free draws: 1") << "the scroll summon's";
    const std::string pause = screen.text("hero_summon_cards_event_free");
    // The countdown has been running since the draw, so its exact value depends on how long the
    // popup took. The two prefixes accept 00:09:00 to 00:09:59 and 00:10:00 to 00:10:09: a reading
    // of 00:09:57 passes, one of 00:08:59 does not.
    EXPECT_TRUE(pause.starts_with("00:09:") || pause.starts_with("00:10:0")) << "the button shows the pause: " << pause;
    EXPECT_EQ(screen.text("hero_summon_cards_common_free"), "Free");
    screen.shoot("hero_summon_event_pause");

    // Ten minutes are 600 seconds; the one extra carries the clock past the end of the pause and
    // not merely onto it.
    journey.sandbox.advanceClock(601);
    ASSERT_TRUE(client.runUntil([&] { return !waiting(); }, kPatience)) << "the pause is over";
    EXPECT_EQ(screen.text("hero_summon_cards_event_free"), "Free");
    // The item's name is a localization key, so the expected prize is put together from its
    // localized form and the amount.
    ASSERT_NO_FATAL_FAILURE(draw("1 x " + localize(FavorItem::GetByUID("pi_hero_xp_500")->getName())));
    EXPECT_TRUE(client.runUntil(waiting, kPatience)) << "both of the day's free draws are taken";
}

/// A new player draws the hall's summons: the free draw of the day, one paid with a scroll, and then all the scrolls
/// left at once after a confirmation; the Sela banner that a draw brings unlocks her.
TEST(HeroJourney, TheHallsSummonsDrawTheFreeDrawAndTheScrollsHeld) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return screen.isOpen(document); }, kPatience);
    };
    // The counterpart of open. The summon popup is used again and again below, so each use has to
    // be seen closed before the next one can be told apart from it.
    const auto closed = [&](std::string_view document) {
        return client.runUntil([&] { return !screen.isOpen(document); }, kPatience);
    };
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // Looks the item up and reads its count at every call, so it can stand inside a wait as well
    // as in a single check.
    const auto scrolls = [] { return FavorItem::GetByUID("pi_hero_summon_scroll")->getCount(); };
    constexpr std::string_view kPopup = "v_gacha_recruit.rml";

    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(open("build_hero_hall_upgrade.rml")) << strings::join(screen.documents(), ", ");
    // The three scrolls of a new player are the base for the counts that follow: still 3 after the
    // free draws and after the refused one, 2 after the draw paid with a scroll, and 0 after
    // recruiting all.
    ASSERT_TRUE(
        client.runUntil([&] { return screen.text("hero_summon_cards_common/cost_owned") == "You hold 3"; }, kPatience))
        << screen.text("hero_summon_cards_common/cost_owned");
    // The kill event reaches the player on one of the kingdom's ticks and counts once the kingdom has matched the
    // player to it, both of which may come after the page opened; the page then takes in its summon.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }, kPatience))
        << "the running event's summon shows first: " << screen.text("summon_name");
    EXPECT_EQ(screen.text("summon_free"), "Free draws: 2") << "the scroll summon's and the event summon's";
    EXPECT_TRUE(screen.hasClass("hero_summon_cards_premium_recruit", "disabled")) << "no seal is held";
    EXPECT_FALSE(screen.isVisible("hero_summon_cards_premium_free")) << "the premium summon has no free draw";
    EXPECT_FALSE(screen.hasClass("hero_summon_cards_common_free", "disabled"));
    client.frames(3);
    screen.shoot("hero_hall_summons");
    // The scroll summon's three buttons share its row evenly, from one edge to the other.
    screen.find("hero_summon_cards_common")->ScrollIntoView();
    // Scrolling moves the row, so some frames are run before its bounds are read; otherwise the
    // measurements could come from the layout before the scroll.
    client.frames(3);
    screen.shoot("hero_hall_summon_buttons");
    {
        // The gap left of the first button is compared with the gap right of the last, to within
        // 2. In a row from 20 to 620, a first button at 30 leaves 10, and a last one at 430 with a
        // width of 180 ends at 610 and leaves 10 too. The widths of the outer buttons are compared
        // separately.
        const RectF row = screen.find("hero_summon_cards_common")->GetRenderedBounds();
        const RectF first = screen.find("hero_summon_cards_common_recruit")->GetRenderedBounds();
        const RectF last = screen.find("hero_summon_cards_common_all")->GetRenderedBounds();
        EXPECT_NEAR(first.left() - row.left(), row.left() + row.size.w - (last.left() + last.size.w), 2)
            << "the buttons stand centred in their row";
        EXPECT_NEAR(first.size.w, last.size.w, 1);
    }

    // The day's free draw costs no scroll.
    press("hero_summon_cards_common_free");
    ASSERT_TRUE(open(kPopup));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("result") == "Your summon brought:"; }, kPatience))
        << screen.text("result");
    EXPECT_EQ(screen.text("prize_name"), "1 x " + localize(FavorItem::GetByUID("pi_hero_xp_500")->getName()));
    client.frames(3);
    screen.shoot("hero_summon_result");
    press("ok");
    ASSERT_TRUE(closed(kPopup));
    EXPECT_EQ(scrolls(), 3);
    // The button is awaited, as the page may take in the spent draw later than the popup closes.
    // The total then drops from 2 to 1, and what is left is the event summon's.
    ASSERT_TRUE(
        client.runUntil([&] { return screen.hasClass("hero_summon_cards_common_free", "disabled"); }, kPatience))
        << "one free draw a day";
    EXPECT_EQ(screen.text("summon_free"), "Free draws: 1");

    // The event summon's free draw brings Bram's banner.
    press("hero_summon_cards_event_free");
    ASSERT_TRUE(open(kPopup));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prize_name"); }, kPatience));
    EXPECT_EQ(screen.text("prize_name"), "1 x Bram's Banner");
    press("ok");
    ASSERT_TRUE(closed(kPopup));
    // With the scroll summon's draw used and the event's second one paused, no draw is open, so
    // the line changes from a count to a countdown. Its prefix alone is compared because the time
    // behind it keeps running.
    ASSERT_TRUE(
        client.runUntil([&] { return screen.text("summon_free").starts_with("Next free draw in "); }, kPatience))
        << screen.text("summon_free");

    // A draw that the kingdom refuses closes its popup and keeps the scroll.
    journey.sandbox.fail({.match = "hero_summon/", .count = 1});
    // The refusal set up above has a count of 1, so it is used up by this draw's request and the
    // same button works when it is pressed again further down.
    press("hero_summon_cards_common_recruit");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the refusal";
    // Dismisses the error by its first button, once more if the popup shows again, and three times
    // at most so that a popup that will not close cannot hang the test. The two frames between
    // rounds let the tap take effect before the popup is looked for again.
    for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        // The container is checked for null and for having children first, because its first child
        // is tapped right after.
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        client.frames(2);
    }
    ASSERT_TRUE(closed(kPopup));
    // That a scroll was not spent cannot be waited for, as the count is 3 from the start. Letting
    // the client settle first means that a late deduction would have shown by the time the count
    // is read.
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(scrolls(), 3);

    // A scroll pays for the next draw, which brings Sela's banner.
    press("hero_summon_cards_common_recruit");
    ASSERT_TRUE(open(kPopup));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prize_name"); }, kPatience));
    EXPECT_EQ(screen.text("prize_name"), "1 x Sela's Banner");
    press("ok");
    ASSERT_TRUE(closed(kPopup));
    // The popup can close before the new count arrives, so the drop from 3 to 2 is awaited.
    // Recruiting all depends on it: the confirmation must speak of 2 draws.
    ASSERT_TRUE(client.runUntil([&] { return scrolls() == 2; }, kPatience));

    // Recruit all asks first, naming the scrolls held, and draws them all.
    press("hero_summon_cards_common_all");
    ASSERT_TRUE(open("confirm_popup_warning.rml"));
    EXPECT_EQ(screen.text("description"), "Recruit 2 times at once?");
    press("ok");
    // Two popups follow one another here: the confirmation has to go before the summon's result is
    // looked for.
    ASSERT_TRUE(closed("confirm_popup_warning.rml"));
    ASSERT_TRUE(open(kPopup));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("result") == "Your summon brought:"; }, kPatience));
    press("ok");
    ASSERT_TRUE(closed(kPopup));
    ASSERT_TRUE(client.runUntil([&] { return scrolls() == 0; }, kPatience));
    // No scroll is left to pay with, so the single draw must be barred too.
    ASSERT_TRUE(
        client.runUntil([&] { return screen.hasClass("hero_summon_cards_common_recruit", "disabled"); }, kPatience));

    // The banner drawn unlocks Sela.
    press("herodef_sela_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    // The one banner is that of the draw paid with a scroll, so the two draws made together must
    // not have brought another of hers.
    EXPECT_EQ(screen.text("needs"), "Unlocking needs 1 x Sela's Banner. You hold 1.");
    screen.tap("unlock");
    // Sela is hero number 3; the same number is expected of the current hero once she has been
    // made to lead.
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(3)); }, kPatience)) << "the sandbox unlocks Sela";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));

    // Sela leads, and her kind opens loadouts with the loadout slots that the store offers: its button looks for the
    // offers of more slots for her, from the hero's page.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_sela_btn") == "Activate"; }, kPatience))
        << screen.text("herodef_sela_btn");
    press("herodef_sela_btn");
    ASSERT_TRUE(client.runUntil([] { return Hero::current() && Hero::current()->id() == 3; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(followTheLoadoutLock(journey, "hero_preset_unlock_bonus_desc", "See the offers"));
    // The referrer tells the two routes through followTheLoadoutLock apart: for Bram's kind it is
    // absent from the store's parameters, and for Sela's it names the hero page. The enumerator is
    // cast to int so that it can be held in a Value and compared with the stored one.
    EXPECT_EQ(GoldStoreScene::getParams()["referrer"_k],
              Value(static_cast<int>(BIClientController::kReferrerPageHeroEquipment)))
        << "the store opens for the hero page's offers";
}

/// A graveyard list that the kingdom refuses shows nothing and is asked for again at the next tap of its tab.
TEST(HeroJourney, ARefusedGraveyardListIsAskedForAgainAtTheNextTapOfItsTab) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // The graveyard's page depends on this city bonus, so the slot is not tapped until the
    // client's city reports it.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_graveyard") >= 1; }));
    // Counts the matching entries in the list of requests that the sandbox has received. The
    // figure is a running total for the test, hence the 1 after the first visit and the 2 after
    // the second.
    const auto asked = [&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::count(sent.begin(), sent.end(), "city/get_hero_kills");
    };
    // Set before the tap because opening the page is what sends the first request. The count of 1
    // leaves the second request to be answered normally.
    journey.sandbox.fail({.match = "city/get_hero_kills", .count = 1});
    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isOpen("build_graveyard_upgrade.rml") && asked() == 1; }, kPatience));
    // The request counts as asked once it is sent, so the client is given time to receive the
    // refusal before the page is judged.
    ASSERT_TRUE(client.settle());
    // Clears an error popup if one is shown and does nothing if there is none; three rounds at
    // most, so it cannot loop without end.
    for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        client.frames(2);
    }
    EXPECT_FALSE(screen.isVisible("loading_spinner")) << "the refusal ends the wait";
    EXPECT_FALSE(screen.isVisible("more_heroes"));
    // The other tab is visited first so that the return to the kills tab is a real change of tab.
    // The empty-list text shows that the switch has happened.
    screen.tap("deaths_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("graveyard_desc"); }, kPatience)) << "no deaths yet";
    screen.tap("kills_tab");
    // The second request is awaited before the text: graveyard_desc was visible on the deaths tab
    // already, so by itself it would not show that the kills were asked for again.
    ASSERT_TRUE(client.runUntil([&] { return asked() == 2; }, kPatience)) << "the refused list is asked for again";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("graveyard_desc"); }, kPatience)) << "no kills yet";
}

/// A player who has executed more heroes than one page of the graveyard holds sees the first thirty, and the button
/// under the list brings the rest; with the list read to its end the button goes and a second visit asks for nothing.
TEST(HeroJourney, TheGraveyardPagesOnThroughMoreKillsThanOnePageHolds) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    journey.sandbox.kingdom({{"paused", true}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_graveyard") >= 1; }));

    // A bot's raiders were left in the player's prison, one after another, and the player puts each to death.
    constexpr int kKills = 31;
    // With 30 cells to a page, 31 kills are the fewest that need a second one: 30 on the first and
    // 1 on the next.
    const std::int64_t bot = sandbox::GameServer::kFirstBotId;
    const std::string city = std::to_string(City::current()->id());
    // The same captives are described twice: in heroes as the bot's own, marked as captured, and
    // in held as inmates of the player's prison. The loop builds both from one number so that the
    // ids on the two sides agree.
    Value heroes = Value::map();
    Value held = Value::map();
    for (int hero = 1; hero <= kKills; ++hero) {
        const std::string id = std::to_string(hero);
        heroes.set(Key(id), {{"id", hero},
                             {"name", "Raider " + id},
                             {"gender", "male"},
                             {"portrait_id", 1},
                             {"level", hero},
                             {"status", Hero::CAPTURED}});
        // The key joins the city's id, the owner's user id, a 1 and the hero's id with dots. For
        // raider 5 in a city with the id 12 it reads "12.", the bot's id, ".1.5".
        held.set(Key(city + "." + std::to_string(bot) + ".1." + id),
                 {{"name", "Raider " + id}, {"owner", Value{{"name", "Warden Osk"}}}, {"army_id", 0}});
    }
    journey.sandbox.setRecords(bot, {{"hero", heroes}});
    const FavorItem* axe = FavorItem::GetByUID("pi_instant_exe");
    ASSERT_TRUE(axe);
    // The captives and one axe for each of them go in with a single write, as the loop below uses
    // up one axe per raider.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"captured_hero", held},
         {"EmpireInventory", {{std::to_string(axe->id()), {{"item_id", axe->id()}, {"item_count", kKills}}}}}});
    // std::ssize gives a signed size, which compares with the int kKills without mixing signed and
    // unsigned. Captives and axes are both awaited, since an execution needs one of each.
    ASSERT_TRUE(client.runUntil(
        [&] { return std::ssize(CapturedHero::GetAll()) == kKills && axe->getCount() == kKills; }, kPatience));
    // The raiders are put to death strictly in order, the next one only after the axe count has
    // fallen: to 30 after raider 1, to 0 after raider 31. The check on the last page relies on
    // that order, as it expects raider 1 to be the oldest kill.
    for (int hero = 1; hero <= kKills; ++hero) {
        UseData use;
        // The axe does not know its victim by itself; the use data names the captive by the
        // owner's user id, the empire and the hero's id, matching the parts of the prison key.
        use.context.set("hero"_k, Value{{"user_id", bot}, {"empire_id", 1}, {"id", hero}});
        ItemUse::requestUse(axe->id(), false, use);
        ASSERT_TRUE(client.runUntil([&] { return axe->getCount() == kKills - hero; }, kPatience)) << hero;
    }
    ASSERT_TRUE(client.runUntil([] { return CapturedHero::GetAll().empty(); }, kPatience));

    const auto asked = [&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::count(sent.begin(), sent.end(), "city/get_hero_kills");
    };
    // The children of graveyard_list are pages, and the cells are the children of those, so the
    // total is a sum over pages: 30 at first, then 30 + 1 = 31. While the list is not there the
    // result is 0, so the lambda can be polled before the page has opened.
    const auto cells = [&] {
        const Ref<rml::Element> list = screen.find("graveyard_list");
        int count = 0;
        for (std::size_t page = 0; list && page < list->GetNumChildren(); ++page)
            count += list->GetChild(page)->GetNumChildren();
        return count;
    };
    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isOpen("build_graveyard_upgrade.rml") && cells() == 30; }, kPatience))
        << cells();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("more_heroes"); }, kPatience))
        << "a full page may have more behind it";
    EXPECT_EQ(asked(), 1);
    client.frames(3);
    screen.shoot("graveyard_first_page");
    screen.tap("more_heroes");
    ASSERT_TRUE(client.runUntil([&] { return cells() == kKills; }, kPatience)) << cells();
    EXPECT_EQ(asked(), 2);
    const std::vector<std::string> pages = screen.childTexts("graveyard_list");
    // Stops the test if there is no second page, because pages[1] is read on the next line.
    ASSERT_EQ(pages.size(), 2u) << "the second page comes below the first";
    // The space after the number is part of the search: without it "Raider 1" would also be found
    // in "Raider 10" to "Raider 19".
    EXPECT_NE(pages[1].find("Raider 1 "), std::string::npos) << "the first executed comes last: " << pages[1];
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("more_heroes"); }, kPatience))
        << "a short page ends the list";

    // Back on the tab, the whole list shows from what was read.
    screen.tap("deaths_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("graveyard_desc"); }, kPatience)) << "no deaths";
    screen.tap("kills_tab");
    // The deaths tab showed no cells of its own, so the full 31 have to be drawn again here, while
    // the request total stays at 2.
    ASSERT_TRUE(client.runUntil([&] { return cells() == kKills; }, kPatience)) << cells();
    EXPECT_EQ(asked(), 2) << "the list read to its end is not asked for again";
    EXPECT_FALSE(screen.isVisible("more_heroes"));
}

/// A bot's hero that was left in the player's prison is known to the client; a peace shield then asks to let it go,
/// and raising the shield sends it home.
TEST(HeroJourney, ACaptiveInThePrisonHoldsBackAShieldUntilThePlayerLetsItGo) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    journey.sandbox.holdClock();
    const std::int64_t bot = sandbox::GameServer::kFirstBotId;
    const std::string cell = std::to_string(City::current()->id()) + "." + std::to_string(bot) + ".1.1";
    // A captivity has two sides that must match: the bot's hero is marked as captured, and the
    // player's prison gets a cell for it under the key built above, which ends in hero number 1.
    journey.sandbox.setRecords(bot, {{"hero", {{"1", {{"status", Hero::CAPTURED}, {"captor_name", "Me"}}}}}});
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"captured_hero",
          {{cell, {{"name", "hero_sela_name"}, {"owner", Value{{"name", "Warden Osk"}}}, {"army_id", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return CapturedHero::GetAll().size() == 1; }, kPatience));
    const Ref<CapturedHero> captive = CapturedHero::GetAll().front();
    // These three checks read the parts of the cell's key back through the client's model: the
    // city, the owner and the hero. The owner's id is compared as a double, hence the cast.
    EXPECT_EQ(captive->id(), City::current()->id()) << "held in this city's prison";
    EXPECT_EQ(captive->owner_hero().user_id, static_cast<double>(bot));
    EXPECT_EQ(captive->owner_hero().hero_id, 1);

    const FavorItem* shield = FavorItem::GetByUID("pi_truce_8h");
    ASSERT_TRUE(shield && shield->getCount() >= 1);
    // Remembered before the use, so the later check asks for one fewer and does not depend on how
    // many shields a new player is given.
    const double held = shield->getCount();
    ItemUse::requestUse(shield->id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience));
    // The question is looked for inside the popup's text, which may hold more than this sentence.
    EXPECT_NE(screen.text("description").find(localize("truce_return_captured_hero")), std::string::npos)
        << screen.text("description");
    client.frames(3);
    screen.shoot("hero_captive_shield");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return CapturedHero::GetAll().empty(); }, kPatience)) << "the captive goes home";
    // Using the item and gaining its effect are awaited together: one shield fewer and the truce
    // running. Either alone would not show that the confirmed use went through.
    EXPECT_TRUE(client.runUntil([&] { return shield->getCount() == held - 1 && Buff::HasActiveBuff("buff_truce"); },
                                kPatience));
    // The release must reach the owner's side too: the bot's saved hero goes from captured back to
    // status 0.
    EXPECT_EQ(journey.sandbox.savedPlayer(bot)["records"]["hero"]["1"]["status"].integer(), 0);
    // Toasts are matched by their unlocalized title, so the check does not depend on the language.
    // The list is searched again on each pass, as the toast may arrive after the prison has
    // emptied.
    EXPECT_TRUE(client.runUntil(
        [] {
            for (const Toast& toast : Toasts::getToasts())
                if (toast.unlocalized_title == "toasts_capture_release_title")
                    return true;
            return false;
        },
        kPatience))
        << "the player hears that the prison is empty";
}

/// With several heroes to choose from, the hero page leads to the hall to change the hero, and the skill tree's header
/// shows the cell of the hero whose tree it is.
TEST(HeroJourney, WithManyHeroesThePageChangesTheHeroAndTheTreeShowsWhoseItIs) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    // The feature is switched on by a start time one second in the past. The hero page is opened
    // only after the client reports the feature active, since its layout depends on it.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"MultiHeroFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("MultiHeroFeature"); }, kPatience));

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_equipment_V3.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("change_hero_btn"); }, kPatience));
    EXPECT_TRUE(screen.hasClass("hero_stats_btn", "stats_small")) << "the buttons make room for the change";
    EXPECT_TRUE(screen.hasClass("hero_skills_btn", "skill_btn_small"));
    client.frames(3);
    screen.shoot("hero_page_change_hero");
    press("change_hero_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("herodef_arin_btn") == "Active"; }, kPatience));
    press("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_hero_hall_upgrade.rml"); }, kPatience));

    // Going back from the hall may lead to the hero page or elsewhere, so the menu is used only
    // when the page is not already there.
    if (!screen.isOpen("hero_equipment_V3.rml")) {
        press("nav_more");
        press("more_hero");
    }
    press("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hero_cell_container"); }, kPatience));
    // The expected name is taken from the current hero and not written out, so the check is that
    // the cell follows whoever leads.
    EXPECT_EQ(screen.text("hero_cell_name"), localize(Hero::current()->name()));
    EXPECT_FALSE(screen.text("hero_cell_level").empty());
    EXPECT_FALSE(screen.isVisible("skilltree_header")) << "the cell takes the place of the experience bar";
    EXPECT_TRUE(screen.isVisible("skill_points"));
    client.advance(1);
    screen.shoot("hero_skill_header_cell");
}

/// A note that a hero has rested opens that hero's page, over the city; a note that names no hero opens nothing.
TEST(HeroJourney, ANoteThatAHeroHasRestedOpensThatHerosPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    // The connection is awaited before the app is sent through its background and foreground
    // states below.
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // Raised before each note, so no two notes carry the same delivery mark and the second cannot
    // be taken for a repeat of the first.
    int delivered = 1700000000;
    // Plays the return to the app through a note: background, foreground, the note itself, and
    // then active, so the note is delivered before the app counts as active. The data travels as a
    // JSON string inside the note's map, and an empty optional leaves that field out altogether,
    // which differs from sending an empty one.
    const auto note = [&](std::optional<std::string_view> data) {
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        Value qd = {{"uid", "pushnote_hero_rested"}, {"delivered", ++delivered}};
        if (data)
            qd.set("data"_k, std::string(*data));
        platform::PushService::GetInstance().deliverNotification({{"qd", qd}});
        center.post(platform::notifications::kApplicationActive);
    };

    // The message is announced before the note that causes it, and the same text is awaited after
    // it, so the two strings have to change together.
    client.expectLog("PushNotification: Missing data when attempting to navigate to hero page");
    note(std::nullopt);
    ASSERT_TRUE(client.runUntil(
        [&] { return client.logged("PushNotification: Missing data when attempting to navigate to hero page"); }));
    // That a page does not open cannot be waited for, so a second is let pass in which a wrongly
    // opened page would have appeared.
    client.advance(1);
    EXPECT_FALSE(journey.screen.isOpen("hero_equipment_V3.rml"));

    note(R"({"hero_id":1})");
    // Nothing has been tapped in this test, so the note alone must have opened the page. Hero
    // number 1 in its data is Arin, whose name the page then has to show.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.text("hero_name") == "Arin"; }))
        << journey.screen.text("hero_name");
    client.frames(3);
    journey.screen.shoot("hero_page_from_note");
}

/// The hero's stamina, a boost from the bag, raises the energy limit that the hero page shows, and the kingdom fills
/// the hero's energy that far from an energy draught.
TEST(HeroJourney, TheHerosStaminaRaisesItsEnergyLimitAndADraughtFillsItThatFar) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    for (const char* id : {"nav_more", "more_hero"}) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.text("energy_val") == "100/100"; }, kPatience))
        << screen.text("energy_val");

    const std::int64_t user = User::current()->id();
    const int hero = Hero::current()->id();
    const FavorItem* stamina = FavorItem::GetByUID("pi_hero_stamina");
    journey.sandbox.setRecords(
        user,
        {{"EmpireInventory", {{std::to_string(stamina->id()), {{"item_id", stamina->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return stamina->getCount() == 1; }, kPatience));
    ItemUse::requestUse(stamina->id(), false);
    ASSERT_TRUE(client.runUntil([&] { return stamina->getCount() == 0; }, kPatience)) << "the boost is used";
    // The limit rises by 20, from 100 to 120, and the energy, which was full, is expected to read
    // full at the new limit.
    EXPECT_TRUE(client.runUntil([&] { return screen.text("energy_val") == "120/120"; }, kPatience))
        << screen.text("energy_val");
    // Energy is stored multiplied by 3600, so 90 points are written as 90 * 3600 = 324000. The
    // time of the last update is set to now; an older one could let energy regained since then be
    // added, and the page would not read 90.
    journey.sandbox.setRecords(
        user,
        {{"hero", {{std::to_string(hero), {{"energy_x_3600", 90 * 3600}, {"energy_updated_ts", serverTime()}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return screen.text("energy_val") == "90/120"; }, kPatience))
        << screen.text("energy_val");
    client.frames(3);
    screen.shoot("hero_energy_limit_raised");

    const FavorItem* draught = FavorItem::GetByUID("pi_hero_energy_50");
    // The draught comes from what a new player already holds, so its presence is checked before
    // one is used; the count is then compared with the number held before.
    ASSERT_GE(draught->getCount(), 1);
    const double draughts = draught->getCount();
    ItemUse::requestUse(draught->id(), false);
    ASSERT_TRUE(client.runUntil([&] { return draught->getCount() == draughts - 1; }, kPatience))
        << strings::join(screen.documents(), ", ");
    // From 90 the draught has to add 30 to reach 120, where the energy stops. Under the old limit
    // the same draught would have ended at 100, so this reading shows that the kingdom applied the
    // raised one.
    EXPECT_TRUE(client.runUntil([&] { return screen.text("energy_val") == "120/120"; }, kPatience))
        << "filled to the raised limit, past the old one: " << screen.text("energy_val");
    // The kingdom's own figure is 120 * 3600 = 432000 in the stored unit, which rules out that the
    // page alone has filled the bar.
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["hero"][std::to_string(hero)]["energy_x_3600"].number(),
              120 * 3600);
}

} // namespace
} // namespace veldrane
