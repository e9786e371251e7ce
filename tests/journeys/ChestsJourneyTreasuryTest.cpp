/*
 * Walks a running client through the treasury, club and speed-up screens while the sandbox plants
 * records, fails chosen requests and moves the clock. Results are checked from several sides: the
 * text on the screen, the client's models and the list of requests sent. A journey has to reach
 * the game before the current user and city are used. Planted records arrive later, so the tests
 * wait until the client shows them before opening a page that depends on them. Waits that later
 * steps need are fatal, while plain value checks let the test go on.
 */
#include "support/ChestsJourney.h"

// Chests and the treasury: deposits, the club sale's subscriptions and the speed-up treasury.

namespace veldrane {
namespace {

/// Where the treasury runs its deposits side by side, a day's deposit and a week's run at once, each on its own cell
/// with its own term, and the day's is withdrawn while the week's runs on.
TEST(ChestsJourney, TwoDepositsRunSideBySideWhereTheTreasuryRunsThemAtOnce) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    // Level 2 matters, because at level 1 the second deposit is listed but locked. The feature's
    // record holds a time one second behind the server's, so it counts as begun as soon as the
    // client receives it.
    journey.sandbox.setRecords(
        user, {{"building", {{"1.20", {{"building_id", 16}, {"level", 2}}}}},
               {"GameFeatureCohort", {{"Global", {{"TreasuryConcurrentFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] {
            return City::current()->getCityBonus("unlock_treasury") > 0 &&
                   GameFeatureProvince::isActive("TreasuryConcurrentFeature");
        },
        kPatience));
    // Looked up by deposit id on each call and not kept, because the same lambda later has to show
    // that one deposit is gone while the other remains.
    const auto running = [](int depositId) {
        return CityInvestmentConcurrentTimer::GetForCity(City::current(), CertificateDeposit::kTreasury, depositId);
    };
    // An empty string covers a missing cell, a missing timer and a hidden time bar alike. The
    // waits can therefore poll through a redraw of the page, and a cell without a term never
    // passes for a running one.
    const auto cellTimer = [&](int depositId) {
        const Ref<rml::Element> cell = screen.find("cell_" + std::to_string(depositId));
        const Ref<rml::Element> timer = cell ? cell->GetElementById("timerbar_text") : nullptr;
        return timer && !cell->GetElementById("timebar")->IsClassSet("hide") ? timer->GetInnerText() : std::string();
    };
    const double favorBefore = User::current()->favor();
    BuildingDocuments::TryShow("building_u_treasury", {}, {}, {{"skip_radial_menu", true}});
    // The second round repeats the steps of the first while deposit 1 is already running, which is
    // the point of the test: a treasury without the feature answers a second deposit with an
    // error.
    for (const int depositId : {1, 2}) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_" + std::to_string(depositId)); }, kPatience));
        screen.tap("cell_" + std::to_string(depositId));
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_new_deposit.rml"); }, kPatience))
            << "deposit " << depositId << " offers a new deposit while the other runs";
        // The value is set on the slider and also sent as a change event, as a drag would report
        // it to the page. The deposit button then loses its disabled class, which the next wait
        // looks for.
        screen.find("slider")->SetAttribute("value", 500);
        screen.find("slider")->DispatchEvent("change", {{"value", 500}});
        ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("deposit_button", "disabled_btn"); }, kPatience));
        screen.tap("deposit_button");
        // Two things are awaited: the timer proves that the deposit exists, and the closed page
        // uncovers the cells that the next round taps.
        ASSERT_TRUE(client.runUntil([&] { return bool(running(depositId)); }, kPatience)) << depositId;
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_treasury_new_deposit.rml"); }, kPatience));
    }
    // The lookup for a single deposit stays empty, since with the feature on both are found only
    // through the timers that carry a deposit id.
    EXPECT_FALSE(CityInvestment::GetForCity(City::current(), CertificateDeposit::kTreasury)) << "none runs alone";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore - 1000);
    // A day's term that has just begun reads a little under 24 hours, hence the "23:" at the
    // start. For the week's term it is enough that a text is there, as its format is not checked
    // here.
    ASSERT_TRUE(client.runUntil([&] { return cellTimer(1).starts_with("23:") && !cellTimer(2).empty(); }, kPatience))
        << cellTimer(1) << " / " << cellTimer(2);
    EXPECT_NE(cellTimer(1), cellTimer(2)) << "each cell counts its own term";
    client.frames(3);
    shoot("treasury_side_by_side");

    // A day and five seconds put the first deposit just past its end, while the second still has
    // nearly six of its seven days to run.
    journey.sandbox.advanceClock(86400 + 5);
    ASSERT_TRUE(client.runUntil([&] { return cellTimer(1) == "Ready to claim"; }, kPatience)) << cellTimer(1);
    EXPECT_NE(cellTimer(2), "Ready to claim") << "the week's runs on";
    // The second level of the treasury adds to the interest: the day's 500 come back as 560.
    const double vested = running(1)->vested_items().at("cur_favor");
    // 560 is 500 and 12 percent, against the 550 that a level 1 treasury pays in the next test.
    // The figure is read before the withdrawal, because running(1) is empty afterwards and could
    // no longer supply it.
    EXPECT_EQ(vested, 560);
    screen.tap("cell_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("withdraw_button"); }, kPatience));
    screen.tap("withdraw_button");
    ASSERT_TRUE(client.runUntil([&] { return !running(1); }, kPatience));
    EXPECT_TRUE(running(2));
    ASSERT_TRUE(client.settle());
    // Only the first deposit has come back: 1,000 went out and 560 returned, so the balance stands
    // 440 below the start, with the second 500 still held.
    EXPECT_EQ(User::current()->favor(), favorBefore - 1000 + vested);

    // The treasury's report of the collected deposit names it, with what went in and what came back.
    closeAllNavDocuments();
    ASSERT_TRUE(openReport(client, screen, localize("treasuryreport_subject"), "treasury_collect_report.rml"));
    EXPECT_EQ(screen.text("report_title"), localize("treasuryreport_heading"));
    EXPECT_EQ(screen.text("from_label"), localize("treasuryreport_title"));
    EXPECT_EQ(screen.text("deposit_name"), localize("certificate_favor_1_name"));
    // The expected text comes from the game's own item formatter, so the check follows the
    // language in use. A search is enough, since the field may hold more than the amount.
    EXPECT_NE(screen.text("deposited").find(*ComItemTitle::GetTitle("cur_favor", std::nullopt, 500)), std::string::npos)
        << screen.text("deposited");
    EXPECT_NE(screen.text("returned").find(*ComItemTitle::GetTitle("cur_favor", std::nullopt, 560)), std::string::npos)
        << screen.text("returned");
    client.frames(3);
    shoot("treasury_collect_report");
}

// Follows one deposit from the locked and teased information through amount entry, a failed and a
// successful start, direct calls to the server, the withdrawal and finally a purse that is too
// small. State carries over from block to block, so moving one changes what the next finds: the
// refusals for a running deposit need it to be active, and the check of the maximum needs it to be
// gone.
TEST(ChestsJourney, ADepositOf500At10PercentComesBackAs550AndTheServerChecksBoundsBalanceAndPrice) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    // The first building is the treasury at level 1, where a deposit earns 10 percent. The second
    // is the speed-up treasury, which deposit 3 belongs to; that deposit is tried further down by
    // a direct call.
    journey.sandbox.setRecords(
        user,
        {{"building", {{"1.20", {{"building_id", 16}, {"level", 1}}}, {"1.19", {{"building_id", 17}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_treasury") > 0; }, kPatience));

    BuildingDocuments::TryShow("building_u_treasury", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.find("cell_1") != nullptr; }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.find("cell_2")) << "listed, with its lock, until the treasury reaches level 2";
    client.frames(3);
    shoot("treasury_page");
    // Its information lists, level by level, the deposits with the most they take and the extra interest they earn.
    screen.tap("bot_more_info_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_information_popup.rml"); }, kPatience));
    client.frames(3);
    shoot("treasury_information");
    // The text is copied while the popup is open, because it is closed again before the teaser is
    // switched on.
    const std::string information = screen.text("popup_frame");
    EXPECT_NE(information.find("Level 3"), std::string::npos) << information;
    EXPECT_NE(information.find("5%"), std::string::npos) << "the third level's extra interest: " << information;
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_information_popup.rml"); }, kPatience));
    // While the kingdom keeps the third level's vault a surprise, that level's deposits show "???" for their figures.
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"TreasuryVaultTeaser", serverTime() - 1}}}}}});
    // The feature has to be active on the client before the popup is opened again, or the popup
    // could still be filled with the real figures.
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("TreasuryVaultTeaser"); }, kPatience));
    screen.tap("bot_more_info_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_information_popup.rml"); }, kPatience));
    // An open document does not yet prove that its rows are filled, so the wait is for the
    // question marks themselves, and the text is copied only then.
    ASSERT_TRUE(
        client.runUntil([&] { return screen.text("popup_frame").find("???") != std::string::npos; }, kPatience));
    const std::string teased = screen.text("popup_frame");
    EXPECT_NE(teased.find("Level 3"), std::string::npos) << teased;
    // The search is strict here: a figure such as 15% contains "5%" and would fail it too, so no
    // percentage ending in 5 may remain anywhere in the popup.
    EXPECT_EQ(teased.find("5%"), std::string::npos) << "the surprise shows its interest: " << teased;
    client.frames(3);
    shoot("treasury_information_teaser");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_information_popup.rml"); }, kPatience));
    // A false in place of the time turns the feature off again, and the wait keeps the rest of the
    // test from running under the teaser.
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"TreasuryVaultTeaser", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("TreasuryVaultTeaser"); }, kPatience));

    screen.tap("cell_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_new_deposit.rml"); }, kPatience));
    // The amount can be typed on the number pad, which keeps it within the deposit's bounds.
    screen.tap("deposit_amount");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("kb_input"); }, kPatience)) << "the number pad";
    // Selecting the old amount first makes the typed digits replace it. Without this, "700" would
    // be added to the digits already in the field.
    input::Input::GetInstance().pressKey(input::Key::SelectAll);
    screen.type("kb_input", "700");
    screen.tap("kb_done");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("deposit_amount") == "700"; }, kPatience))
        << screen.text("deposit_amount");
    // 700 and 10 percent make 770. The slider has to follow the pad, because both set the same
    // amount.
    EXPECT_EQ(screen.text("gold_after_vest"), "770");
    EXPECT_EQ(screen.find("slider")->GetAttribute("value"), "700");
    screen.tap("deposit_amount");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("kb_input"); }, kPatience));
    input::Input::GetInstance().pressKey(input::Key::SelectAll);
    screen.type("kb_input", "20");
    screen.tap("kb_done");
    // The 20 typed is not refused but raised to the deposit's minimum, so the page ends on 100.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("deposit_amount") == "100"; }, kPatience))
        << "below the deposit's minimum of 100: " << screen.text("deposit_amount");
    screen.find("slider")->SetAttribute("value", 500);
    screen.find("slider")->DispatchEvent("change", {{"value", 500}});
    // Read straight after the event with no frame in between, so the page has to work out the new
    // sum while it handles the event.
    EXPECT_EQ(screen.text("gold_after_vest"), "550");
    // The buttons beside the amount move it by one.
    screen.tap("plus_btn");
    client.frames(2);
    // One step up and one step down return the amount to 500, which the deposit below and its
    // expected balance rely on.
    EXPECT_EQ(screen.text("deposit_amount"), "501");
    screen.tap("minus_btn");
    client.frames(2);
    EXPECT_EQ(screen.text("deposit_amount"), "500");
    EXPECT_EQ(screen.text("gold_after_vest"), "550");
    client.frames(3);
    shoot("treasury_deposit");
    // This balance is the reference for the rest of the deposit's life: unchanged after the
    // failure, 500 lower while the deposit runs, and 50 higher after the withdrawal.
    const double favorBefore = User::current()->favor();
    // A deposit that the server fails takes no gold, and its button takes the next tap.
    journey.sandbox.fail({.match = "city/new_city_investment", .count = 1});
    screen.tap("deposit_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the server's error";
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    // That something did not happen cannot be waited for. Settling first gives a late deposit or a
    // late charge the chance to show up before the two checks that neither came.
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(treasuryDeposit());
    EXPECT_EQ(User::current()->favor(), favorBefore);
    EXPECT_TRUE(screen.isOpen("build_treasury_new_deposit.rml"));
    // The button has to be enabled again before the second tap. The failure was planted for a
    // single request, so this one reaches the server, and the amount is still 500 because the page
    // stayed open.
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("deposit_button", "disabled_btn"); }, kPatience));
    EXPECT_EQ(screen.text("deposit_amount"), "500");
    screen.tap("deposit_button");
    ASSERT_TRUE(client.runUntil([] { return bool(treasuryDeposit()); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(screen.isOpen("build_treasury_new_deposit.rml"));
    EXPECT_EQ(User::current()->favor(), favorBefore - 500);
    // The deposit carries its final sum from the start: 550 is stored while it still has a day to
    // run.
    EXPECT_EQ(treasuryDeposit()->vested_items().at("cur_favor"), 550);
    // The running deposit's page says that it runs when its amount is touched, and sends nothing.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_1"); }, kPatience));
    screen.tap("cell_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_current_deposit.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cancel_button"); }, kPatience));
    // Counts the requests for a new deposit so far, the failed one included. The count is compared
    // with an earlier reading of itself and not with a fixed number.
    const auto deposits = [&] { return std::ranges::count(journey.sandbox.requests(), "city/new_city_investment"); };
    const auto sent = deposits();
    for (const char* control : {"deposit_amount", "plus_btn"}) {
        screen.tap(control);
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << control;
        // The popup's data holds the key of the message, not the sentence shown to the player, so
        // this comparison does not depend on the language.
        EXPECT_EQ(Popup::GetPopup("error_popup.rml")->GetData()["description"_k].text(),
                  "active_deposit_error_message");
        EXPECT_FALSE(screen.isVisible("kb_input"));
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    }
    EXPECT_EQ(deposits(), sent);
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_treasury_current_deposit.rml"); }, kPatience));

    // From here the requests go to the server directly, past the pages that would have stopped
    // them, and the answer is compared by its error key. Both calls for deposit 1 need it to be
    // running and unfinished, so they come before the clock is moved.
    EXPECT_EQ(call(client, "new_city_investment", {{"cd_id", 1}, {"deposit_items", Value{{"cur_favor", 200}}}}),
              "active_deposit_error_message");
    EXPECT_EQ(call(client, "withdraw_city_investment", {{"location", 1}, {"cd_id", 1}}), "treasury_error_not_finished");
    // With no speed-ups given and a client price of 0, the whole hour would have to be bought for
    // nothing. The server compares the price with its own and refuses.
    EXPECT_EQ(
        call(client, "new_city_investment", {{"cd_id", 3}, {"deposit_items", Value::map()}, {"client_favor_cost", 0}}),
        "treasury_error_price")
        << "an hour of speed-up time is not free";

    // The deposit's cell counts its term down on the treasury page, and says when it can be claimed.
    const auto cellTimer = [&] {
        // The cell is looked up on each poll, since the page may draw its cells again. A missing
        // cell gives an empty text, which matches neither of the awaited ones, so the wait simply
        // goes on.
        const Ref<rml::Element> cell = screen.find("cell_1");
        const Ref<rml::Element> timer = cell ? cell->GetElementById("timerbar_text") : nullptr;
        return timer ? timer->GetInnerText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return cellTimer().starts_with("23:"); }, kPatience)) << cellTimer();
    journey.sandbox.advanceClock(86400 + 5);
    // The model has to be finished first, and the cell is then expected to say so. Waiting in this
    // order tells a late clock apart from a cell that was not redrawn.
    ASSERT_TRUE(client.runUntil([] { return treasuryDeposit() && treasuryDeposit()->isFinished(); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return cellTimer() == "Ready to claim"; }, kPatience)) << cellTimer();
    EXPECT_TRUE(screen.find("cell_2")->GetElementById("timebar")->IsClassSet("hide"))
        << "the deposit that holds nothing shows no term";
    client.frames(3);
    shoot("treasury_ready_to_claim");
    screen.tap("cell_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("withdraw_button"); }, kPatience));
    // A withdrawal that the server fails leaves the deposit where it was and gives the button back for another tap.
    const auto withdrawals = [&] {
        return std::ranges::count(journey.sandbox.requests(), "city/withdraw_city_investment");
    };
    // Taken before the failure is planted, so the failed request and the good one can be counted
    // separately from here.
    const auto withdrawn = withdrawals();
    journey.sandbox.fail({.match = "city/withdraw_city_investment", .count = 1});
    screen.tap("withdraw_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the server's error";
    // A failed request is counted like any other. One more than before shows that the tap sent a
    // single request and that the client did not repeat it unasked.
    EXPECT_EQ(withdrawals(), withdrawn + 1);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_TRUE(treasuryDeposit()) << "the deposit stays";
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("withdraw_button", "disabled_btn"); }, kPatience))
        << "the button is no longer busy";
    screen.tap("withdraw_button");
    ASSERT_TRUE(client.runUntil([] { return !treasuryDeposit(); }, kPatience));
    // Two requests in total, one for each tap: the failure led to no hidden retry and the second
    // tap was not sent twice.
    EXPECT_EQ(withdrawals(), withdrawn + 2);
    ASSERT_TRUE(client.settle());
    // 500 went out and 550 came back, so the player is 50 above the balance noted before the
    // deposit.
    EXPECT_EQ(User::current()->favor(), favorBefore + 50);
    // With the deposit withdrawn, the refusal for a running deposit no longer answers first, and
    // the check of the amount is reached.
    EXPECT_EQ(call(client, "new_city_investment", {{"cd_id", 1}, {"deposit_items", Value{{"cur_favor", 5000}}}}),
              "treasury_error_amount")
        << "above the treasury's maximum of 1,000";
    // Short of the minimum, a new deposit's button says so and sends nothing; its page leads to the store for more.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_1"); }, kPatience));
    // 50 lies below the minimum of 100. The client has to show this balance before the cell is
    // tapped, so that the page opens with too little gold and offers the way to the store.
    journey.sandbox.setRecords(user, {{"user", {{std::to_string(user), {{"favor", 50}}}}}});
    ASSERT_TRUE(client.runUntil([] { return User::current()->favor() == 50; }, kPatience));
    screen.tap("cell_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("get_btn"); }, kPatience));
    EXPECT_TRUE(screen.hasClass("deposit_button", "disabled_btn"));
    const auto before = deposits();
    // The disabled class does not swallow the tap: the button still answers, with a message in
    // place of a request. The count of requests has to stay as it was.
    screen.tap("deposit_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(Popup::GetPopup("error_popup.rml")->GetData()["description"_k].text(), "treasury_not_enough_gold");
    EXPECT_EQ(deposits(), before);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    screen.tap("get_btn");
    EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience));

    // The deposit that the treasury's next level opens tells so, and leads to the store's offer for the upgrade.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); }, kPatience));
    // The first press left the store and this one leaves the deposit's page, which brings the
    // treasury's cells back within reach.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_2"); }, kPatience))
        << testing::PrintToString(screen.documents());
    screen.tap("cell_2");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("unlock_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("title"), "Deposit locked");
    EXPECT_EQ(screen.text("bottom_desc"), "Upgrade the treasury to unlock this deposit.");
    EXPECT_FALSE(screen.text("top_desc").empty());
    client.frames(3);
    shoot("treasury_locked_deposit");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience));
    // An open store is not enough: its parameters have to name the sale it scrolls to. They are
    // polled because they may be set after the page is already open.
    EXPECT_TRUE(client.runUntil(
        [&] { return GoldStoreScene::getParams()["scroll_to_sale"_k].integer64() == kFavorSale; }, kPatience));
}

// Two schedules run through this test. The club pays by the day and is collected, while the item
// subscription claims on a timer that is a minute after a refusal, an hour for the club and half
// an hour for the Elite Club. The failures are planted before the notification that sets off the
// collect, and the purchase of the upgrade has to come after the hourly timer was checked.
TEST(ChestsJourney, TheClubSaleStartsASubscriptionWhoseDaysAreCollectedAndAnItemSubscriptionThatClaimsOnItsOwn) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kClubSale)); }, kPatience));
    // The store's price has to have arrived as well as the sale before the purchase is made, and
    // the purchase then waits for the player's answer to an alert.
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1007).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kClubSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return EmpireSubscription::IsActive(); }, kPatience));

    // The collect that the return to the foreground sends fails once, quietly, and is sent again.
    const auto collects = [&] {
        return std::ranges::count(journey.sandbox.requests(), "subscription/collect_subscription_reward");
    };
    const auto collectsBefore = collects();
    // The item subscription's first claim is turned away for coming too often: the client tries again a minute on.
    const auto claims = [&] {
        return std::ranges::count(journey.sandbox.requests(), "item_subscription/claim_rewards_and_get_time");
    };
    // The refusal comes with status 200 and an error in its body, so the client has to read the
    // answer to notice it. The collect below is failed without a body of its own, which takes the
    // other way to an error.
    journey.sandbox.fail({.match = "item_subscription/claim_rewards_and_get_time",
                          .status = 200,
                          .body = R"([{"type":"error","content":{"error":"rate_limited","reason":"rate_limit"}}])",
                          .count = 1});
    journey.sandbox.fail({.match = "subscription/collect_subscription_reward", .count = 1});
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<EmpireSubscription> club = EmpireSubscription::GetDisplayableSubscription();
            return club && club->period().row("payout_data"_k).row("1"_k).flag("collected"_k);
        },
        kPatience))
        << "the return to the foreground collects the first day";
    // At least two and not exactly two, because it is enough that the failed collect was followed
    // by another.
    EXPECT_GE(collects(), collectsBefore + 2) << "the failed collect and the one after it";
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml")) << "the failure shows nothing";

    // The timeout equal to the retry delay is what shows that the refusal was understood; a claim
    // that succeeded would have set about an hour instead.
    ASSERT_TRUE(client.runUntil(
        [&] {
            return claims() >= 1 &&
                   ItemSubscriptionController::GetTimeout() == ItemSubscriptionController::kRateLimitRetry;
        },
        kPatience))
        << "the claim a second after the subscriber came, turned away: " << claims() << " claims, timeout "
        << ItemSubscriptionController::GetTimeout().value_or(-1);
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml")) << "quietly";
    // One second past the retry delay, so the timer has run out and the second claim is sent. The
    // time of the last claim leaves zero only when a claim succeeds.
    client.advance(ItemSubscriptionController::kRateLimitRetry + 1);
    ASSERT_TRUE(client.runUntil(
        [] { return ItemSubscriptionSubscriber::Get(1) && ItemSubscriptionSubscriber::Get(1)->last_claimed_ts() > 0; },
        kPatience))
        << "the claim a minute on";
    EXPECT_GE(claims(), 2);
    const std::optional<double> next = ItemSubscriptionController::GetTimeout();
    ASSERT_TRUE(next);
    // The accepted range runs from 3,593 to 3,605 seconds, an hour with a little room for the time
    // that passes between the claim and this reading.
    EXPECT_GE(*next, 3600 - 5 - 2);
    EXPECT_LE(*next, 3600 + 5);

    client.advance(6);
    EXPECT_TRUE(journey.screen.isVisible("subs_button")) << "the HUD's icon of the subscription";
    EXPECT_TRUE(journey.screen.isVisible("subs_timer"));
    // "23:5" accepts 23:50 to 23:59, so up to about ten minutes may have passed since the club
    // began.
    EXPECT_TRUE(journey.screen.text("subs_timer").starts_with("23:5"))
        << "the next day's payout is a day after the club began: " << journey.screen.text("subs_timer");
    shoot("city_with_icons");
    journey.screen.tap("subs_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("daily_login_active_popup.rml"); }, kPatience));
    client.frames(3);
    EXPECT_EQ(journey.screen.text("current_index"), "Day 1");
    // The club ends at once when it is upgraded, and its upgrade section says that the better base rewards come.
    EXPECT_EQ(journey.screen.text("upgrade_desc"), localize("daily_login_upgrade_reward_desc_base_only"));
    shoot("daily_login_popup");

    // What the Elite Club would give is listed from the upgrade's section, over the popup.
    ASSERT_TRUE(journey.screen.isVisible("elite_btn"));
    journey.screen.tap("elite_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("elite_plus_popup.rml"); }, kPatience));
    client.frames(3);
    EXPECT_FALSE(journey.screen.childTexts("benefits").empty());
    shoot("daily_login_elite_plus");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("elite_plus_popup.rml"); }, kPatience));
    // The list was opened over this popup, which has to survive its closing because the upgrade
    // button tapped next is on it.
    EXPECT_TRUE(journey.screen.isOpen("daily_login_active_popup.rml"));

    // Its upgrade offers the Elite Club, which takes the club's place once bought.
    ASSERT_TRUE(journey.screen.isVisible("upgrade_btn"));
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience))
        << "the store, with the subscription's sale";
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1008).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kEliteSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(
        client.runUntil([] { return EmpireSubscription::IsRunning(SubscriptionReward::TYPE_ELITE); }, kPatience));
    EXPECT_TRUE(client.runUntil([] { return !EmpireSubscription::IsRunning(SubscriptionReward::TYPE_NORMAL); }));
    // Elite members' item subscription pays every half hour: the server says the next claim has come forward, and the
    // timer follows.
    EXPECT_TRUE(client.runUntil(
        [] {
            // The hourly timer was set shortly before, so it cannot have run down to half an hour
            // by itself. A value of 1,805 or less therefore shows that the upgrade moved the claim
            // forward.
            const std::optional<double> timeout = ItemSubscriptionController::GetTimeout();
            return timeout && *timeout <= 1800 + 5;
        },
        kPatience))
        << "the claim's timer after the upgrade: " << ItemSubscriptionController::GetTimeout().value_or(-1);
    const Ref<EmpireSubscription> elite = EmpireSubscription::GetDisplayableSubscription();
    ASSERT_TRUE(elite && elite->getSubscriptionReward());
    EXPECT_EQ(elite->getSubscriptionReward()->uid(), "subs_reward_elite");
    Popup::CloseAll();
    // At most three presses, and none once the store is gone, so a store that will not close
    // cannot hold the test in this loop. The wait for the HUD's icon afterwards catches that case.
    for (int back = 0; back < 3 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        client.frames(10);
    }
    ASSERT_TRUE(showsSoon(client, journey.screen, "subs_button"));
    journey.screen.tap("subs_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("daily_login_active_popup.rml"); }, kPatience));
    client.frames(3);
    EXPECT_EQ(journey.screen.text("daily_bonus_reward_name"), "Elite Club");
    shoot("daily_login_elite");

    // The popup lists what the running club gives.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("benefits_btn"); }, kPatience));
    journey.screen.tap("benefits_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return journey.screen.isOpen("daily_login_bonus_benefits_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.childTexts("benefits").empty());
    shoot("daily_login_benefits");
    journey.screen.tap("ok_button");
    EXPECT_TRUE(
        client.runUntil([&] { return !journey.screen.isOpen("daily_login_bonus_benefits_popup.rml"); }, kPatience));
    // Its elite button lists what the highest elite club gives.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("elite_btn"); }, kPatience));
    journey.screen.tap("elite_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("elite_plus_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.childTexts("benefits").empty());
    shoot("daily_login_elite_benefits");
    journey.screen.tap("ok_button");
    EXPECT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("elite_plus_popup.rml"); }, kPatience));

    // An hour on, the item subscription's timer has claimed again by itself and armed itself for the elite's half hour.
    const double claimed = ItemSubscriptionSubscriber::Get(1)->last_claimed_ts();
    const double quarters = FavorItem::GetByUID("pi_speedup_15m")->getCount();
    journey.sandbox.advanceClock(3600 + 10);
    // The server's clock and the client's own time move by the same 3,610 seconds, so the timer
    // runs out here when the claim is due there.
    client.skip(3600 + 10);
    ASSERT_TRUE(
        client.runUntil([&] { return ItemSubscriptionSubscriber::Get(1)->last_claimed_ts() > claimed; }, kPatience))
        << "the second claim";
    EXPECT_TRUE(
        client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_15m")->getCount() == quarters + 1; }, kPatience))
        << "each claim pays one speed-up of 15 minutes";
    ASSERT_TRUE(ItemSubscriptionController::GetTimeout());
    // The same margins as for the hour, now around 1,800 seconds: from 1,793 to 1,805.
    EXPECT_GE(*ItemSubscriptionController::GetTimeout(), 1800 - 5 - 2);
    EXPECT_LE(*ItemSubscriptionController::GetTimeout(), 1800 + 5);
}

// The test first splits its only one-hour speed-up and then spends some of the pieces on an hour's
// deposit, so the second half depends on the stock that the first leaves behind. Cancelling the
// deposit at the end has to restore that stock.
TEST(ChestsJourney, TheSpeedupTreasurySplitsAnHourIntoFiveMinuteSpeedups) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1.20", {{"building_id", 16}, {"level", 1}}}, {"1.18", {{"building_id", 17}, {"level", 1}}}}}});
    // This building's unlock is read through the hero bonus, unlike the treasury's, which the
    // other tests read through the city bonus.
    ASSERT_TRUE(
        client.runUntil([] { return City::current()->getHeroBonus("unlock_speedup_treasury") > 0; }, kPatience));
    const auto count = [](std::string_view uid) { return FavorItem::GetByUID(uid)->getCount(); };
    const double fiveMinutes = count("pi_speedup_5m");
    // Exactly one is needed, because the split is recognised further down by this count reaching
    // zero.
    ASSERT_EQ(count("pi_speedup_60m"), 1);

    // The player taps the speed-up treasury standing in the city.
    constexpr int kSpeedupTreasurySlot = 18;
    // The bonus can arrive before the city has drawn the building, so the slot is polled until it
    // shows the speed-up treasury. A click before that would hit whatever stands there.
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<RenderBuilding> shown = CityScene::GetInstance()->getRenderSlotById(kSpeedupTreasurySlot);
            return shown && shown->uid == "building_u_speedup_treasury";
        },
        kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    client.advance(0.4);
    CityScene::GetInstance()->clickTarget(kSpeedupTreasurySlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("split_button"); }, kPatience))
        << testing::PrintToString(screen.documents());
    screen.tap("split_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_speedup_5m"); }, kPatience));
    EXPECT_FALSE(screen.find("use_btn_pi_speedup_15m")) << "its option needs the treasury at level 2";
    screen.tap("use_btn_pi_speedup_5m");
    // The button ids mean different things on the two lists. On the first, the five-minute button
    // chose the size of the pieces; on this one, a button names the speed-up to split. That is why
    // 15 minutes is absent from the first at level 1 but offered here.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_speedup_60m"); }, kPatience))
        << "the speed-ups that split into five minutes";
    client.frames(3);
    shoot("speedup_split_confirm");
    EXPECT_TRUE(screen.isVisible("use_btn_pi_speedup_15m"));
    EXPECT_FALSE(screen.find("use_btn_pi_speedup_1m")) << "smaller than the pieces";
    screen.tap("use_btn_pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([&] { return count("pi_speedup_60m") == 0; }, kPatience));
    // 60 minutes in pieces of 5 make 12, added to those already owned.
    EXPECT_EQ(count("pi_speedup_5m"), fiveMinutes + 12);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_upgrade.rml"); }, kPatience))
        << "back at the speed-up treasury";

    // An hour's deposit: half of it in five-minute speed-ups, the rest bought, and then taken back before its term.
    const double gold = User::current()->favor();
    // Counted after the split, so it includes the 12 new pieces and is certain to cover the six
    // chosen below.
    const double beforeDeposit = count("pi_speedup_5m");
    const auto running = [] {
        return CityInvestmentHelper::GetActiveInvestmentOnDepositId(City::current(),
                                                                    CertificateDeposit::kSpeedupTreasury, 3);
    };
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_3"); }, kPatience));
    screen.tap("cell_3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_new_deposit.rml"); }, kPatience));
    screen.tap("deposit_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("speedup_treasury_tableview_popup.rml"); }, kPatience));
    // Closed, the selection sends nothing and gives the deposit button back.
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("speedup_treasury_tableview_popup.rml"); }, kPatience));
    ASSERT_TRUE(screen.isOpen("build_treasury_new_deposit.rml"));
    EXPECT_FALSE(screen.hasClass("deposit_button", "disabled_btn"));
    // No deposit may have started from the closed selection, and the same button has to open it
    // again.
    EXPECT_FALSE(running());
    screen.tap("deposit_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("speedup_treasury_tableview_popup.rml"); }, kPatience));
    std::string fiveMinuteRow;
    // The row is found by its localized name, so the test does not depend on the order of the
    // list. The loop ends at the first number without a row.
    for (int row = 0; screen.find("speedup_name_" + std::to_string(row)); ++row)
        if (screen.text("speedup_name_" + std::to_string(row)) == localize("pi_speedup_5m_name"))
            fiveMinuteRow = std::to_string(row);
    ASSERT_FALSE(fiveMinuteRow.empty()) << "the five-minute speed-ups are offered";
    // "Clear" takes back what was chosen.
    screen.tap("speedup_add_" + fiveMinuteRow);
    // One piece is 300 seconds. The expected text comes from the game's own formatter and so
    // follows the language in use.
    EXPECT_EQ(screen.text("chosen_time"), TimeFormatter::LocalizeTimeFormat(300));
    screen.tap("clear_btn");
    EXPECT_EQ(screen.text("chosen_time"), TimeFormatter::LocalizeTimeFormat(0));
    for (int i = 0; i < 6; ++i)
        screen.tap("speedup_add_" + fiveMinuteRow);
    // Six pieces of 300 seconds make 1,800, half of the hour. The other 1,800 seconds are what the
    // missing cost has to pay for.
    EXPECT_EQ(screen.text("chosen_time"), TimeFormatter::LocalizeTimeFormat(1800));
    EXPECT_NE(screen.text("missing_cost"), "0") << "the other half is bought";
    client.frames(3);
    shoot("speedup_treasury_selection");
    screen.tap("deposit_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(running()); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return count("pi_speedup_5m") == beforeDeposit - 6; }, kPatience));
    // Only a drop is checked and not a sum, as the price of the missing half hour is not fixed
    // here.
    EXPECT_LT(User::current()->favor(), gold);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_treasury_upgrade.rml"); }, kPatience));

    // The page draws its cells again for the running deposit.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cell_3"); }, kPatience))
        << testing::PrintToString(screen.documents()) << " cell " << bool(screen.find("cell_3")) << " uncovered "
        << screen.isUncovered("cell_3");
    screen.tap("cell_3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cancel_button"); }, kPatience));
    // A fatal check inside a lambda ends only the lambda, so the test itself would go on after a
    // missing confirmation. The waits that follow the two calls then fail in their turn.
    const auto cancelDeposit = [&] {
        screen.tap("cancel_button");
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("confirm_popup.rml"); }, kPatience));
        screen.tap("ok");
    };
    // A cancel that the server fails keeps the deposit running and gives the button back.
    journey.sandbox.fail({.match = "city/cancel_city_investment", .count = 1});
    // Only this first cancel meets the planted failure. The button has to lose its disabled class
    // before the second try, which then ends the deposit.
    cancelDeposit();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the server's error";
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_TRUE(running()) << "the deposit still runs";
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("cancel_button", "disabled_btn"); }, kPatience));
    cancelDeposit();
    ASSERT_TRUE(client.runUntil([&] { return !running(); }, kPatience));
    // The count returns to its value before the deposit, so the six pieces come back in full even
    // though the term was not served.
    EXPECT_TRUE(client.runUntil([&] { return count("pi_speedup_5m") == beforeDeposit; }, kPatience))
        << "the speed-ups come back";
}

} // namespace
} // namespace veldrane
