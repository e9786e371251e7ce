/*
 * Checks that the shop's view state follows both the sales it lists and the places chosen in it.
 * In-app sales are synced directly, while the shop's own sales arrive as the answer to a sync/get
 * request, so each test takes the state first and answers afterwards. Choosing a tab refills the
 * subtabs, and choosing a subtab refills the sales, all through watched values that the tests read
 * again after each change. A state is shut down at the end of its test.
 */
#include "framework/data/Watcher.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/shop/DvcShop.h"
#include "game/store/shop/DvcShopUIState.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class ShopStateTest : public testing::Test {
protected:
    ShopStateTest() { syncPlainPlayer(); }

    // The tab goes in as a one-entry list in text form: storefronttab_deals becomes
    // ["storefronttab_deals"].
    static void syncSale(std::int64_t fpId, std::string_view tab, double viewOrder) {
        syncRecord("empireinappsale", std::to_string(fpId),
                   {{"fp_id", fpId},
                    {"status", 1},
                    {"remaining", 1},
                    {"starts", serverTime() - 10},
                    {"expires", serverTime() + 100},
                    {"allowed_formats", "1"},
                    {"view_order", viewOrder},
                    {"store_id", 1001},
                    {"gold_store_tabs", "[\"" + std::string(tab) + "\"]"}});
    }
    /// The shop's sales as the server answers their fetch: all visible but those named.
    void answerShop(std::initializer_list<std::string_view> hidden = {}) {
        Value deltas = Value::map();
        for (const char* uid : {"dvc_sale_speedups", "dvc_sale_build_speedups", "dvc_sale_food"}) {
            const bool shown = std::find(hidden.begin(), hidden.end(), uid) == hidden.end();
            deltas.set(Key(uid), {{"uid", uid}, {"visible_code_pass", shown}, {"purchasable_code_pass", true}});
        }
        // The request must already be waiting when this is called. The frame after the answer lets
        // the state take in the new sales.
        client.server().next("sync/get").answer({}, {{"dvcshopusersale", deltas}});
        client.frame();
    }
    static std::vector<std::string> texts(const Watcher& list, Key field) {
        std::vector<std::string> found;
        for (const Value& item : list.items())
            found.push_back(item[field].text());
        return found;
    }
    // The value must hold a Watcher, and each entry a DvcShopSale under sale_def, as neither is
    // checked before use.
    static std::vector<std::string> saleUids(const Value& list) {
        std::vector<std::string> found;
        for (const Value& entry : list.as<Watcher>()->items())
            found.push_back(entry["sale_def"_k].as<const DvcShopSale>()->uid());
        return found;
    }

    TestClient client{{.game = true}};
};

TEST_F(ShopStateTest, InAppTabsStandAtThePlaceholderInTheirSalesOrderBesideTheShopsOwnTabs) {
    // Synced in the opposite order to the one expected, so the tabs can only come out right by
    // view_order: 2 for the hard tab, shown as Offers, before 5 for the deals.
    syncSale(1, "storefronttab_deals", 5);
    syncSale(2, "storefronttab_hard", 2);
    const DvcShopUIState::State state = DvcShopUIState::GetState();
    answerShop();
    EXPECT_EQ(texts(*state.tabs, "text"_k), (std::vector<std::string>{"Offers", "Deals", "dvc_tab_items_name"}));
    EXPECT_TRUE(state.tab_state->get("is_iap_tab"_k).truthy());
    const Value firstList = state.subtab_state->get("iap_sales"_k);
    ASSERT_EQ(firstList.as<Watcher>()->size(), 1u);

    // Places count from 1, so 3 is the shop's own tab after the two in-app ones. The states below
    // it refill at once, without a frame.
    state.tab_state->set("selected"_k, 3);
    EXPECT_FALSE(state.tab_state->get("is_iap_tab"_k).truthy());
    EXPECT_EQ(texts(*state.tab_state->get("subtabs"_k).as<Watcher>(), "text"_k),
              (std::vector<std::string>{"dvc_subtab_boosts_name", "dvc_subtab_resources_name"}));
    // Two sales of equal priority both keep their places, in the order of their uids.
    EXPECT_EQ(saleUids(state.subtab_state->get("dvc_sales"_k)),
              (std::vector<std::string>{"dvc_sale_build_speedups", "dvc_sale_speedups", "dvc_sale_food"}));
    EXPECT_EQ(state.subtab_state->get("description"_k).text(), "Speed-ups and boosts.");

    state.subtab_state->set("selected"_k, 2);
    EXPECT_EQ(saleUids(state.subtab_state->get("dvc_sales"_k)), (std::vector<std::string>{"dvc_sale_food"}))
        << "a sale listed under two subtabs shows in both";

    // The subtab choice was 2 until now, so the reset to 1 can be seen.
    state.tab_state->set("selected"_k, 1);
    EXPECT_EQ(state.subtab_state->get("selected"_k).integer(), 1) << "another tab starts at its first subtab";
    EXPECT_NE(state.subtab_state->get("iap_sales"_k), firstList) << "and gets a list of its own";
    state.shutdown();
}

TEST_F(ShopStateTest, ASaleThatTurnsInvisibleLeavesItsSubtabsAndAnEmptySubtabLeavesItsTab) {
    const DvcShopUIState::State state = DvcShopUIState::GetState();
    // The food sale alone stays visible. As it is listed under both subtabs, both remain, and
    // hiding it further down empties the two together and takes the tab with them.
    answerShop({"dvc_sale_speedups", "dvc_sale_build_speedups"});
    client.frame();
    ASSERT_EQ(texts(*state.tabs, "text"_k), std::vector<std::string>{"dvc_tab_items_name"})
        << "no in-app sales, no in-app tab";
    ASSERT_TRUE(state.tab_state->get("subtabs"_k).as<Watcher>()) << "the tab that came at the chosen place is chosen";
    EXPECT_EQ(texts(*state.tab_state->get("subtabs"_k).as<Watcher>(), "text"_k),
              (std::vector<std::string>{"dvc_subtab_boosts_name", "dvc_subtab_resources_name"}));

    syncRecord("dvcshopusersale", "dvc_sale_food",
               {{"uid", "dvc_sale_food"}, {"visible_code_pass", false}, {"purchasable_code_pass", true}});
    client.frame();
    EXPECT_TRUE(state.tabs->empty()) << "its last sale gone, the tab went too";

    // Both sales are invisible at this point, so the picked list starts empty, yet it goes on
    // following them.
    const DvcShopUIState::Picked picked = DvcShopUIState::PickDvcSalesByUids(
        {DvcShopSale::GetByUID("dvc_sale_food"), DvcShopSale::GetByUID("dvc_sale_speedups")});
    EXPECT_TRUE(picked.w_sales->empty());
    // Making one of the two visible brings it into the list already handed out, with no second
    // pick.
    syncRecord("dvcshopusersale", "dvc_sale_speedups",
               {{"uid", "dvc_sale_speedups"}, {"visible_code_pass", true}, {"purchasable_code_pass", true}});
    client.frame();
    EXPECT_EQ(picked.w_sales->size(), 1u);
    picked.shutdown();
    state.shutdown();
}

} // namespace
} // namespace veldrane
