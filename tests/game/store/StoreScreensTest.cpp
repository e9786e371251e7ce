#include "framework/data/Watcher.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/SalesGotoDestination.h"
#include "game/store/SalesNotificationController.h"
#include "game/store/SalesSearchUIState.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class StoreScreensTest : public testing::Test {
protected:
    StoreScreensTest() { syncPlainPlayer(); }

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

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(StoreScreensTest, ASearchRunsOnceAFifthOfASecondAfterTheLastKeyAndClearingShowsTheStartHint) {
    syncSale(1, {{"contents", contents("pi_speedup_5m")}});
    syncSale(2, {{"contents", contents("pi_food_50k")}});
    syncSale(3, {{"contents", contents("pi_speedup_5m")}, {"can_buy", false}});
    syncSale(4, {{"contents", contents("pi_speedup_5m")}, {"gold_store_tabs", R"(["storefronttab_gemstore"])"}});
    const SalesSearchUIState::State state = SalesSearchUIState::create_state();
    Watcher& record = *state.record;
    EXPECT_EQ(record.get("search_hint"_k).text(), "Type the name of an item to find the offers that hold it.");

    record.set("search_mode"_k, true);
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

    record.set("search_text"_k, "food");
    record.set("search_text"_k, "");
    EXPECT_EQ(record.get("search_hint"_k).text(), "Type the name of an item to find the offers that hold it.");
    client.advance(0.3);
    EXPECT_TRUE(found(record).empty()) << "clearing cancels the pending search";
    state.shutdown();
}

TEST_F(StoreScreensTest, AContextualSearchStartsFromTheItem) {
    syncSale(1, {{"contents", contents("pi_food_50k")}});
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
    EXPECT_TRUE(screen.find("sale_1"));
    EXPECT_FALSE(SalesGotoDestination::OpenGoldStore({})) << "a second opening reloads nothing";
    EXPECT_EQ(badges, 2);

    EXPECT_FALSE(SceneManager::GetInstance().getActiveScene()->onBackPressed()) << "the press is the store's";
    client.frame();
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Plain");
    EXPECT_EQ(GoldStoreScene::lastScene(), "Plain");
    EXPECT_FALSE(SceneManager::GetInstance().getScene(GoldStoreScene::kName));
}

TEST_F(StoreScreensTest, AGiveawayRaisesTheBadgeOfItsTabsOnly) {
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

} // namespace
} // namespace veldrane
