/*
 * Drives the treasury's deposit rules and pages against a scripted server. Records synced into the
 * client stand for the player's balance, city bonuses, inventory and investments, and a frame then
 * runs before pages are opened on them. The first tests ask the deposit sheet directly; the later
 * ones push a page, tap its controls and inspect the request that results. Time moves only through
 * the client, so a deposit counts as running or finished by its completion time against that
 * clock. A request stays unanswered until the test answers it, which lets a test look at the page
 * while it waits.
 */
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/production/CityInvestment.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/store/chests/CertificateDeposit.h"
#include "game/store/chests/treasury/BuildTreasuryShared.h"
#include "game/store/chests/treasury/TreasuryVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The player is synced before the scenes are initialised, and both come before any test body,
// because pushed documents go on the navigation stack that the managed scenes provide.
class TreasuryTest : public testing::Test {
protected:
    TreasuryTest() {
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
    }

    // Dereferences the lookup at once, so the id must exist in the deposit sheet. Tests that
    // expect an unknown id ask the class itself instead.
    static const CertificateDeposit& deposit(int id) { return *CertificateDeposit::Get(id); }

    /// The new-deposit document of the one-day deposit, with that balance and a maximum of 1,000.
    void openNewDeposit(double balance, const Value& moreBonuses = {}) {
        // The balance and bonuses must be in place before the document is pushed, since the page's
        // slider bounds are derived from both.
        syncRecord("user", "1", {{"favor", balance}});
        Value bonuses{{"maximum_deposit", 1000}};
        // Extra bonuses are set after the default, so a caller that passes maximum_deposit
        // replaces the 1,000.
        for (const auto& [name, value] : moreBonuses.fields())
            bonuses.set(name, value);
        syncCityBonuses(bonuses);
        client.frame();
        pushDocument("build_treasury_new_deposit.rml", {{"cd_id", 1}, {"location", 1}});
        // Half a second lets the page finish opening. The assertion below ends only this helper
        // when it fails, not the calling test.
        client.advance(0.5);
        ASSERT_TRUE(screen.isOpen("build_treasury_new_deposit.rml"));
    }

    // The element is used unchecked, so the id must belong to an open document.
    std::string attribute(std::string_view id, std::string_view name) const {
        return screen.find(id)->GetAttribute(name);
    }

    // Imitates a drag: the attribute and the event carry the same amount, so a handler sees one
    // value whichever of the two it reads.
    void slideTo(double amount) {
        screen.find("slider")->SetAttribute("value", amount);
        screen.find("slider")->DispatchEvent("change", {{"value", amount}});
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(TreasuryTest, BoundsInterestAndTermsFollowTheCitysBonuses) {
    const CertificateDeposit& favor = deposit(1);
    const Ref<City> city = City::current();
    // Syncs the bonuses and then asks again through the same city reference, which shows that the
    // minimum is worked out from the current bonuses at each call.
    const auto minimum = [&](const Value& bonuses) {
        syncCityBonuses(bonuses);
        return favor.getMinDeposit(city);
    };
    EXPECT_EQ(minimum({}), 100) << "the sheet's minimum";
    EXPECT_EQ(minimum({{"min_dep_certificate_favor_1", 500}}), 500);
    // A reduction of 0.95 is held at 0.9, so 1000 * (1 - 0.9) gives 100; without the cutoff it
    // would be 50.
    EXPECT_EQ(minimum({{"min_dep_certificate_favor_1", 1000}, {"buff_min_dep", -0.95}}), 100) << "the cutoff of -0.9";
    syncCityBonuses({{"maximum_deposit", 1000}, {"buff_max_dep", 0.5}, {"flat_buff_max_dep", 100}});
    // The percentage applies before the flat amount: 1000 * 1.5 + 100 = 1600. Adding the flat
    // amount first would give 1650.
    EXPECT_EQ(favor.getMaxDeposit(city), 1600);
    syncCityBonuses({});
    // Ten percent on 1234 makes 1357.4, and the fraction is dropped; 500 gives an even 550.
    EXPECT_EQ(favor.CalculateVestedTotal(city, 1234), 1357);
    EXPECT_EQ(favor.CalculateVestedTotal(city, 500), 550);
    syncCityBonuses({{"growth_period", 0.25}});
    // The growth bonus is a rate that divides the time, not a share taken off it: 86400 / 1.25 is
    // 69120 seconds, where subtracting a quarter would leave 64800.
    EXPECT_DOUBLE_EQ(favor.GetVestingTimeForCity(city), 86400 / 1.25);
    EXPECT_DOUBLE_EQ(deposit(2).GetVestingTimeForCity(city), 7 * 86400 / 1.25);
    // The expected message is announced before the call that logs it. A null city yields zero
    // seconds rather than a crash.
    client.expectLog("Unable to get vesting time for invalid city");
    EXPECT_EQ(favor.GetVestingTimeForCity(nullptr), 0);

    EXPECT_EQ(CertificateDeposit::getType("2"), "speedup");
    EXPECT_EQ(CertificateDeposit::getType(3), "");
    EXPECT_EQ(CertificateDeposit::GetMinimumBuildingLevelForSpeedupSplit(), 1);
}

TEST_F(TreasuryTest, ASplitOptionTakesTheOwnedSpeedUpsThatAreWholeMultiplesOfItsSize) {
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the plain braced entries convert to that type.
    for (const auto& [uid, count] : {std::pair{"pi_speedup_1m", 1},
                                     {"pi_speedup_5m", 3},
                                     {"pi_speedup_15m", 2},
                                     {"pi_speedup_60m", 1},
                                     {"pi_speedup_24h", 1}})
        syncRecord("EmpireInventory", std::to_string(FavorItem::GetByUID(uid)->id()),
                   {{"item_id", FavorItem::GetByUID(uid)->id()}, {"item_count", count}});
    client.frame();
    std::vector<std::string> uids;
    for (const FavorItem* item : CertificateDeposit::GetSplittableSpeedups(11))
        uids.push_back(item->uid());
    // Deposit 11 splits into five-minute pieces. 15 = 3 * 5 and 60 = 12 * 5 qualify; 1 is no
    // multiple, 5 is the size itself and 24 hours is too long. Comparing whole vectors also fixes
    // the order, shorter first.
    EXPECT_EQ(uids, (std::vector<std::string>{"pi_speedup_15m", "pi_speedup_60m"}))
        << "not the size itself, nothing above an hour, not the minute that is no multiple";
    const FavorItem* size = FavorItem::GetByUID("pi_speedup_5m");
    // The reverse lookup goes from the piece's item id to its split option, and gives null for a
    // speed-up that no option produces, such as the three-hour one.
    EXPECT_EQ(CertificateDeposit::GetBySplitSpeedupItemId(size->id()), CertificateDeposit::Get(11));
    EXPECT_FALSE(CertificateDeposit::GetBySplitSpeedupItemId(FavorItem::GetByUID("pi_speedup_3h")->id()));
    // An unknown deposit id ends in an empty list, so callers can loop over the result without a
    // check.
    EXPECT_TRUE(CertificateDeposit::GetSplittableSpeedups(999).empty());
}

TEST_F(TreasuryTest, ADepositOf500At10PercentIsSentWithoutPriceClosesThePageAndShows550) {
    openNewDeposit(700);
    EXPECT_EQ(attribute("slider", "min"), "100");
    // The upper bound is the smaller of balance and city maximum, here min(700, 1000).
    EXPECT_EQ(attribute("slider", "max"), "700") << "the balance caps the maximum";
    EXPECT_FALSE(screen.hasClass("deposit_button", "disabled_btn"));
    // 900 lies beyond the slider's bound, so the page itself has to cut the amount to 700 and not
    // rely on the control.
    slideTo(900);
    EXPECT_EQ(screen.text("deposit_amount"), "700");
    slideTo(500);
    EXPECT_EQ(screen.text("deposit_amount"), "500");
    // The preview uses the same ten percent as the sheet calculation: 500 + 50.
    EXPECT_EQ(screen.text("gold_after_vest"), "550");

    screen.tap("deposit_button");
    ScriptedRequest& request = client.server().next("city/new_city_investment");
    EXPECT_EQ(request.params["cd_id"_k].integer(), 1);
    // The deposited items travel as JSON text inside one parameter, so they are parsed before the
    // amount is compared.
    EXPECT_EQ(request.json("deposit_items")["cur_favor"_k].number(), 500);
    EXPECT_EQ(request.params["client_favor_cost"_k].number(), 0);
    // The answer carries the new investment record, as a sync would. The page closes after this
    // answer, not with the tap alone.
    request.answer({}, {{"cityinvestment",
                         {{"1.1",
                           {{"cd_id", 1},
                            {"completion_ts", serverTime() + 86400},
                            {"deposit_items", {{"cur_favor", 500}}},
                            {"vested_items", {{"cur_favor", 550}}}}}}}});
    client.advance(0.5);
    EXPECT_FALSE(screen.isOpen("build_treasury_new_deposit.rml"));
}

TEST_F(TreasuryTest, AShortBalanceOrARunningDepositSaysWhyAndSendsNothing) {
    openNewDeposit(50);
    EXPECT_TRUE(screen.hasClass("deposit_button", "disabled_btn"));
    // With 50 in hand the balance would put the upper bound below the lower one of 100. The
    // minimum wins, so the slider's range never turns inside out.
    EXPECT_EQ(attribute("slider", "max"), "100") << "the minimum wins";
    // Even the disabled button and the amount controls respond to a tap, with the reason. The
    // popup is closed in each round; otherwise the next round's check would pass on the one left
    // open.
    for (const char* control : {"deposit_button", "minus_btn", "plus_btn", "deposit_amount"}) {
        screen.tap(control);
        ASSERT_TRUE(screen.isOpen("error_popup.rml")) << control;
        EXPECT_NE(screen.text("description").find("not have enough gold"), std::string::npos) << control;
        Popup::Close("error_popup.rml");
        client.frame();
    }
    // A count of zero covers all four taps above, as none of them may reach the server.
    EXPECT_EQ(client.server().count("city/new_city_investment"), 0);

    closeAllNavDocuments();
    // A completion time ahead of the server's clock makes this a running deposit. The page is
    // closed first and opened anew, so that it is built with the investment present.
    syncRecord("cityinvestment", "1.1", {{"completion_ts", serverTime() + 100}});
    openNewDeposit(700);
    EXPECT_TRUE(screen.hasClass("deposit_button", "disabled_btn"));
    screen.tap("deposit_button");
    ASSERT_TRUE(screen.isOpen("error_popup.rml"));
    EXPECT_NE(screen.text("description").find("running already"), std::string::npos)
        << "the running deposit comes before the balance";
    EXPECT_EQ(client.server().count("city/new_city_investment"), 0);
}

TEST_F(TreasuryTest, TheKeyboardsAmountIsBoundedAndAFinishedDepositIsWithdrawn) {
    // The balance is well above the city maximum, so 1,000 is the bound that takes effect here.
    openNewDeposit(5000);
    screen.tap("deposit_amount");
    ASSERT_TRUE(screen.isOpen("keyboard_number_input.rml"));
    // The keyboard starts from the amount shown, 100, and appends the digit, which makes 1009.
    // Done then brings it down to the maximum.
    screen.type("kb_input", "9");
    screen.tap("kb_done");
    EXPECT_EQ(screen.text("deposit_amount"), "1,000") << "1009 is above the maximum";
    closeAllNavDocuments();

    // A completion time one second in the past makes the deposit finished, so the current-deposit
    // page offers withdrawal.
    syncRecord("cityinvestment", "1.1",
               {{"completion_ts", serverTime() - 1},
                {"deposit_items", {{"cur_favor", 500}}},
                {"vested_items", {{"cur_favor", 550}}}});
    client.frame();
    pushDocument("build_treasury_current_deposit.rml", {{"cd_id", 1}, {"location", 1}});
    client.advance(0.5);
    EXPECT_EQ(screen.text("gold_after_vest"), "550") << "what the investment says";
    EXPECT_EQ(screen.text("cert_time"), "Ready to claim");
    ASSERT_TRUE(screen.isVisible("withdraw_button"));
    screen.tap("withdraw_button");
    ScriptedRequest& withdraw = client.server().next("city/withdraw_city_investment");
    EXPECT_EQ(withdraw.params["location"_k].integer(), 1);
    EXPECT_EQ(withdraw.params["cd_id"_k].integer(), 1);
    // The first request is deliberately left unanswered. The count includes the one already taken
    // by next(), so it stays at 1 if the second tap is ignored.
    screen.tap("withdraw_button");
    EXPECT_EQ(client.server().count("city/withdraw_city_investment"), 1) << "the button waits for the answer";
}

TEST_F(TreasuryTest, CellsShowTheirDepositsStateAndLockedOnesOfferTheUnlockPopup) {
    // Level 1 opens deposit 1 but not deposit 2, which gives one cell of each kind.
    syncBuilding(11, "building_u_treasury", 1);
    client.frame();
    // Renders a cell straight to text without a page. The checks below therefore search for class
    // names and handlers exactly as the markup writes them.
    const auto cell = [](const CertificateDeposit& shown, const Ref<Investment>& investment) {
        return TreasuryVariant::getCellRML(nullptr, shown, investment).str();
    };
    const std::string none = cell(deposit(1), nullptr);
    EXPECT_NE(none.find("time_bar hide"), std::string::npos);
    EXPECT_NE(none.find("checkmark hide"), std::string::npos);
    // The expected handler is built by the same helpers as the page's markup, so quoting and
    // escaping match.
    EXPECT_NE(none.find(markup("onclick='{}'", scriptHandler("clickCell", 1)).str()), std::string::npos);
    EXPECT_NE(none.find("treasury_lock_icon hide"), std::string::npos);
    const std::string locked = cell(deposit(2), nullptr);
    EXPECT_EQ(locked.find("treasury_lock_icon hide"), std::string::npos) << "it needs treasury level 2";
    EXPECT_NE(locked.find(markup("onclick='{}'", scriptHandler("showUnlockPopup", 2)).str()), std::string::npos);

    syncRecord("cityinvestment", "1.1", {{"completion_ts", serverTime() + 100}});
    client.frame();
    const Ref<Investment> running = CityInvestmentHelper::GetActiveInvestmentOnDepositId(City::current(), 1, 1);
    // The closing quote straight after the class name proves that no hide class follows it.
    EXPECT_NE(cell(deposit(1), running).find("time_bar '"), std::string::npos);
    // Skipping 101 seconds passes the 100 set above. The same investment reference is rendered
    // again, so the finished state comes from the clock and not from a new record.
    client.skip(101);
    const std::string finished = cell(deposit(1), running);
    EXPECT_NE(finished.find("checkmark '"), std::string::npos);
    EXPECT_NE(finished.find("cell_arrow invisibility"), std::string::npos);

    std::vector<int> listed;
    for (const CertificateDeposit* each : TreasuryVariant::getSortedDeposits(1))
        listed.push_back(each->id());
    EXPECT_EQ(listed, (std::vector<int>{1, 2})) << "the split options and speed-up deposits are not the treasury's";
}

TEST_F(TreasuryTest, ASpeedUpDepositHandsItsAwardTimeToTheSelectionPopup) {
    syncBuilding(11, "building_u_speedup_treasury", 1);
    syncRecord("EmpireInventory", std::to_string(FavorItem::GetByUID("pi_speedup_60m")->id()),
               {{"item_id", FavorItem::GetByUID("pi_speedup_60m")->id()}, {"item_count", 3}});
    // Three one-hour speed-ups are owned, more than the single one this deposit needs.
    client.frame();
    pushDocument("build_treasury_new_deposit.rml", {{"cd_id", 3}, {"location", 2}});
    client.advance(0.5);
    screen.tap("deposit_button");
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen("speedup_treasury_tableview_popup.rml"));
    const Value data = screen.document("speedup_treasury_tableview_popup.rml")->GetData();
    // The award comes to 9000 seconds, two hours and two quarters, against the 3600 that the
    // player has to put in.
    EXPECT_EQ(data["total_award_time"_k].number(), 2 * 3600 + 2 * 900);
    EXPECT_EQ(data["required_time"_k].number(), 3600);
    // One tap adds one hour, 3600 seconds, which meets the required time exactly and leaves
    // nothing to be paid in favor.
    screen.tap("speedup_add_0");
    screen.tap("deposit_btn");
    ScriptedRequest& request = client.server().next("city/new_city_investment");
    EXPECT_EQ(request.json("deposit_items")["pi_speedup_60m"_k].number(), 1);
    EXPECT_EQ(request.params["client_favor_cost"_k].number(), 0) << "one hour covers the deposit";
}

TEST_F(TreasuryTest, ASpeedUpDepositAnsweredAtOnceLeadsBackToTheTreasuryPage) {
    // The selection popup closes as it sends the deposit; an answer that comes within that same frame, as a quick
    // server's may on a busy machine, must still close the deposit page rather than the popup that already went.
    syncBuilding(11, "building_u_speedup_treasury", 1);
    syncRecord("EmpireInventory", std::to_string(FavorItem::GetByUID("pi_speedup_60m")->id()),
               {{"item_id", FavorItem::GetByUID("pi_speedup_60m")->id()}, {"item_count", 3}});
    client.frame();
    // Going through the treasury page builds the full stack of treasury, deposit page and popup,
    // so the last check can tell which of them remains.
    pushDocument("build_treasury_upgrade.rml", {{"uid", "building_u_speedup_treasury"}, {"treasury_type", 2}});
    client.advance(0.5);
    ASSERT_TRUE(screen.isVisible("cell_3"));
    screen.tap("cell_3");
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen("build_treasury_new_deposit.rml"));
    screen.tap("deposit_button");
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen("speedup_treasury_tableview_popup.rml"));
    // A handler installed before the tap answers as the request arrives, whereas next() would
    // answer only after the tap had been processed.
    client.server().on("city/new_city_investment", [](ScriptedRequest& request) { request.answer(); });
    screen.tap("speedup_add_0");
    screen.tap("deposit_btn");
    client.advance(0.5);
    EXPECT_EQ(client.server().count("city/new_city_investment"), 1);
    EXPECT_FALSE(screen.isOpen("speedup_treasury_tableview_popup.rml"));
    // On failure the message lists the open documents, which shows which page was closed in place
    // of this one.
    EXPECT_FALSE(screen.isOpen("build_treasury_new_deposit.rml")) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isVisible("cell_3")) << "the treasury page shows again";
}

} // namespace
} // namespace veldrane
