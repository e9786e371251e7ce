/*
 * Checks the gold store as the player meets it: which sales its tabs, search and item filter show,
 * how its scene opens over another and gives way again, and how badges, countdowns and the streak
 * bar follow the data. Tests sync sale records, open the store through SalesGotoDestination or
 * PromotionController, run some frames and read the screen. Others need no page and work directly
 * on the search state, the badges or the event handler. Tests that open the store often make a
 * scene named Plain active first, which the store remembers by name and returns to when it closes.
 */
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/Watcher.h"
#include "framework/scene/Register.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/app/flow/GameFlowController.h"
#include "game/city/City.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldButtonBadge.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PromotionController.h"
#include "game/store/SalesData.h"
#include "game/store/SalesEventHandler.h"
#include "game/store/SalesGotoDestination.h"
#include "game/store/SalesNotificationController.h"
#include "game/store/SalesSearchUIState.h"
#include "game/store/formatter/BonusIconVariant.h"
#include "game/store/screens/ComSalesList.h"
#include "game/store/screens/GoldStorePageVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Document.h"
#include "support/LiveObjects.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace veldrane {
namespace {

class StoreScreensTest : public testing::Test {
protected:
    StoreScreensTest() { syncPlainPlayer(); }

    // Syncs a sale that can be shown right away: started 10 seconds ago, 100 more to run, one left
    // to buy, in the hard tab. The defaults are sent with every call, so a second call for the
    // same sale has to repeat what must not fall back to them, as the tests do with view_order and
    // gold_store_tabs.
    static void syncSale(std::int64_t fpId, const Value& extra) {
        Value fields = {{"fp_id", fpId},
                        {"status", 1},
                        {"remaining", 1},
                        {"starts", serverTime() - 10},
                        {"expires", serverTime() + 100},
                        {"allowed_formats", "1"},
                        {"store_id", 1001},
                        {"can_buy", true},
                        {"gold_store_tabs", R"(["storefronttab_hard"])"}};
        for (const auto& [name, value] : extra.fields())
            fields.set(name, value);
        syncRecord("empireinappsale", std::to_string(fpId), fields);
    }
    static Value contents(std::string_view uid) { return Value::list({{{"uid", uid}, {"amount", 2}}}); }
    static std::vector<std::int64_t> found(const Watcher& record) {
        std::vector<std::int64_t> ids;
        for (const Value& entry : record.get("sales_list"_k).items())
            ids.push_back(entry["sale"_k].as<EmpireInAppSale>()->fp_id());
        return ids;
    }

    /// A text of the sale's own document in the store's list.
    std::string saleText(std::int64_t fpId, std::string_view id) {
        // A sale lies in a document of its own: the cell, the frame in it, then the frame's
        // document. A step can be missing, as when the list has no cell for the sale, and (none)
        // tells that apart from an element that is there but empty.
        const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(fpId));
        const Ref<rml::Element> frame = cell ? cell->GetFirstChild() : nullptr;
        const Ref<rml::Document> document = frame ? frame->GetContentDocument() : nullptr;
        const Ref<rml::Element> element = document ? document->GetElementById(id) : nullptr;
        return element ? element->GetInnerText() : std::string("(none)");
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// Sales 1, 3 and 4 hold a speedup, but 3 cannot be bought and 4 stands in the gem store tab, which
// leaves sale 1 as the one result.
TEST_F(StoreScreensTest, ASearchRunsOnceAFifthOfASecondAfterTheLastKeyAndClearingShowsTheStartHint) {
    syncSale(1, {{"contents", contents("pi_speedup_5m")}});
    syncSale(2, {{"contents", contents("pi_food_50k")}});
    syncSale(3, {{"contents", contents("pi_speedup_5m")}, {"can_buy", false}});
    syncSale(4, {{"contents", contents("pi_speedup_5m")}, {"gold_store_tabs", R"(["storefronttab_gemstore"])"}});
    const SalesSearchUIState::State state = SalesSearchUIState::create_state();
    Watcher& record = *state.record;
    EXPECT_EQ(record.get("search_hint"_k).text(), "Type the name of an item to find the offers that hold it.");

    record.set("search_mode"_k, true);
    // This key would be searched at 0.2 seconds. The next one comes at 0.1 and moves the search to
    // 0.3: at 0.25 there is no result yet, and at 0.35 there is.
    record.set("search_text"_k, "s");
    client.advance(0.1);
    record.set("search_text"_k, "speed");
    client.advance(0.15);
    EXPECT_TRUE(found(record).empty()) << "the first text was never searched";
    client.advance(0.1);
    EXPECT_EQ(found(record), std::vector<std::int64_t>{1});
    EXPECT_EQ(record.get("search_hint"_k).text(), "1 offers found");

    record.set("search_text"_k, "nothing like it");
    client.advance(0.3);
    EXPECT_TRUE(found(record).empty());
    EXPECT_EQ(record.get("search_hint"_k).text(), "No offer holds that.");

    // Clearing the text resets the hint at once, with no time passing. The 0.3 seconds after it
    // would have been enough for the food search to run and list sale 2.
    record.set("search_text"_k, "food");
    record.set("search_text"_k, "");
    EXPECT_EQ(record.get("search_hint"_k).text(), "Type the name of an item to find the offers that hold it.");
    client.advance(0.3);
    EXPECT_TRUE(found(record).empty()) << "clearing cancels the pending search";
    state.shutdown();
}

TEST_F(StoreScreensTest, AContextualSearchStartsFromTheItem) {
    syncSale(1, {{"contents", contents("pi_food_50k")}});
    // Started with an item, the state comes up in search mode with the item's localized name as
    // its text. The results are there without the delay, as no time is advanced in this test.
    const SalesSearchUIState::State state = SalesSearchUIState::create_state(std::string("pi_food_50k"));
    EXPECT_TRUE(state.record->get("search_mode"_k).truthy());
    EXPECT_EQ(state.record->get("search_text"_k).text(), "50,000 Food");
    EXPECT_EQ(found(*state.record), std::vector<std::int64_t>{1});
    EXPECT_EQ(state.record->get("search_hint"_k).text(), "1 offers with 50,000 Food");
    state.shutdown();
}

TEST_F(StoreScreensTest, TheStoreReplacesTheSceneAndItsBackPressReturnsToIt) {
    syncSale(1, {{"contents", contents("pi_food_50k")}});
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    int badges = 0;
    const Connection badge = ZRNotificationCenter::GetInstance().addObserver(
        SalesGotoDestination::kRemoveBadgeNotification, [&badges] { ++badges; });
    const Ref<rml::Document> page = SalesGotoDestination::OpenGoldStore({{"referrer", 2}});
    ASSERT_TRUE(page);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    client.frame();
    EXPECT_TRUE(screen.find("sale_1"));
    // The second call returns no page because the store is already active, yet it posts the badge
    // notification as well: one from each call makes 2.
    EXPECT_FALSE(SalesGotoDestination::OpenGoldStore({})) << "a second opening reloads nothing";
    EXPECT_EQ(badges, 2);

    // False means that the scene has dealt with the press itself. One frame later the store's
    // scene is removed and not merely left, while lastScene still answers with the name it went
    // back to.
    EXPECT_FALSE(SceneManager::GetInstance().getActiveScene()->onBackPressed()) << "the press is the store's";
    client.frame();
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Plain");
    EXPECT_EQ(GoldStoreScene::lastScene(), "Plain");
    EXPECT_FALSE(SceneManager::GetInstance().getScene(GoldStoreScene::kName));
}

TEST_F(StoreScreensTest, AStoreWhoseSceneOfOriginWentMeanwhileClosesOntoTheCity) {
    SceneManager& scenes = SceneManager::GetInstance();
    scenes.addScene(make<SceneBase>("City"));
    const Ref<SceneBase> cave = make<SceneBase>("Cave");
    scenes.addScene(cave);
    scenes.setActiveScene("Cave");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    // The store remembers its origin by name, and the name outlives the scene. On the back press
    // Cave leads nowhere, so the store has to fall back to the city and still take its own scene
    // down.
    ASSERT_EQ(GoldStoreScene::lastScene(), "Cave");

    // The cave's owner takes its scene down behind the store, as a cave that ends while the store is open does.
    scenes.removeScene(cave);
    EXPECT_FALSE(scenes.getActiveScene()->onBackPressed());
    client.frame();
    EXPECT_EQ(scenes.getActiveSceneName(), "City");
    EXPECT_FALSE(scenes.getScene(GoldStoreScene::kName));
}

TEST_F(StoreScreensTest, APageOpenedFromTheStoreLeavesForTheDefaultSceneOnceTheStoreHasClosed) {
    client.writeContent("from_store.rml", "<rml><body><div id='content'/></body></rml>");
    SceneManager& scenes = SceneManager::GetInstance();
    Scenes::Register();
    scenes.initializeManagedScenes();
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    // Pushing the page switches to the navigation scene, which notes the store as the place to go
    // back to. The store is then opened again from that page, so each of the two has the other as
    // its way back.
    ASSERT_TRUE(pushDocument("from_store.rml"));
    ASSERT_EQ(scenes.getActiveSceneName(), UINavScene::GetName()) << "the page remembers the store to return to";

    // The store opened again from that page, and closed: it goes back to the page and its scene is gone.
    SalesGotoDestination::OpenGoldStore({});
    client.frame();
    GoldStoreScene::hide();
    client.frame();
    ASSERT_EQ(scenes.getActiveSceneName(), UINavScene::GetName());
    ASSERT_FALSE(scenes.getScene(GoldStoreScene::kName));

    // The page's way back names a store scene that is gone by now. Popping the page must end at
    // the default scene instead.
    popDocument();
    client.frame();
    EXPECT_EQ(scenes.getActiveSceneName(), SceneManager::GetDefaultSceneName());
}

TEST_F(StoreScreensTest, LeavingTheStoreForAnotherSceneLetsGoOfItsPageBeforeTheNextVisitLoadsOne) {
    syncSale(1, {{"contents", contents("pi_food_50k")}});
    SceneManager& scenes = SceneManager::GetInstance();
    Scenes::Register();
    scenes.initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    client.frame();
    LiveObjects objects;
    for (int visit = 0; visit < 3; ++visit) {
        ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
        client.frame();
        ASSERT_TRUE(screen.find("sale_1"));
        // The player leaves by the city's button rather than the store's own back button, so the scene stays.
        SceneManager::ShowDefaultScene();
        client.frames(2);
        // The scene stays because the store was left and not closed, but its page must be gone two
        // frames later. Pages that were kept alive would show as a count above 0 and add up over
        // the three visits.
        ASSERT_TRUE(scenes.getScene(GoldStoreScene::kName));
        // The census is read by class name, so renaming the page's class means changing this
        // string with it.
        EXPECT_EQ(objects.census()["GoldStorePage::Page"], 0u) << "after visit " << visit;
    }
}

TEST_F(StoreScreensTest, AGiveawayRaisesTheBadgeOfItsTabsOnly) {
    // Tabs 1, 2 and 3 are hard, deals and gems. Sale 1 is a giveaway in the first two. The gems
    // tab holds a sale that is no giveaway and a giveaway with nothing remaining, and neither
    // raises its badge.
    syncSale(1, {{"is_free", EmpireInAppSale::GIVEAWAY},
                 {"store_id", 1},
                 {"gold_store_tabs", R"(["storefronttab_hard","storefronttab_deals"])"}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_gems"])"}, {"view_order", 9}});
    syncSale(
        3,
        {{"is_free", EmpireInAppSale::GIVEAWAY}, {"remaining", 0}, {"gold_store_tabs", R"(["storefronttab_gems"])"}});
    SalesNotificationController& badges = SalesNotificationController::GetInstance();
    EXPECT_TRUE(badges.hasNotifications());
    EXPECT_TRUE(badges.getNotificationsForCategory(SalesNotificationController::Category{.tab = 1}));
    EXPECT_TRUE(badges.getNotificationsForCategory(SalesNotificationController::Category{.tab = 2}));
    EXPECT_FALSE(badges.getNotificationsForCategory(SalesNotificationController::Category{.tab = 3}));
    EXPECT_FALSE(badges.getNotificationsForCategory(SalesNotificationController::Category{.tab = 9}));
    EXPECT_FALSE(SalesNotificationController::ShouldShowBadgeForFeature()) << "the feature is off";
}

/// The store's button counts the rewards to claim, or marks a free gift; the store's opening takes the badge away until
/// what it says changes.
TEST_F(StoreScreensTest, TheGoldButtonsBadgeCountsTheRewardsToClaimAndGoesWhenTheStoreOpensUntilItChanges) {
    const Ref<UIDocument> page = screen.openMarkup("<div id='gold_button_badge' class='hide'/>");
    GoldButtonBadge badge{Subtree(page)};
    EXPECT_FALSE(screen.isVisible("gold_button_badge")) << "nothing to claim";

    syncSale(1, {{"is_free", EmpireInAppSale::GIVEAWAY}, {"store_id", 1}});
    EXPECT_EQ(screen.text("gold_button_badge"), "!");
    ZRNotificationCenter::GetInstance().post(SalesGotoDestination::kRemoveBadgeNotification);
    EXPECT_FALSE(screen.isVisible("gold_button_badge"));
    // The new view_order makes this a changed record but the same gift. The badge goes by what it
    // would say, not by whether the sale was synced again.
    syncSale(1, {{"is_free", EmpireInAppSale::GIVEAWAY}, {"store_id", 1}, {"view_order", 2}});
    EXPECT_FALSE(screen.isVisible("gold_button_badge")) << "the same gift, seen";

    // A day of a bought pack that can be claimed comes: the badge counts it.
    syncSale(2, {{"is_bundled", 3}, {"optin_sale", 3}, {"claim_starts", serverTime() - 5}});
    // The text goes from an exclamation mark to a number, and that change brings the hidden badge
    // back. The gift is still there but is not counted, so one claimable reward gives 1 and not 2.
    EXPECT_EQ(screen.text("gold_button_badge"), "1");
}

TEST_F(StoreScreensTest, WhatThePlayerSawAndSearchedIsReportedOnceEach) {
    syncSale(1, {{"contents", contents("pi_speedup_5m")}, {"view_order", 1}});
    syncSale(2, {{"contents", contents("pi_food_50k")}, {"view_order", 2}});
    setFeature("GoldStoreTabFeature");
    const Ref<GoldStoreSalesData> data = make<GoldStoreSalesData>();
    const SalesSearchUIState::State search = SalesSearchUIState::create_state();
    GoldStoreManager::GetInstance().beginVisit();
    const Ref<SalesEventHandler> events = make<SalesEventHandler>(data->w(), search.record);
    // The argument is a place in the list on show, counted from 1, and not an fp_id. Here the two
    // agree because view_order puts sale 1 first; in the food results further down, place 1 is
    // sale 2.
    events->onSaleVisible(1);
    events->onSaleVisible(1);
    events->onSaleVisible(2);
    EXPECT_EQ(GoldStoreManager::GetInstance().pending(), (std::vector<std::int64_t>{1, 2}));
    // Drops the requests made so far, so the counts below start from 0. They then add up: 2 for
    // the sales seen, 1 more for the search, and none at the shutdown.
    client.server().clear();

    search.record->set("search_mode"_k, true);
    client.frame();
    // One event for each of the two sales. Once reported they leave the pending list but still
    // count as seen, so sale 2 is not queued again when the search shows it.
    EXPECT_EQ(client.server().count("biclient/send_event"), 2) << "entering the search reports what was seen";
    search.record->set("search_text"_k, "food");
    client.advance(0.3);
    events->onSaleVisible(1);
    EXPECT_TRUE(GoldStoreManager::GetInstance().pending().empty()) << "the results' first, sale 2, was seen already";
    search.record->set("search_text"_k, "");
    client.frame();
    EXPECT_EQ(client.server().count("biclient/send_event"), 3) << "clearing reports the search";
    events->shutdown();
    search.shutdown();
    data->shutdown();
    client.frame();
    EXPECT_EQ(client.server().count("biclient/send_event"), 3) << "nothing new was seen";
}

TEST_F(StoreScreensTest, ARenewingSaleCountsDownOverItsExpiryAndAnEndedOneLeavesTheList) {
    const double now = serverTime();
    // Both sales end 10 seconds from now. Sale 1 renews every 60 seconds and sale 2 does not, and
    // that decides which of them is still listed after the end.
    syncSale(1, {{"starts", now - 50}, {"expires", now + 10}, {"auto_reschedule_every", 60}, {"view_order", 1}});
    syncSale(2, {{"expires", now + 10}, {"view_order", 2}});
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    EXPECT_EQ(saleText(1, "countdown_time"), "00:10");
    EXPECT_TRUE(screen.find("sale_2"));

    // Goes two seconds past both ends. The renewed sale then shows 01:58, or 118 seconds, which
    // puts its end at second 130: the old expiry at 10 with two cycles of 60 on top.
    client.advance(12);
    EXPECT_FALSE(screen.isVisible("sale_2")) << "the ended sale left the list";
    ASSERT_TRUE(screen.find("sale_1"));
    // At its expiry the client runs one cycle ahead until the server says otherwise.
    EXPECT_EQ(saleText(1, "countdown_time"), "01:58");
}

TEST_F(StoreScreensTest, TheSubscriptionOfferOpensTheStoreAtTheBestSubscriptionSale) {
    // Product 1005 has subscription days and 1001 has none, which is what makes sales 2 and 3
    // subscription offers. The sales themselves carry no more than the store id.
    platform::PurchaseService::GetInstance().deliverProducts(
        {{.storeId = "1001", .priceText = "$4.99", .price = 4.99},
         {.storeId = "1005", .priceText = "$9.99", .price = 9.99, .subscriptionDays = 30}});
    client.frame();
    syncSale(1, {{"view_order", 1}});
    syncSale(2, {{"view_order", 5}, {"store_id", 1005}});
    syncSale(3, {{"view_order", 3}, {"store_id", 1005}});
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    // Sale 1 has the lowest view_order but is no subscription. Of the other two, sale 3 with order
    // 3 comes before sale 2 with order 5, so the store is told to scroll to 3.
    PromotionController::showSubscriptionSale(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), GoldStoreScene::kName);
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 3);
}

TEST_F(StoreScreensTest, TheDailyLoginIconsFollowTheSubscriptionOnceTheStrongholdIsHighEnough) {
    syncBuilding(1, "building_u_stronghold", 3);
    // The cases are built around this level, so it is read back and asserted first: a minimum of 3
    // is just met, a minimum of 4 is missed by one.
    const int level = City::current()->highestLevelForBuilding("building_u_stronghold");
    ASSERT_EQ(level, 3);
    struct Case {
        int minimum;
        bool active;
        bool bonus;
        bool npu;
    };
    // At the required level one of the two icons shows, the bonus icon with the subscription and
    // the npu icon without it. Below that level neither does. The ready flag must not change the
    // choice, so each case is asked with both values.
    for (const Case& each : {Case{level, true, true, false}, Case{level, false, false, true},
                             Case{level + 1, true, false, false}, Case{level + 1, false, false, false}}) {
        SheetConstants::SetNamespace("DAILYLOGIN"_k, {{"MIN_STRONGHOLD_LEVEL", std::to_string(each.minimum)}});
        for (const bool ready : {false, true}) {
            EXPECT_EQ(BonusIconVariant::ShouldShowBonusIcon(each.active, ready), each.bonus) << each.minimum;
            EXPECT_EQ(BonusIconVariant::ShouldShowNpuIcon(each.active, ready), each.npu) << each.minimum;
        }
    }
    EXPECT_EQ(BonusIconVariant::GetDefaultActiveIconSource(), "sale_anim_dailybonusclub_off.xml");
}

TEST_F(StoreScreensTest, TheChosenTabKeepsItsOwnSalesWhenASaleChanges) {
    syncSale(1, {{"gold_store_tabs", R"(["storefronttab_hard"])"}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_deals"])"}, {"view_order", 5}});
    setFeature("GoldStoreTabFeature");
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    screen.tap("tab_2");
    client.frames(3);
    EXPECT_TRUE(screen.find("sale_2"));
    EXPECT_FALSE(screen.find("sale_1"));
    // Sale 2 changes and sale 3 is new, both in the chosen tab. The refresh has to take its sales
    // from that tab: sale 1 would appear if the list fell back to the hard tab or to the whole
    // store.
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_deals"])"}, {"view_order", 5}, {"remaining", 3}});
    syncSale(3, {{"gold_store_tabs", R"(["storefronttab_deals"])"}, {"view_order", 1}});
    client.frames(3);
    EXPECT_TRUE(screen.find("sale_2"));
    EXPECT_TRUE(screen.find("sale_3")) << "a new sale of the tab comes in";
    EXPECT_FALSE(screen.find("sale_1"));
}

TEST_F(StoreScreensTest, WithTheSharedBarsTheStoreShowsTheTopBarAndChangesTabsThroughTheTabBar) {
    GoldStorePageVariant::GetInstance().kBindTopNavBar = true;
    GoldStorePageVariant::GetInstance().kBindTabBar = true;
    syncSale(1, {{"gold_store_tabs", R"(["storefronttab_hard"])"}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_deals"])"}, {"view_order", 5}});
    setFeature("GoldStoreTabFeature");
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    EXPECT_TRUE(GoldStoreScene::getTopNavBarHeight()) << "the shared top bar is up";
    EXPECT_FALSE(screen.find("tab_2")) << "the page draws no row of its own";
    // The shared bar draws its row inside store_tabs and gives its tabs no tab_2 id, so the second
    // tab is reached by its place, child 1 counted from 0.
    const Ref<rml::Element> tabs = screen.find("store_tabs");
    const Ref<rml::Element> row = tabs ? tabs->GetFirstChild() : nullptr;
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetNumChildren(), 2u);
    screen.tap(row->GetChild(1));
    client.frames(3);
    EXPECT_TRUE(screen.find("sale_2"));
    EXPECT_FALSE(screen.find("sale_1"));

    GoldStoreScene::hide();
    client.frame();
    EXPECT_FALSE(GoldStoreScene::getTopNavBarHeight()) << "closing the store takes its top bar down";
}

TEST_F(StoreScreensTest, TheLoginStreakPopupWaitsForTheLoginSaleAndOpensOnceItCloses) {
    defineRow("LoginStreak", {{"id", 91},
                              {"uid", "streak_a"},
                              {"priority", 1},
                              {"steps", Value::list({{{"rewards", {{"pi_speedup_1m", 1}}}}})}});
    syncRecord("UserLoginStreak", "1", {{"streak_uid", "streak_a"}, {"streak_step", 1}, {"claimed", 0}});
    syncSale(1, {{"contextual_pages", "login"}});
    GameFlowController::getInstance();
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(PromotionController::launchLoginSale());
    EXPECT_TRUE(PromotionController::isLoginSaleActive());
    EXPECT_TRUE(PromotionController::flowHasControl());
    LoginStreakPopupController& streak = LoginStreakPopupController::GetInstance();
    // The row and the player's record above give the streak a step to show, so the sale alone
    // holds it back. Nothing here launches it a second time: the closing of the sale has to bring
    // it up.
    streak.legacyLaunch();
    EXPECT_FALSE(streak.isActive()) << "the sale holds the screen";

    EXPECT_FALSE(SceneManager::GetInstance().getActiveScene()->onBackPressed());
    client.frame();
    EXPECT_FALSE(PromotionController::isLoginSaleActive());
    EXPECT_TRUE(streak.isActive()) << "closing the login sale brings the streak";
}

TEST_F(StoreScreensTest, TheGemTabShowsEverySaleAsACardWhateverItsOwnLayout) {
    syncSale(1, {{"gold_store_tabs", R"(["storefronttab_hard"])"}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_gemstore"])"},
                 {"view_id", "bundle_card"},
                 {"view_order", 5},
                 {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 3}}})}});
    setFeature("GoldStoreTabFeature");
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    screen.tap("tab_2");
    client.frames(3);
    ASSERT_TRUE(screen.find("sale_2"));
    // The sale's view_id asks for a bundle card, but the gem tab sets its own look. The quantity
    // is the total of the contents: 3 times 50,000 is 150,000, and after the change to 4 it is
    // 200,000.
    EXPECT_TRUE(screen.find("sale_2")->IsClassSet("gem_card"));
    EXPECT_EQ(screen.text("gold_quantity"), "150,000");

    // A sale fetch that answers once the tab shows formats the same card again, which keeps what it shows.
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_gemstore"])"},
                 {"view_id", "bundle_card"},
                 {"view_order", 5},
                 {"remaining", 4},
                 {"contents", Value::list({{{"uid", "pi_food_50k"}, {"amount", 4}}})}});
    client.frames(3);
    ASSERT_TRUE(screen.find("gold_quantity")) << "the card stands empty";
    EXPECT_EQ(screen.text("gold_quantity"), "200,000");
}

TEST_F(StoreScreensTest, TheStoreOpensScrolledToTheSaleItWasOpenedFor) {
    // view_order follows the id, so sale 8 stands last in the list and the store has to scroll to
    // bring it into view.
    for (int fpId = 1; fpId <= 8; ++fpId)
        syncSale(fpId, {{"view_order", fpId}, {"contents", contents("pi_speedup_5m")}});
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    PromotionController::showFullScreen(8);
    client.frames(5);
    ASSERT_TRUE(screen.find("sale_8"));
    EXPECT_TRUE(screen.isUncovered("sale_8"));
    // The first sale has left the view; its cell may even have gone to another sale.
    EXPECT_FALSE(screen.isVisible("sale_1") && screen.isUncovered("sale_1"));
}

/// The store opened for an item shows the offers that hold it, in their own tabs, until the player asks for all.
TEST_F(StoreScreensTest, TheStoreOpenedForAnItemShowsTheOffersThatHoldItUntilThePlayerAsksForAll) {
    setFeature("GoldStoreTabFeature");
    syncSale(1, {{"view_order", 1}, {"contents", contents("pi_speedup_5m")}});
    syncSale(
        2,
        {{"view_order", 2}, {"contents", contents("pi_food_50k")}, {"gold_store_tabs", R"(["storefronttab_deals"])"}});
    syncSale(3, {{"view_order", 3}, {"contents", contents("pi_food_50k")}});
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    // Two of the three sales hold food, one in each tab, hence the count of 2. The tab chosen is
    // that of sale 2, which comes first by view_order, while sale 3 waits in the other one.
    PromotionController::ShowSalesByUid("pi_food_50k", 2);
    client.frames(5);
    EXPECT_TRUE(screen.isVisible("store_filter"));
    EXPECT_EQ(screen.text("store_filter_text"), "Offers that hold what you need: 2");
    EXPECT_FALSE(screen.find("sale_1"));
    EXPECT_TRUE(screen.find("sale_2")) << "the first tab of the offers found, chosen";
    EXPECT_TRUE(screen.find("tab_2")) << "each offer found stands in its own tab";

    // Clearing the filter goes back to the hard tab and to its full list, so sale 1, which holds
    // no food, shows next to sale 3.
    screen.tap("store_filter_clear");
    client.frames(5);
    EXPECT_FALSE(screen.isVisible("store_filter"));
    EXPECT_TRUE(screen.find("sale_1")) << "the tab chosen before, with every sale of it";
    EXPECT_TRUE(screen.find("sale_3"));
    EXPECT_TRUE(screen.find("tab_2"));

    // An item that no offer holds opens the whole store.
    GoldStoreScene::hide();
    // The sales hold speedups and food but no wood. An empty result must not leave the player with
    // an empty store, so the filter does not come up at all.
    PromotionController::ShowSalesByUid("pi_wood_1k", 2);
    client.frames(5);
    EXPECT_FALSE(screen.isVisible("store_filter"));
    EXPECT_TRUE(screen.find("sale_1"));
}

TEST_F(StoreScreensTest, TheTitleBarsSearchListsTheOffersThatHoldAnItemAsSalesAndItsBackButtonBringsTheTabsBack) {
    syncSale(1, {{"contents", contents("pi_speedup_5m")}});
    syncSale(2, {{"gold_store_tabs", R"(["storefronttab_gemstore"])"},
                 {"view_id", "bundle_card"},
                 {"view_order", 5},
                 {"contents", contents("pi_food_50k")}});
    setFeature("GoldStoreTabFeature");
    setFeature("SalesSearchFeature");
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    screen.tap("tab_2");
    client.frames(3);
    // Makes sure of the gem look before the search. Without that, its absence on the result and
    // its return after the back button would prove little.
    ASSERT_TRUE(screen.find("sale_2") && screen.find("sale_2")->IsClassSet("gem_card"));

    EXPECT_FALSE(screen.overlap("search_btn", "store_close")) << "a tap on the search closed the store";
    screen.tap("search_btn");
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("search_input"));
    EXPECT_FALSE(screen.isVisible("store_tabs"));
    screen.type("search_input", "speed");
    client.advance(1);
    ASSERT_TRUE(screen.find("sale_1"));
    EXPECT_FALSE(screen.find("sale_1")->IsClassSet("gem_card")) << "a result is a sale of its own layout";
    EXPECT_FALSE(screen.find("sale_2"));
    EXPECT_EQ(screen.text("search_hint"), "1 offers found");

    screen.tap("search_back");
    client.frames(3);
    EXPECT_TRUE(screen.isVisible("store_tabs"));
    ASSERT_TRUE(screen.find("sale_2"));
    EXPECT_TRUE(screen.find("sale_2")->IsClassSet("gem_card")) << "back on the gem tab";
}

TEST_F(StoreScreensTest, TheSpendingStreakLeadsTheSalesWhileItRunsAndFollowsTheScore) {
    syncSale(1, {{"contents", contents("pi_speedup_5m")}});
    setFeature("GoldStoreTabFeature");
    setFeature("SalesSearchFeature");
    SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
    SceneManager::GetInstance().setActiveScene("Plain");
    ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
    client.frame();
    EXPECT_FALSE(screen.find("streak_progress_bar")) << "no streak runs";

    // Score 2 of 4 is half the way, shown as 60 + 40 * 0.5 = 80 percent; score 3 gives 60 + 40 *
    // 0.75 = 90. The window is set anew on each call, so the streak runs for another 100 seconds.
    const auto streak = [](double score) {
        syncRecord("EmpireSpenderStreak", "1",
                   {{"streak_id", 1},
                    {"score", score},
                    {"prev_milestone", 0},
                    {"next_milestone", 4},
                    {"start_ts", serverTime() - 1},
                    {"end_ts", serverTime() + 100},
                    {"contents", Value::list({{{"cur_favor", 150}}})}});
    };
    const auto fill = [&] { return screen.find("bar_fill")->GetProperty("width"); };
    streak(2);
    client.frames(2);
    ASSERT_TRUE(screen.isVisible("streak_progress_bar"));
    // Half the way, shown with the bar's head start of 60 of 100.
    EXPECT_EQ(fill(), "80%");
    EXPECT_TRUE(screen.find("sale_1")) << "the sales follow the bar";
    streak(3);
    client.frames(2);
    EXPECT_EQ(fill(), "90%");
    screen.tap("chest");
    ASSERT_TRUE(screen.isOpen("spender_contents_popup.rml"));
    EXPECT_NE(screen.text("contents").find("150"), std::string::npos) << "what the streak's end pays";
    screen.tap("ok_button");
    client.frames(2);

    screen.tap("search_btn");
    client.frames(2);
    EXPECT_FALSE(screen.find("streak_progress_bar")) << "the search shows its results alone";
}

/// The sales lists that are alive, found among the objects made while it watches.
class SalesLists final : public ObjectWatcher {
public:
    // Registers this instance to be told of objects as they come and go, and passing null takes it
    // off again. Objects made earlier are not known to it, so it has to exist before the store
    // opens.
    SalesLists() { Object::Watch(this); }
    ~SalesLists() { Object::Watch(nullptr); }
    SalesLists(const SalesLists&) = delete;
    SalesLists& operator=(const SalesLists&) = delete;

    // Keeps the bare pointer without asking its type. That waits until countWrites, when the
    // objects are complete and dynamic_cast can see their real class.
    void began(const Object* object) override { _live.insert(object); }
    // Drops the pointer as the object goes, so countWrites meets no dead objects when it walks the
    // set.
    void ended(const Object* object) override { _live.erase(object); }

    /// Counts in `writes` each record that the lists take, each of which their markup draws whole again.
    Connections countWrites(int& writes) const {
        // Listens to the lists alive at the time of the call and not to later ones. The listeners
        // hold a reference to writes, so the caller declares the returned connections after it and
        // they go first.
        Connections counting;
        for (const Object* object : _live)
            if (const auto* list = dynamic_cast<const ComSalesList*>(object))
                counting += list->records()->addListener([&writes](const Watcher::Change&) { ++writes; });
        return counting;
    }

private:
    std::unordered_set<const Object*> _live;
};

TEST_F(StoreScreensTest, AChangedSaleIsFormattedAloneAndTheListDrawnOnceWithTheOthersInTheirPlaces) {
    const SalesLists lists;
    for (const bool tabs : {false, true}) {
        SCOPED_TRACE(tabs ? "with the store's tabs" : "without tabs");
        // Syncing all four again at the start of a round also undoes the round before: sale 1
        // returns from order 7 to 1, and sale 2 from 3 remaining to 5.
        for (int fpId = 1; fpId <= 4; ++fpId)
            syncSale(fpId, {{"view_id", "bundle_card"}, {"view_order", fpId}, {"remaining", 5}});
        setFeature("GoldStoreTabFeature", tabs);
        SceneManager::GetInstance().addScene(make<SceneBase>("Plain"));
        SceneManager::GetInstance().setActiveScene("Plain");
        ASSERT_TRUE(SalesGotoDestination::OpenGoldStore({}));
        client.frames(2);
        ASSERT_EQ(saleText(4, "sale_buy_limit"), "Limit: 5");
        int writes = 0;
        // Counting starts once the first drawing is done, so writes holds nothing but what the
        // changes below cause.
        const Connections counting = lists.countWrites(writes);

        // Sale 2 alone changes. A single write means that the others were not formatted again, and
        // the texts of sales 1 and 4 show that they are still drawn with what they had.
        syncSale(2, {{"view_id", "bundle_card"}, {"view_order", 2}, {"remaining", 3}});
        client.frames(2);
        EXPECT_EQ(saleText(2, "sale_buy_limit"), "Limit: 3");
        EXPECT_EQ(saleText(1, "sale_buy_limit"), "Limit: 5");
        EXPECT_EQ(saleText(4, "sale_buy_limit"), "Limit: 5");
        EXPECT_EQ(writes, 1) << "the one sale that changed is formatted, and the list drawn once";

        writes = 0;
        // Stays out of the list: its allowed_formats is 2 where the listed sales have 1, and it
        // names no tab.
        syncSale(9, {{"view_id", "bundle_card"}, {"allowed_formats", "2"}, {"gold_store_tabs", "[]"}});
        client.frames(2);
        EXPECT_EQ(writes, 0) << "a sale that the list does not hold draws nothing";
        EXPECT_FALSE(screen.find("sale_9"));

        // A sale that moves is drawn in its new place, and the others follow it up.
        syncSale(1, {{"view_id", "bundle_card"}, {"view_order", 7}, {"remaining", 5}});
        client.frames(2);
        // The list view places its cells, shown ones, from the top down.
        std::vector<Ref<rml::Element>> cells;
        // The children of the list need not stand in the order seen on screen and can include
        // hidden cells. The visible ones are picked by their id and sorted by their top edge
        // before the order is compared.
        for (const Ref<rml::Element>& cell : screen.find("sale_2")->GetParentNode()->Children())
            if (cell->GetId().starts_with("sale_") && cell->IsElementReallyVisible())
                cells.push_back(cell);
        stableSort(cells, [](const Ref<rml::Element>& a, const Ref<rml::Element>& b) {
            return a->GetAbsoluteTop() < b->GetAbsoluteTop();
        });
        std::vector<std::string> order;
        for (const Ref<rml::Element>& cell : cells)
            order.push_back(cell->GetId());
        EXPECT_EQ(order, (std::vector<std::string>{"sale_2", "sale_3", "sale_4", "sale_1"}));
        EXPECT_EQ(saleText(1, "sale_buy_limit"), "Limit: 5");
        screen.shoot(tabs ? "store_sales_tabs" : "store_sales");
        SceneManager::GetInstance().setActiveScene("Plain");
        client.frames(2);
    }
}

} // namespace
} // namespace veldrane
