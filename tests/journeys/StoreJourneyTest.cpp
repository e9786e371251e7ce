#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr std::int64_t kGiveaway = 9001;
constexpr std::int64_t kBundle = 9002;

double remaining(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    return sale ? sale->remaining() : -1;
}

TEST(StoreJourney, AGiveawayAndAPaidBundleAreBoughtThroughTheTestStoreAndACancelChangesNothing) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return EmpireInAppSale::Get(kBundle) && remaining(kGiveaway) == 1; }, kPatience))
        << "the sales come with the sale fetch once the game runs";
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1001).empty(); },
                                kPatience))
        << "the test store prices its products";
    EXPECT_EQ(PurchasingController::GetInstance().getPriceFromStoreId(1001), "$4.99");

    // The first step: the giveaway costs nothing and needs no store.
    PurchasingController::GetInstance().purchase(kGiveaway, "1");
    ASSERT_TRUE(client.runUntil([] { return remaining(kGiveaway) == 0; }, kPatience));
    EXPECT_FALSE(gfx::Alert::Top());

    // A cancelled purchase leaves the bundle and the balance as they were.
    const double favorBefore = User::current()->favor();
    PurchasingController::GetInstance().purchase(kBundle, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    EXPECT_NE(gfx::Alert::Top()->options().message.find("test purchase"), std::string::npos);
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Cancel);
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().isPurchasing(); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(remaining(kBundle), 3);
    EXPECT_EQ(User::current()->favor(), favorBefore);

    // The second step: the test store signs the receipt, and the server redeems it once.
    PurchasingController::GetInstance().purchase(kBundle, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return remaining(kBundle) == 2; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore + 500);
}

TEST(StoreJourney, TheGoldStoreOpensOverTheCityAndItsBackButtonReturns) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kBundle)); }, kPatience));
    GoldStoreScene::setParams({});
    GoldStoreScene::show();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.find("sale_9001"));
    // Back closes what popups came up over the store first, and then the store.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++press) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

} // namespace
} // namespace veldrane
