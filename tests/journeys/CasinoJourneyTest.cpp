#include "base/Numbers.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/attractions/screens/CasinoScreens.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace veldrane {
namespace {

constexpr double kDay = 86400;
// The kingdom's event of the day runs between the first and the seventh hour.
constexpr double kEventStart = 3600;
constexpr double kEventEnd = 7 * 3600;

/// Moves the kingdom's clock, wherever in the day it stands, into the hours of the day's event, well before its end,
/// and waits until the client holds the event.
bool reachTheKingdomEventOfTheDay(Journey& journey) {
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    if (intoDay < kEventStart || intoDay > kEventEnd - 1800)
        journey.sandbox.advanceClock(std::fmod(kEventStart + 120 - intoDay + kDay, kDay));
    return journey.client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); });
}

double favor() {
    return Currency::GetByUID("cur_favor")->getCount();
}

int spinsAsked(const Journey& journey) {
    int count = 0;
    for (const std::string& request : journey.sandbox.requests())
        count += request.find("cas/spin") != std::string::npos;
    return count;
}

/// A new player's city is given a casino; the day's first spin is free, the next costs premium currency, and one that
/// the player cannot pay for is refused without a change.
TEST(CasinoJourney, TheServerDecidesEachSpinAndARefusedOneChangesNothing) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsCasinoBuildingEnabled(); })) << "the casino is granted";
    EXPECT_TRUE(EmpireCas::HasFreePlay());
    const std::int64_t user = User::current()->id();
    client.frames(30);
    screen.shoot("journey_casino_city");

    // A list of boards that does not come says so on the page, whose button asks again.
    journey.sandbox.fail({.match = "cas/get_layout_list", .count = 1});
    BuildingDocuments::TryShow("building_u_casino");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_retry_btn"); }));
    EXPECT_FALSE(screen.text("casino_failed_reason").empty());
    // The server's failure is told in a notice of its own first.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }));
    const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
    ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
    screen.tap(buttons->GetChild(0));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    client.frames(3);
    screen.shoot("journey_casino_failed");
    screen.tap("casino_retry_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_1") && screen.isVisible("casino_enter_1"); }));
    EXPECT_FALSE(screen.isVisible("casino_failed"));
    // The cell has no button to play: the page says that its picture is the way in.
    EXPECT_TRUE(screen.isVisible("casino_hint"));
    EXPECT_EQ(screen.text("casino_hint"), localize("casino_root_hint"));
    client.frames(3);
    screen.shoot("journey_casino_root");
    // A board's prizes, from its cell.
    screen.tap("casino_rewards_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(CasinoScreens::kRewards); }));
    EXPECT_EQ(screen.find("casino_rewards")->GetNumChildren(), CasSpinLayout::Get(1)->prizes().size());
    client.frames(3);
    screen.shoot("journey_casino_rewards");
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(CasinoScreens::kRewards); }));
    screen.tap("casino_enter_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(CasinoScreens::kSpin); }));
    client.frames(3);
    EXPECT_TRUE(screen.isVisible("casino_free"));

    const auto spin = [&] {
        screen.tap("casino_spin_btn");
        EXPECT_TRUE(client.runUntil([] { return EmpireCas::IsSpinning(); }));
        return client.runUntil([] { return !EmpireCas::IsSpinning(); });
    };
    const double before = favor();
    ASSERT_TRUE(spin());
    ASSERT_TRUE(screen.isVisible("casino_result"));
    screen.shoot("journey_casino_spin");
    Value saved = journey.sandbox.savedPlayer(user)["records"]["EmpireCas"][std::to_string(user)];
    EXPECT_EQ(saved["spins"].integer(), 1);
    EXPECT_GT(saved["spin_last_free_ts"].number(), 0) << "the free spin is used";
    const std::string won = saved["last_prize_uid"].text();
    EXPECT_EQ(favor(), before + (won == "cur_favor" ? 10 : 0));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("casino_free"); })) << "the next spin has a price";

    const double paying = favor();
    ASSERT_TRUE(spin());
    saved = journey.sandbox.savedPlayer(user)["records"]["EmpireCas"][std::to_string(user)];
    EXPECT_EQ(saved["spins"].integer(), 2);
    EXPECT_EQ(favor(), paying - 20 + (saved["last_prize_uid"] == "cur_favor" ? 10 : 0));

    journey.sandbox.setRecords(user, {{"user", {{std::to_string(user), {{"favor", 5}}}}}});
    ASSERT_TRUE(client.runUntil([] { return favor() == 5; }));
    // The refusal may come back within the frame of the tap itself, so the spin's start is not looked for: the spin
    // is asked for, and ends.
    const int asked = spinsAsked(journey);
    screen.tap("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([&] { return spinsAsked(journey) > asked && !EmpireCas::IsSpinning(); }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(screen.isVisible("casino_result")) << "no result without the server's word";
    EXPECT_EQ(favor(), 5);
    saved = journey.sandbox.savedPlayer(user)["records"]["EmpireCas"][std::to_string(user)];
    EXPECT_EQ(saved["spins"].integer(), 2);
}

/// The kingdom event's prizes that the server pays while the wheel turns wait for it to stop, and then show.
TEST(CasinoJourney, APrizePayoutThatComesDuringASpinShowsOnceTheWheelStops) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(reachTheKingdomEventOfTheDay(journey));
    const int eventId = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)->event_id();
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsCasinoBuildingEnabled(); }));
    // The day's free spin has its shortcut beside the city, which opens the casino.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cac_free_spin_btn"); }));
    // The kingdom's news may lie over it; the player closes it first.
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isVisible("banner_close"))
            screen.tap("banner_close");
        return screen.isUncovered("cac_free_spin_btn");
    }));
    screen.tap("cac_free_spin_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_1") && screen.isVisible("casino_enter_1"); }))
        << testing::PrintToString(screen.documents());
    screen.tap("casino_enter_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_spin_btn"); }));
    EXPECT_TRUE(screen.isVisible("casino_free"));

    // The wheel's answer is slow to come, so the payout surely arrives while the wheel turns.
    journey.sandbox.fail({.match = "cas/spin", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 2});
    screen.tap("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsSpinning(); }));
    journey.sandbox.pushEvent(user, std::string(GameEvents::kRtePayout),
                              {{"event_id", eventId},
                               {"events_version", 1},
                               {"rank", 1},
                               {"tier", 1},
                               {"prizes", Value::list({{{"uid", "pi_speedup_5m"}, {"count", 1}}})}});
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::current()->postspin_callbacks.empty(); }))
        << "the payout is held for the spin";
    EXPECT_TRUE(EmpireCas::IsSpinning());
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup));
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::IsSpinning(); }));
    EXPECT_FALSE(screen.isOpen(GameEvents::kPrizesPopup)) << "the payout waits a moment after the spin too";
    EXPECT_TRUE(screen.isVisible("casino_result"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(GameEvents::kPrizesPopup); }))
        << "and shows a moment after the wheel stops";
    EXPECT_FALSE(screen.text("prize_list").empty());
    client.frames(3);
    screen.shoot("journey_casino_payout");
    EXPECT_FALSE(EmpireCas::HasFreePlay()) << "the free spin is spent, and its shortcut goes";
    EXPECT_FALSE(screen.isVisible("cac_free_spin_btn"));
}

/// The kingdom's event of the day brings a board of its own: first on the casino's page, with a gold title and the
/// time its event has left, played as any other board, and gone once the event is over.
TEST(CasinoJourney, TheKingdomEventsBoardComesFirstWithItsCountdownAndGoesWithTheEvent) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(reachTheKingdomEventOfTheDay(journey));
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsCasinoBuildingEnabled(); }));

    BuildingDocuments::TryShow("building_u_casino");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_4") && screen.isVisible("casino_enter_4"); }));
    EXPECT_EQ(screen.find("casino_layouts")->GetChild(0)->GetId(), "casino_cell_4") << "the event's board first";
    const Ref<rml::Element> title = screen.find("casino_cell_4")->GetElementsByClassName("menu_themecell_title").at(0);
    EXPECT_TRUE(title->IsClassSet("title_gold"));
    ASSERT_TRUE(screen.find("timer_4")) << "with the time its event has left";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("timer_4").starts_with("Closes in "); }))
        << screen.text("timer_4");
    EXPECT_EQ(screen.find("casino_cell_4")->GetElementsByClassName("bot_info_l").size(), 2u) << "countdown and lock";
    EXPECT_EQ(screen.find("casino_cell_1")->GetElementsByClassName("bot_info_l").size(), 1u)
        << "a standing board has no countdown";
    EXPECT_FALSE(
        screen.find("casino_cell_1")->GetElementsByClassName("menu_themecell_title").at(0)->IsClassSet("title_gold"));
    client.frames(3);
    screen.shoot("journey_casino_event_board");

    // The first visit to the event's board introduces it, once for the event.
    screen.tap("casino_enter_4");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(screen.text("description"), localize("casino_event_board_desc"));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_spin_btn"); }));
    EXPECT_EQ(screen.text("casino_title"), localize("casino_game_festival_name"));
    screen.tap("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsSpinning(); }));
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::IsSpinning(); }));
    EXPECT_TRUE(screen.isVisible("casino_result"));
    const Value saved = journey.sandbox.savedPlayer(user)["records"]["EmpireCas"][std::to_string(user)];
    EXPECT_EQ(saved["spins"].integer(), 1) << "the event's board spins";
    bool onTheBoard = false;
    for (const Fields& prize : CasSpinLayout::Get(4)->prizes())
        onTheBoard = onTheBoard || prize.text("uid"_k) == saved["last_prize_uid"].text();
    EXPECT_TRUE(onTheBoard) << saved["last_prize_uid"].text() << " is one of the board's prizes";
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("casino_spin_btn"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_enter_4"); }));
    screen.tap("casino_enter_4");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_spin_btn"); }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(screen.isOpen("ok_popup.rml")) << "a second visit goes straight to the board";

    // Once the event is over, the page offers the standing boards only.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("casino_spin_btn"); }));
    screen.pressBack();
    ASSERT_TRUE(client.settle());
    journey.sandbox.advanceClock(kEventEnd - std::fmod(journey.sandbox.advanceClock(0), kDay) + 60);
    ASSERT_TRUE(client.runUntil([] { return !GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince); }));
    BuildingDocuments::TryShow("building_u_casino");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_1") && screen.isVisible("casino_enter_1"); }));
    EXPECT_FALSE(screen.find("casino_cell_4")) << "the event's board goes with the event";
}

/// A game that the stronghold has not unlocked says so when its banner is tapped. A casino raised to its second level
/// offers the high-roller mode on every board that has a dearer price: the board shows that price, a spin pays it and
/// wins three times the prize, and the mode is switched off again the same way.
TEST(CasinoJourney, ALockedGameSaysSoAndASecondLevelCasinoOffersTheHighRoller) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    const std::string key = std::to_string(user);
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsCasinoBuildingEnabled(); }));
    // The day's free spin is spent already, and the purse is full.
    journey.sandbox.setRecords(
        user, {{"EmpireCas", {{key, {{"spin_last_free_ts", serverTime()}}}}}, {"user", {{key, {{"favor", 1000}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::HasFreePlay() && favor() == 1000; }));

    BuildingDocuments::TryShow("building_u_casino");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_3") && screen.isVisible("casino_enter_3"); }));
    EXPECT_EQ(screen.text("casino_cell_3").find(localize("casino_game_relic_lock")) != std::string::npos, true)
        << screen.text("casino_cell_3");
    screen.tap("casino_enter_3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(screen.isOpen(CasinoScreens::kSpin)) << "a locked game's board does not open";
    EXPECT_EQ(Popup::GetPopup("error_popup.rml")->GetData()["title"_k].text(), "casino_locked_title")
        << "the notice reads as a lock, not as a fault";
    EXPECT_EQ(Popup::GetPopup("error_popup.rml")->GetData()["description"_k].text(), "casino_locked_notice");
    screen.shoot("journey_casino_locked_game");
    const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
    ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
    screen.tap(buttons->GetChild(0));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));

    // A first-level casino has no high roller.
    screen.tap("casino_enter_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_spin_btn"); }));
    EXPECT_FALSE(screen.isVisible("casino_hr_btn"));
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("casino_spin_btn"); }));
    screen.pressBack();
    ASSERT_TRUE(client.settle());

    journey.sandbox.setRecords(user, {{"building", {{"1.6", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::HasHighRoller(); }));
    BuildingDocuments::TryShow("building_u_casino");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("casino_enter_1") && screen.isVisible("casino_enter_1"); }));
    screen.tap("casino_enter_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_hr_btn"); }));
    EXPECT_EQ(screen.text("casino_hr_btn"), localize("casino_high_roller_off"));
    EXPECT_EQ(screen.text("casino_cost"), "20");
    screen.tap("casino_hr_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::HighRollerActive(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("casino_cost") == "60"; })) << screen.text("casino_cost");
    EXPECT_EQ(screen.text("casino_hr_btn"), localize("casino_high_roller_on"));
    EXPECT_TRUE(screen.find("casino_board")->IsClassSet("casino_high_roller"));
    client.frames(3);
    screen.shoot("journey_casino_high_roller");

    screen.tap("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCas::IsSpinning(); }));
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::IsSpinning(); }));
    ASSERT_TRUE(screen.isVisible("casino_result"));
    const Value saved = journey.sandbox.savedPlayer(user)["records"]["EmpireCas"][key];
    const std::string won = saved["last_prize_uid"].text();
    double base = 0;
    for (const Fields& prize : CasSpinLayout::Get(1)->prizes())
        if (prize.text("uid"_k) == won)
            base = prize.number("amount"_k);
    ASSERT_GT(base, 0) << won;
    EXPECT_NE(screen.text("casino_result").find(comma_format(3 * base)), std::string::npos)
        << screen.text("casino_result");
    ASSERT_TRUE(client.runUntil([&] { return favor() == 1000 - 60 + (won == "cur_favor" ? 3 * base : 0); })) << favor();

    screen.tap("casino_hr_btn");
    ASSERT_TRUE(client.runUntil([] { return !EmpireCas::HighRollerActive(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("casino_cost") == "20"; }));
    EXPECT_FALSE(screen.find("casino_board")->IsClassSet("casino_high_roller"));
}

} // namespace
} // namespace veldrane
