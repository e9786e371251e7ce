/*
 * Buys the favor sale on a running client, waits until the spending shows on the chest chain, and
 * then redeems chests from the hub while checking balance, status texts and streak. Taps and
 * controller calls are answered later, so the client is run until the expected state appears
 * before the next step leans on it. The order is fixed: the purchase unlocks the chests, and
 * redeeming one makes the next current.
 */
#include "framework/data/User.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/store/chests/SpenderStreak.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Window.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
/// The paid sale of 300 of the premium currency.
constexpr std::int64_t kFavorSale = 9006;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    // getenv gives null when the variable is unset, so an ordinary run takes no picture.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

// Zero stands for no available chain, so a wait for chest 2 or 3 goes on polling instead of
// reading a null chain.
int currentChest() {
    const Ref<EmpireSpenderChest> chain = EmpireSpenderChest::GetFirstAvailable();
    return chain ? chain->chest_id() : 0;
}

TEST(ChestsJourney, FavorBoughtFillsTheChainWhichTheHubRedeemsChestByChestAlongTheStreak) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return SpenderRewardHotkey::getInstance().isShown(); }, kPatience))
        << "the automatic sync brings the day's schedule and chain";
    // The id is kept because the later checks address the chain by its schedule, whichever chest
    // is current.
    const int scheduleId = EmpireSpenderChest::GetFirstAvailable()->schedule_id();
    EXPECT_EQ(EmpireSpenderChest::GetTotalChests(scheduleId), 3);
    EXPECT_FALSE(EmpireSpenderChest::IsChestUnlocked(scheduleId));

    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kFavorSale)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1005).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kFavorSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderChest::IsChestUnlocked(scheduleId); }, kPatience))
        << "the favor bought counts on the chain";
    // The 300 bought fill the chests in order: 100 go to the first, the remaining 200 to the
    // second, and nothing is left for the third.
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(scheduleId, 1), 100);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(scheduleId, 2), 200);
    EXPECT_EQ(EmpireSpenderChest::GetAmountSpent(scheduleId, 3), 0);
    EXPECT_EQ(SpenderRewardHotkey::getInstance().document()->GetElementById("image")->GetAttribute("src"),
              "spender_chest_unlocked.svg");
    client.frames(3);
    shoot("spender_hotkey");

    journey.screen.tap(SpenderRewardHotkey::getInstance().document()->GetElementById("hotkey_container"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("redeem_btn"); }, kPatience));
    EXPECT_EQ(journey.screen.text("chest_status_2"), "Unlocked");
    client.frames(3);
    shoot("spender_hub");
    // Read after the purchase, so the 300 bought are already in it and the later difference is the
    // chest's 20 alone.
    const double favorBefore = User::current()->favor();
    journey.screen.tap("redeem_btn");
    ASSERT_TRUE(client.runUntil([] { return currentChest() == 2; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore + 20) << "chest 1 holds 20 of the premium currency";
    EXPECT_EQ(journey.screen.text("chest_status_1"), "Redeemed");
    EXPECT_EQ(EmpireSpenderStreak::GetScore(), 1);
    EXPECT_EQ(EmpireSpenderStreak::GetNextMilestone(), 3) << "the first milestone is behind";
    journey.screen.tap("ok_button");
    journey.screen.tap("redeem_btn");
    ASSERT_TRUE(client.runUntil([] { return currentChest() == 3; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(EmpireSpenderChest::IsChestUnlocked(scheduleId)) << "chest 3 waits for 300 more";
    EXPECT_FALSE(journey.screen.isVisible("redeem_btn"));
}

} // namespace
} // namespace veldrane
