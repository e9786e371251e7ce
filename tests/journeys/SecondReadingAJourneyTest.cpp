/*
 * These tests play the game through a simulated client: each brings a Journey to the running game,
 * writes records into its sandbox kingdom, taps the screen as a player would, and checks both the
 * game's data and the open documents. Answers come back over time, so the steps wait with runUntil
 * and go on once a condition holds. Game state is read through global accessors such as
 * User::current() and City::current(), which answer for the client that is active; the test with
 * two players therefore switches with activate() before it acts for either. Ids and counts that a
 * later step compares against are read before that step changes them.
 */
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/catalogue/use/UseData.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kHallSlot = 36;
/// Where the trade step puts the sender's market.
constexpr const char* kMarketSlot = "1.12";
constexpr int kMarket = 13;
/// Wood's row on the trade page.
constexpr int kWoodRow = 1;

// Both sides are compared as optionals, so having no current document gives plain false and
// nothing empty is read.
bool boostListOpen() {
    return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
}

/// The note that a boost runs out, tapped while the game is in the background.
void tapTheBoostNote() {
    // The order plays a return to the game through the note: the game goes to the background and
    // comes forward, the note is delivered, and only then does the game become active.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000000}}}});
    center.post(platform::notifications::kApplicationActive);
}

/// A boost of the empire's scope that ends while the list of running boosts shows leaves the open list.
TEST(SecondReadingAJourney, AnEmpireBoostThatEndsLeavesTheOpenListOfBoosts) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    const FavorItem& charter = *FavorItem::GetByUID("pi_empire_scholars");
    // Kept as a number, since the boost is looked up by it both when it starts and after it has
    // ended, when there is no boost object left to ask.
    const int buffId = charter.getBuff()->id();
    // The item is granted on the kingdom's side, so the client holds it only once the change has
    // reached it. The wait for a count of 1 keeps the use below from being asked for too early.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(charter.id()), {{"item_id", charter.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return charter.getCount() == 1; }, kPatience));
    ItemUse::requestUse(charter.id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return bool(EmpireBuff::GetByBuffId(buffId)); }, kPatience));
    // Whatever using the charter brought up is settled and closed first, so that the list seen
    // next was opened by the note.
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    tapTheBoostNote();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("boost_buff_empire_scholars"); }, kPatience))
        << testing::PrintToString(screen.documents());
    // An hour on, the kingdom ends the boost, and the open list lets it go.
    journey.sandbox.advanceClock(3600 + 60);
    // The boost's end and the row's removal are waited for apart: a failure here means the data
    // kept the boost, a failure at the next wait means only the list did.
    ASSERT_TRUE(client.runUntil([&] { return !EmpireBuff::GetByBuffId(buffId); }, kPatience))
        << "the kingdom takes the boost away";
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("boost_buff_empire_scholars"); }, kPatience))
        << screen.text("boosts");
    // A missing row alone could also mean that the whole list had closed; this tells the two
    // apart.
    EXPECT_TRUE(boostListOpen());
}

/// The hall's recruit popup closes by its corner as by its OK, and the draw is kept.
TEST(SecondReadingAJourney, TheHallsRecruitPopupClosesByItsCornerAndTheDrawIsKept) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // A fatal assertion inside a lambda leaves only the lambda, which must return void for it. The
    // failure is still recorded, and the test goes on with the line after the call.
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    constexpr std::string_view kPopup = "v_gacha_recruit.rml";

    // The click goes by slot number, so the building has to stand in that slot before the scene is
    // asked to click it.
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }, kPatience))
        << "the running event's summon shows first: " << screen.text("summon_name");

    // The day's free draw, its prize shown, closed by the popup's corner.
    const FavorItem& prize = *FavorItem::GetByUID("pi_hero_xp_500");
    // Taken before the draw, so the check at the end is relative: with 2 held, it waits for 3,
    // whatever the player started with.
    const int held = prize.getCount();
    press("hero_summon_cards_common_free");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kPopup); }, kPatience));
    // The popup being open is not taken to mean that the draw's result is in it; the prize's name
    // is read only after this text has appeared.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("result") == "Your summon brought:"; }, kPatience))
        << screen.text("result");
    EXPECT_EQ(screen.text("prize_name"), "1 x " + localize(prize.getName()));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(kPopup); }, kPatience)) << "the corner closes the popup";
    ASSERT_TRUE(
        client.runUntil([&] { return screen.hasClass("hero_summon_cards_common_free", "disabled"); }, kPatience))
        << "the draw was made: one free draw a day";
    EXPECT_TRUE(screen.isOpen("build_hero_hall_upgrade.rml"));
    // The count is waited for rather than read once, as the inventory may change later than the
    // popup closes.
    EXPECT_TRUE(client.runUntil([&] { return prize.getCount() == held + 1; }, kPatience))
        << "the prize is the player's";
}

/// A caravan readied for a member who has left the alliance meanwhile: the kingdom refuses it and says why, nothing
/// leaves, and the trade page stays with its goods, ready to send again.
TEST(SecondReadingAJourney, ATradeForAMemberWhoLeftIsRefusedAndThePageStaysReady) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    // Read before the second player exists: after the second journey reaches the game, the same
    // call gives the recipient's id.
    const std::int64_t sender = User::current()->id();
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Salt Road", "SLT"));
    closeAllNavDocuments();
    // The market is written straight into the building records at level 1. Its effect is the trade
    // cap of 5000 that the sender's client waits for below, which leaves room for the 1000 wood
    // typed later.
    first.sandbox.setRecords(
        sender, {{"building", {{kMarketSlot, {{"building_id", kMarket}, {"level", 1}, {"unlock_time", 0}}}}}});
    // Built on the first journey's sandbox, so both players live in one kingdom and can meet in
    // one alliance.
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t recipient = User::current()->id();
    // The alliance was founded with the tag "SLT" and is joined as "slt", so the step also depends
    // on tags matching regardless of case.
    ASSERT_TRUE(joinAllianceByTag(second.client, second.screen, "slt"));
    closeAllNavDocuments();

    // From here the global accessors answer for the sender again; without the switch, the cap
    // below would be read from the recipient's city.
    first.client.activate();
    Screen& screen = first.screen;
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->getTradeCapForTier(1) == 5000; }, kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "trade_button"));
    screen.tap("trade_button");
    const std::string memberRow = "trade_member_" + std::to_string(recipient);
    ASSERT_TRUE(showsSoon(first.client, screen, memberRow));
    // The path picks the button inside this member's row. The id alone would not do, since the
    // button tapped to reach the member list is called "trade_button" too.
    screen.tap(memberRow + "/trade_button");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kTradePage); }, kPatience));
    const std::string amount = "slider_text_" + std::to_string(kWoodRow);
    ASSERT_TRUE(showsSoon(first.client, screen, amount));
    screen.type(amount, "1000");
    // The send button loses its "disabled" class once the page accepts the amount, so the trade is
    // ready before the member leaves.
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.hasClass("trade_send", "disabled"); }, kPatience));

    // The member leaves while the page shows.
    second.client.activate();
    // Leaving is requested directly, without going through the alliance's pages, and it goes out
    // for whichever client is active, here the recipient.
    NetController::GetInstance().netRequest({.controller = "alliance", .action = "leave_alliance"});
    // The leave has to be complete before the sender acts; otherwise the trade could reach the
    // kingdom while the recipient is still a member and be accepted.
    ASSERT_TRUE(second.client.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));

    first.client.activate();
    // The sender's client gets time to take in the member's departure, and the page must outlast
    // it, so that the refusal comes from sending and not from a page that closed early.
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(screen.isOpen(AllianceScreens::kTradePage)) << strings::join(screen.documents(), ", ");
    screen.tap("trade_send");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), localize("alliance_trade_not_ally"));
    Popup::CloseAll();
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_TRUE(screen.isOpen(AllianceScreens::kTradePage)) << "the page stays";
    // The slider is read rather than the text field that was typed into, which shows that the
    // amount reached the slider and survived the refusal. Attributes are text, hence "1000" in
    // quotes.
    EXPECT_EQ(screen.find("slider_" + std::to_string(kWoodRow))->GetAttribute("value"), "1000");
    EXPECT_FALSE(screen.hasClass("trade_send", "disabled")) << "ready to send again";
    EXPECT_TRUE(Army::GetAll().empty()) << "no caravan left";
}

/// While a leader's rally gathers, its march stands in the city's timer bar, and a tap on its button opens the
/// alliance's war page on that rally.
TEST(SecondReadingAJourney, TheRallysMarchInTheTimerBarOpensItsWarPage) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(client, screen, "Tower Watch", "TWW"));
    closeAllNavDocuments();
    const std::int64_t me = Empire::current()->user_id();
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    const int provinceId = City::current()->map()->province_id;
    // Two things are awaited: the province itself, and a wonder tile id above 0, as 0 counts as
    // not known yet. Only then can the tile's address be put together.
    ASSERT_TRUE(client.runUntil(
        [&] { return Province::Get(provinceId) && Province::Get(provinceId)->wonder_tile_id() > 0; }, kPatience));
    const Ref<Province> province = Province::Get(provinceId);
    const TileLocation wonder{provinceId, province->wonder_chunk_id(), province->wonder_tile_id()};
    // The clock stands, so that the rally waits for its members while the player looks.
    journey.sandbox.holdClock();
    WorldScene::GetInstance()->moveMapToTile(wonder);
    Ref<WorldMapTile> tile;
    ASSERT_TRUE(client.runUntil(
        [&] {
            // Each pass fetches the tile again and stores it outside the lambda, so the tile
            // tapped afterwards is the very one that passed the check. A tile without an overlay
            // is not enough, because the wonder has to be drawn on it.
            tile = WorldScene::GetInstance()->getWorldTileById(wonder.province_id, wonder.chunk_id, wonder.tile_id);
            return tile && tile->data.overlay() != WorldMapTileObject::kObjectNone;
        },
        kPatience));
    client.frames(5);
    tapTile(client, *tile);
    client.advance(1);
    // The helper's own fatal assertions would only end the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(client, localize("radial_rally")));
    Ref<FormationDocument> formation;
    ASSERT_TRUE(client.runUntil(
        [&] {
            // The scene's name alone is not enough: the page must also have its first slider
            // before its controller is taken, since units are allocated through that controller
            // next.
            if (SceneManager::GetInstance().getActiveSceneName() != FormationScene::kName || !screen.find("slider_1"))
                return false;
            formation = DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
            return bool(formation);
        },
        kPatience));
    // All 300 units are assigned through the page's controller instead of by dragging a slider.
    formation->allocate(1, City::current()->countForUnit(1));
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("send_btn"); }, kPatience));
    screen.tap("send_btn");
    ASSERT_TRUE(client.runUntil(
        [&] {
            // The warning about a march without a hero may or may not come up, so it is answered
            // inside the wait. Either way, the wait ends when the formation page has closed.
            if (screen.isOpen("no_hero_warning_popup.rml") && screen.isUncovered("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return !screen.isOpen(FormationScene::kDocument);
        },
        kPatience));
    // Looks through the armies afresh on every call, so the state read from it is current. It
    // gives the first army of type "war", or an empty reference if there is none.
    const auto rally = [] {
        for (const Ref<Army>& army : Army::GetAll())
            if (army->type() == "war")
                return army;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(rally()); }, kPatience)) << "the rally gathers";
    // Its gathering over, the rally sets out.
    ASSERT_TRUE(client.runUntil(
        [&] {
            // The clock is held, so the gathering ends only because it is pushed on here. Steps of
            // 5 seconds stop soon after the rally leaves "forming"; one big leap could carry it
            // past its outward march, which the check below requires.
            if (rally() && rally()->state() == "forming")
                journey.sandbox.advanceClock(5);
            // A rally that has vanished counts as not yet there, so its loss fails the wait
            // instead of passing for a departure.
            return rally() && rally()->state() != "forming";
        },
        kPatience));
    ASSERT_FALSE(rally()->isReturning()) << rally()->state();

    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    client.advance(0.5);
    std::string button;
    ASSERT_TRUE(client.runUntil(
        [&] {
            const CityTimerManager::TimerList timers = CityTimerManager::GetEnabledSortedTimers();
            // The timer must be of the marching kind and hold this very army object, so another
            // march's timer cannot match.
            const auto entry = std::ranges::find_if(timers, [&](const Ref<CityTimerBase>& timer) {
                return timer->kindName() == MarchingCityTimer::kName && timer->data.get() == rally().get();
            });
            if (entry == timers.end())
                return false;
            // Buttons are numbered from 1 in the order of the sorted list: a timer at index 2 has
            // "timer_button_3". The list is taken anew on each pass, because the position can
            // shift as timers come and go.
            button = "timer_button_" + std::to_string(entry - timers.begin() + 1);
            return screen.isVisible(button);
        },
        kPatience))
        << "the rally's march stands in the timer bar: " <<
        [] {
            // Streamed text is evaluated only when the assertion fails. It lists the enabled
            // timers as kind:key, then the active ones in square brackets, which shows whether the
            // march's timer was absent or merely not enabled.
            std::string kinds;
            for (const Ref<CityTimerBase>& timer : CityTimerManager::GetEnabledSortedTimers())
                kinds += std::string(timer->kindName()) + ":" + timer->key + " ";
            for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers())
                kinds += "[" + std::string(timer->kindName()) + ":" + timer->key + "] ";
            return kinds;
        }()
        << rally()->state();
    screen.tap(button);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("alliance_war.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    journey.sandbox.holdClock(false);
}

/// The kingdom's gate of a second row of gear loadouts opens and shuts while the player plays: the hero who leads is
/// offered a second row of loadout slots in the hero's drop-down while it is open, and one row again once it shuts.
TEST(SecondReadingAJourney, TheGateOfASecondRowOfLoadoutsOpensAndShutsTheRowWhilePlaying) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t me = User::current()->id();
    HeroPresetController& presets = HeroPresetController::GetInstance();
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::current()); }, kPatience));
    ASSERT_EQ(presets.getMaxPresetSlot(), 10) << "one row of loadouts";
    // An open gate is written as a time one second before the server's present, so it has already
    // been reached: at server time 5000 it holds 4999. A shut gate is written as false.
    const auto gate = [&](bool open) {
        journey.sandbox.setRecords(
            me, {{"GameFeatureCohort",
                  {{"Global", {{"GearPresetSecondRowFeature", open ? Value(serverTime() - 1) : Value(false)}}}}}});
    };

    gate(true);
    ASSERT_TRUE(client.runUntil([&] { return presets.getMaxPresetSlot() == 20; }, kPatience))
        << presets.getMaxPresetSlot();
    // The order matters, as the second button is waited for only after the first has been tapped.
    // An assertion in this loop ends the whole test, since it stands in the test's own body.
    for (const char* id : {"nav_more", "more_hero"}) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id;
        screen.tap(id);
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_equipment_V3.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hero_presets_btn"); }, kPatience));
    screen.tap("hero_presets_btn");
    client.advance(0.5);
    // Looked up on every call, so no element is held across a rebuild of the page.
    const auto rows = [&] { return screen.document("hero_equipment_V3.rml")->GetElementById("preset_drop_down"); };
    ASSERT_TRUE(client.runUntil([&] { return rows() && rows()->GetNumChildren() > 0; }, kPatience));
    // The list makes cells only for the rows in view: the player scrolls down to the last of the second row.
    const auto slotRow = [&](int slot) -> Ref<rml::Element> {
        // Only rows in view are searched, and a slot is recognised by the number written in its
        // row. An empty result therefore means "not in view now", not that the slot does not
        // exist.
        for (const Ref<rml::Element>& row : screen.visibleWithClass("preset-row")) {
            const Ref<rml::Element> id = row->GetElementById("preset_slot_id");
            if (id && id->GetInnerText() == std::to_string(slot))
                return row;
        }
        return nullptr;
    };
    // The slot is looked for before each drag, so nothing moves if it already shows. The limit of
    // 20 drags lets a row that never comes fail at the check below rather than loop forever.
    for (int drag = 0; drag < 20 && !slotRow(20); ++drag) {
        screen.drag("preset_drop_down", {0, -300.0f});
        client.advance(0.5);
    }
    EXPECT_TRUE(slotRow(20)) << "the second row's last slot is offered";
    client.frames(3);
    screen.shoot("hero_loadouts_second_row");

    // The hero's page is still open when the gate shuts. What is checked is the controller's slot
    // count going from 20 back to 10, not the rows drawn on the page.
    gate(false);
    EXPECT_TRUE(client.runUntil([&] { return presets.getMaxPresetSlot() == 10; }, kPatience))
        << "the gate shut, one row again: " << presets.getMaxPresetSlot();
}

/// A charter that grants two buildings asks first with what it would change, in the order of its grants' priorities
/// rather than the order of its rows, and the kingdom raises both.
TEST(SecondReadingAJourney, ACharterOfTwoGrantsListsAndRaisesThemInTheOrderOfTheirPriorities) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const FavorItem& charter = *FavorItem::GetByUID("pi_bundle_homestead");
    const auto farm = [] { return City::current()->highestLevelForBuilding("building_c_rural_farm"); };
    const auto wall = [] { return City::current()->highestLevelForBuilding("building_u_wall"); };
    // The wait also guards the next line: read before the city's buildings had arrived, the wall's
    // level would be no basis for the comparison at the end.
    ASSERT_TRUE(client.runUntil([&] { return farm() == 1 && wall() >= 1; }, kPatience));
    const int wallBefore = wall();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(charter.id()), {{"item_id", charter.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return charter.getCount() == 1; }, kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    for (const char* id : {"nav_items", "my_items_tab", "misc_tab"})
        press(id);
    const std::string button = "use_btn_pi_bundle_homestead";
    // The first 5 drags pull the list back towards its top, up to 1500 units, in case it opened
    // scrolled down; the other 15 go down it, up to 4500. The search stops as soon as the button
    // exists, and press() then waits until it is visible.
    for (int drag = 0; drag < 20 && !screen.find(button); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    press(button);
    press("button_0");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("bundle_item_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    const std::vector<std::string> rows = screen.childTexts("rows");
    // Fatal, because the two rows are indexed right after it.
    ASSERT_EQ(rows.size(), 2u) << testing::PrintToString(rows);
    // A find result of 0 means that the row's text begins with the building's name; what follows
    // the name is left open. A name that is missing or stands further in fails.
    EXPECT_EQ(rows[0].find(localize(Building::GetByUID("building_c_rural_farm")->getName())), 0u)
        << "the first priority first: " << testing::PrintToString(rows);
    EXPECT_EQ(rows[1].find(localize(Building::GetByUID("building_u_wall")->getName())), 0u)
        << testing::PrintToString(rows);
    client.frames(3);
    screen.shoot("bundle_two_grants");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return charter.getCount() == 0; }, kPatience));
    // The charter being spent and the buildings being raised are separate changes, so this waits
    // again. The farm goes from 1 to 2, and the wall one above its earlier level, for example from
    // 1 to 2.
    EXPECT_TRUE(client.runUntil([&] { return farm() == 2 && wall() == wallBefore + 1; }, kPatience))
        << "farm " << farm() << ", wall " << wall();
}

} // namespace
} // namespace veldrane
