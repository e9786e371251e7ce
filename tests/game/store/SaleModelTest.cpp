/*
 * Syncs sale records into a test client and checks what the sale model, the store's view state,
 * the claim rules and the purchase flow make of them. The tests read the model back through its
 * static lookups or through the watched values of SalesData. Later syncs stand for server changes,
 * while expiries and requests need client.advance() or client.frame() to run first. Tab and subtab
 * ids count from 1 in display order, so the expected numbers follow from the view_order values.
 */
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesData.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "platform/app/ServerTime.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

class SaleModelTest : public testing::Test {
protected:
    SaleModelTest() { syncPlainPlayer(); }

    // Fills out a sale from the fields that matter to a test: by default it began 10 s ago, has
    // 100 s to go, one left, and format 1. A second call for the same id sends the defaults again,
    // new start and expiry included, so a change to a single field goes through syncRecord()
    // instead.
    static void syncSale(std::int64_t fpId, Value fields) {
        const double now = serverTime();
        const Value defaults = {{"fp_id", fpId},       {"status", 1},          {"remaining", 1},
                                {"starts", now - 10},  {"expires", now + 100}, {"allowed_formats", "1"},
                                {"view_id", "bundle"}, {"store_id", 1001},     {"voucher_version", "1"}};
        // A field that is present keeps its value even when that is 0, which is how a test asks
        // for a sold-out sale.
        for (const auto& [name, value] : defaults.fields())
            if (!fields[name].isPresent())
                fields.set(name, value);
        syncRecord("empireinappsale", std::to_string(fpId), fields);
    }
    static std::vector<std::int64_t> idsOf(const std::vector<Ref<EmpireInAppSale>>& sales) {
        std::vector<std::int64_t> ids;
        for (const Ref<EmpireInAppSale>& sale : sales)
            ids.push_back(sale->fp_id());
        return ids;
    }

    // Members are built before the constructor body runs, so the client already exists when
    // syncPlainPlayer() is called.
    TestClient client{{.game = true}};
};

TEST_F(SaleModelTest, ARenewingSaleRunsOneCycleAheadAtItsExpiryAndOneInItsLastCycleEnds) {
    const double now = serverTime();
    // Started 150 s ago with a cycle of 60 s: the current cycle began 30 s ago.
    syncSale(1, {{"starts", now - 150}, {"expires", now + 1}, {"auto_reschedule_every", 60}});
    // The next cycle boundary is at now + 30, and an end at now + 20 falls before it, so no
    // further cycle can start. Sale 1 has no end.
    syncSale(2, {{"starts", now - 150}, {"expires", now + 1}, {"auto_reschedule_every", 60}, {"ends", now + 20}});
    syncSale(3, {{"expires", now + 500}});
    EXPECT_DOUBLE_EQ(EmpireInAppSale::Get(1)->getThisCycleStart(), now - 30);
    EXPECT_FALSE(EmpireInAppSale::Get(1)->isLastCycle());
    EXPECT_TRUE(EmpireInAppSale::Get(2)->isLastCycle());

    client.advance(2);
    const Ref<EmpireInAppSale> renewed = EmpireInAppSale::Get(1);
    ASSERT_TRUE(renewed);
    // The renewed expiry is the end of the next cycle, not of the current one: the cycle that
    // began at now - 30 ends at now + 30, and the one after it at now + 90.
    EXPECT_NEAR(renewed->expires(), now - 30 + 120, 0.01);
    EXPECT_TRUE(renewed->isActive());
    EXPECT_FALSE(EmpireInAppSale::Get(2)) << "a sale in its last cycle ends at its expiry";
    EXPECT_EQ(idsOf(EmpireInAppSale::GetByFormat(FavorView::kFormatTraditional)).size(), 2u);
}

TEST_F(SaleModelTest, BeforeItsStartACycleBoundaryLiesBeforeTheStart) {
    const double now = serverTime();
    // Boundaries run backwards from the start as well: now + 50 - 60 gives now - 10. The cycle
    // count has to round down to -1, as rounding towards zero would give now + 50.
    syncSale(1, {{"starts", now + 50}, {"auto_reschedule_every", 60}});
    EXPECT_DOUBLE_EQ(EmpireInAppSale::Get(1)->getThisCycleStart(), now - 10);
}

TEST_F(SaleModelTest, TheTimerFollowsTheEarliestExpiryAsTheServerMovesIt) {
    const double now = serverTime();
    syncSale(1, {{"expires", now + 5}});
    // The server moves the expiry on after the timer was set.
    syncRecord("empireinappsale", "1", {{"expires", now + 50}});
    syncSale(2, {{"expires", now + 30}});
    // 6 s is past the first expiry of sale 1 but short of its moved one, so a timer left at 5 s
    // must not remove it. The next step makes 31 s, past sale 2 alone.
    client.advance(6);
    EXPECT_TRUE(EmpireInAppSale::Get(1));
    client.advance(25);
    EXPECT_FALSE(EmpireInAppSale::Get(2));
    EXPECT_TRUE(EmpireInAppSale::Get(1));
}

TEST_F(SaleModelTest, TheIndexTakesFormatsAsTextOrNumberAndKeepsSoldOutSalesOutOfTheTabs) {
    // Sold out but within its time, and listed under two formats: the format lookup still returns
    // it, while isActive() and the tabs do not count it.
    syncSale(1, {{"remaining", 0}, {"gold_store_tabs", R"(["storefronttab_hard"])"}, {"allowed_formats", "1,3"}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_hard"])"}});
    EXPECT_EQ(idsOf(EmpireInAppSale::GetByFormat(1.0)), idsOf(EmpireInAppSale::GetByFormat("1")));
    EXPECT_EQ(idsOf(EmpireInAppSale::GetByFormat("3")), std::vector<std::int64_t>{1});
    EXPECT_TRUE(EmpireInAppSale::GetByFormat("9").empty());
    EXPECT_FALSE(EmpireInAppSale::Get(1)->isActive());
    const auto tabs = EmpireInAppSale::GetTabs();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(idsOf(tabs[0].subtabs[0].sales), std::vector<std::int64_t>{2});
}

TEST_F(SaleModelTest, TabIdsOfBothFormsGiveTabsAndSubtabsOrderedByTheirLowestViewOrder) {
    struct Case {
        std::string id, tab, subtab;
        bool isVirtual;
    };
    // In these cases an id with at most one underscore names a whole tab, and its subtab is a
    // virtual one with _general added. With two or more, the last underscore divides tab from
    // subtab, so a_b_c_d gives the tab a_b_c.
    for (const Case& each :
         {Case{"storefronttab_hard", "storefronttab_hard", "storefronttab_hard_general", true},
          Case{"storefronttab", "storefronttab", "storefronttab_general", true},
          Case{"storefronttab_hard_tabone", "storefronttab_hard", "storefronttab_hard_tabone", false},
          Case{"a_b_c_d", "a_b_c", "a_b_c_d", false}}) {
        const EmpireInAppSale::TabName name = EmpireInAppSale::SplitTabId(each.id);
        EXPECT_EQ(name.tab, each.tab) << each.id;
        EXPECT_EQ(name.subtab, each.subtab) << each.id;
        EXPECT_EQ(name.is_virtual, each.isVirtual) << each.id;
    }
    syncSale(1, {{"view_order", 5}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    // The order comes as text here and as a number above; the deals tab takes 2, the lower of 5
    // and 2.
    syncSale(2, {{"view_order", "2"}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    syncSale(3, {{"view_order", 3}, {"gold_store_tabs", R"(["storefronttab_hard_tabone","storefronttab_hard"])"}});
    // A list that cannot be read puts the sale under no tab; otherwise its order of 1 would place
    // a tab first.
    syncSale(4, {{"view_order", 1}, {"gold_store_tabs", "not a list"}});
    const auto tabs = EmpireInAppSale::GetTabs();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].tab_name, "storefronttab_deals");
    EXPECT_EQ(tabs[0].view_order, 2);
    EXPECT_EQ(tabs[1].tab_id, 2);
    ASSERT_EQ(tabs[1].subtabs.size(), 2u);
    EXPECT_EQ(tabs[1].subtabs[1].sub_tab_id, 2);
}

/// A tab keeps its place and its choice when its first sale sells out: the sale leaves the list, and its order still
/// places the tab; a tab whose every sale is sold out goes.
TEST_F(SaleModelTest, ATabWhoseFirstSaleSellsOutKeepsItsPlaceAndStaysChosen) {
    setFeature("GoldStoreTabFeature");
    syncSale(1, {{"view_order", 1}, {"gold_store_tabs", R"(["storefronttab_hard"])"}});
    syncSale(2, {{"view_order", 2}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    syncSale(3, {{"view_order", 3}, {"gold_store_tabs", R"(["storefronttab_gemstore"])"}});
    // If the sold-out sale 2 no longer counted for the order, this 9 would put the deals behind
    // the gems at 3.
    syncSale(4, {{"view_order", 9}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    syncSale(5, {{"view_order", 0}, {"remaining", 0}, {"gold_store_tabs", R"(["storefronttab_exclusive"])"}});
    const auto names = [] {
        std::vector<std::string> names;
        for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs())
            names.push_back(tab.tab_name);
        return names;
    };
    const std::vector<std::string> order = {"storefronttab_hard", "storefronttab_deals", "storefronttab_gemstore"};
    ASSERT_EQ(names(), order) << "a tab of sold-out sales alone is not shown";
    const Ref<SalesData> data = make<SalesData>();
    // Place 2 is the deals tab. Its template branch is 0 and that of the gems is 1, so the branch
    // shows which tab is chosen.
    data->w()->set("tab_id"_k, 2);
    ASSERT_EQ(data->w()->get("store_template_branch"_k).integer(), 0);

    // Sends remaining alone, so sale 2 keeps its view_order of 2 and with it the place of the
    // deals.
    syncRecord("empireinappsale", "2", {{"remaining", 0}});
    EXPECT_EQ(names(), order);
    EXPECT_EQ(data->w()->get("tab_id"_k).integer(), 2);
    const Ref<Watcher> list = data->w()->get("list"_k).as<Watcher>();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0)["sale"_k].as<EmpireInAppSale>()->fp_id(), 4);

    // The deals' last sale sells out too: the tab goes, and the choice stays where it was, now the gems.
    syncRecord("empireinappsale", "4", {{"remaining", 0}});
    EXPECT_EQ(names(), (std::vector<std::string>{"storefronttab_hard", "storefronttab_gemstore"}));
    EXPECT_EQ(data->w()->get("store_template_branch"_k).integer(), 1);
    data->shutdown();
}

/// The tabs come in another order, as when the server gives a tab an earlier offer: the choice goes with its tab.
TEST_F(SaleModelTest, TheChosenTabAndSubtabAreFollowedByNameWhenTheTabsComeInAnotherOrder) {
    setFeature("GoldStoreTabFeature");
    syncSale(1, {{"view_order", 1}, {"gold_store_tabs", R"(["storefronttab_hard"])"}});
    syncSale(2, {{"view_order", 2}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    // The third part of the id makes this a weekly subtab of the deals. It comes second, as the
    // general subtab with sale 2 has the lower order.
    syncSale(3, {{"view_order", 3}, {"gold_store_tabs", R"(["storefronttab_deals_weekly"])"}});
    const Ref<SalesData> data = make<SalesData>();
    data->w()->set("tab_id"_k, 2);
    data->w()->set("sub_tab_id"_k, 2);
    ASSERT_EQ(data->w()->get("list"_k).as<Watcher>()->at(0)["sale"_k].as<EmpireInAppSale>()->fp_id(), 3);

    // Order 0 moves the deals ahead of the hard tab's 1, so the chosen tab goes from place 2 to 1.
    // The sale joins the general subtab, which was first already, so the weekly one stays at 2.
    syncSale(4, {{"view_order", 0}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    EXPECT_EQ(data->w()->get("tab_id"_k).integer(), 1) << "the deals come first now";
    EXPECT_EQ(data->w()->get("sub_tab_id"_k).integer(), 2);
    const Ref<Watcher> list = data->w()->get("list"_k).as<Watcher>();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0)["sale"_k].as<EmpireInAppSale>()->fp_id(), 3);
    data->shutdown();
}

TEST_F(SaleModelTest, SalesSortSoldOutLastAndByNumericViewOrder) {
    // As text, 10 would sort before 9; as numbers, sale 2 comes first.
    syncSale(1, {{"view_order", "10"}});
    syncSale(2, {{"view_order", "9"}});
    syncSale(3, {{"view_order", 1}, {"remaining", 0}});
    // With no view_order the sale goes behind those on sale that have one, but ahead of sale 3,
    // which is sold out and gains nothing from its order of 1.
    syncSale(4, {});
    SalesData::Sales sales = EmpireInAppSale::GetAll();
    SalesData::SortSales(sales);
    EXPECT_EQ(idsOf(sales), (std::vector<std::int64_t>{2, 1, 4, 3}));
}

TEST_F(SaleModelTest, TheEscapeFormShowsPlayersNamesAsTextAndDynamicElementsSetNoHandlers) {
    syncRecord("empire", "1", {{"name", "<b onclick='x'>Ash</b>"}});
    // Square brackets hold literal text in which {empire_name} is filled in, while a bare value is
    // a localisation key, so store_page_short_name shows as Store. The raw string below needs its
    // j delimiter because its text contains a closing parenthesis followed by a quote, which would
    // end a plain one.
    syncSale(1, {{"text_pairs", "title:[Hail {empire_name}],body:store_page_short_name"},
                 {"dynamic_elements", R"j({"body": {"class": "gold", "onclick": "close()"}})j"}});
    Screen screen(client);
    const Ref<UIDocument> page = screen.openMarkup("<div id='root'><div id='title'>x</div><div id='body'/></div>");
    EmpireInAppSale::Get(1)->renderDynamicSale(screen.find("root"));
    EXPECT_EQ(screen.text("title"), "Hail <b onclick='x'>Ash</b>");
    EXPECT_EQ(screen.text("body"), "Store");
    EXPECT_TRUE(screen.hasClass("body", "gold"));
    EXPECT_FALSE(screen.find("body")->HasAttribute("onclick"));
}

TEST_F(SaleModelTest, ClaimRulesAreMeasuredOnTheClient) {
    syncSale(7, {{"claim_status", SaleFormatUtils::PROGRESSION_SALE_CLAIMED}});
    // Spaces round keys and values are trimmed, the empty entry between the two commas is dropped,
    // and a key without a colon gets an empty value.
    const SaleFormatUtils::TextPairs met = SaleFormatUtils::ParseSaleTextPairs(" player_level : 1 ,, solo");
    EXPECT_EQ(met.at("player_level"), "1");
    EXPECT_EQ(met.at("solo"), "");
    // The rule is met and sale 7 is recorded as claimed, so it reads as unlocked. Sale 8 has no
    // record and reads as ready to claim.
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"player_level", "0"}}, 7),
              SaleFormatUtils::PROGRESSION_SALE_UNLOCKED);
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"player_level", "0"}}, 8),
              SaleFormatUtils::PROGRESSION_SALE_READY_TO_CLAIM);
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"campaign_level", "1"}}, 7),
              SaleFormatUtils::PROGRESSION_SALE_LOCKED);
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"player_level", "99"}}, 7),
              SaleFormatUtils::PROGRESSION_SALE_LOCKED);
    // A reward's claim follows its chain's lock: ready only once the chain's opt-in sale can be bought.
    syncSale(9, {{"claim_status", SaleFormatUtils::PROGRESSION_SALE_LOCKED}, {"enable_rule", "player_level:99"}});
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"player_level", "0"}}, 9),
              SaleFormatUtils::PROGRESSION_SALE_LOCKED);
    // claim_status is not among the helper's defaults, so the record still says locked. The result
    // changes because the enable rule is now met.
    syncSale(9, {{"enable_rule", "player_level:0"}});
    EXPECT_EQ(SaleFormatUtils::UpdateProgressionSaleLockedClaimStatus({{"player_level", "0"}}, 9),
              SaleFormatUtils::PROGRESSION_SALE_READY_TO_CLAIM);
}

TEST_F(SaleModelTest, AFreeSaleIsRedeemedAtOnceAndAPaidOneOnlyAfterTheTestStoreSignedIt) {
    // The paid path sends its request to this address with /purchase added, which is how it is
    // found below.
    platform::PurchaseService::GetInstance().testStoreUrl = "https://store.test/teststore";
    syncSale(1, {{"store_id", EmpireInAppSale::FREE_STORE_ID}, {"is_free", EmpireInAppSale::GIVEAWAY}});
    syncSale(2, {{"store_id", 1001}, {"text_pairs", "sale_text_title:sale_title_welcome_offer"}});
    PurchasingController& purchasing = PurchasingController::GetInstance();

    purchasing.purchase(1, "1");
    client.frame();
    ScriptedRequest& free = client.server().next("purchase/redeem");
    EXPECT_EQ(free.params["fp_id"], "1");
    EXPECT_FALSE(free.params["receipt"]);
    free.answer({}, Value{{"empireinappsale", Value{{"1", Value{{"remaining", 0}}}}}});
    client.frame();

    purchasing.purchase(2, "1");
    client.frame();
    ASSERT_TRUE(gfx::Alert::Top());
    // The dialog names the offer as its card does, not by the store's number.
    EXPECT_NE(localize("sale_title_welcome_offer"), "sale_title_welcome_offer");
    EXPECT_THAT(gfx::Alert::Top()->options().message,
                testing::HasSubstr("Buy " + localize("sale_title_welcome_offer")));
    EXPECT_THAT(gfx::Alert::Top()->options().message, testing::Not(testing::HasSubstr("1001")));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Cancel);
    client.frames(2);
    EXPECT_EQ(client.server().count("purchase/redeem"), 1) << "a cancelled purchase is not redeemed";
    EXPECT_FALSE(purchasing.isPurchasing());

    purchasing.purchase(2, "1");
    client.frame();
    // Confirming leads to the store first; the receipt in its reply is what the redeem request
    // then passes on.
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    client.frames(2);
    client.server()
        .next("https://store.test/teststore/purchase")
        .respond(R"({"receipt": "r.1", "transaction_id": "t"})");
    client.frames(2);
    ScriptedRequest& paid = client.server().next("purchase/redeem");
    EXPECT_EQ(paid.params["receipt"], "r.1");
    EXPECT_EQ(paid.params["store_id"], "1001");
    // A refused redeem has to end the purchase just as a cancel does, or isPurchasing() would stay
    // true.
    paid.fail("sale_error_receipt");
    client.allowLog("sale_error_receipt");
    client.frames(2);
    EXPECT_FALSE(purchasing.isPurchasing());
    EXPECT_EQ(EmpireInAppSale::Get(2)->remaining(), 1) << "a refused redeem changes nothing";
}

} // namespace
} // namespace veldrane
