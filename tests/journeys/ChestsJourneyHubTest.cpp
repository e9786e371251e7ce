#include "support/ChestsJourney.h"

#include <set>
#include <string>

// Chests: the favor chain, the spender's hotkey and vault, the schedules and the multiplier chests.

namespace veldrane {
namespace {

TEST(ChestsJourney, FavorBoughtFillsTheChainWhichTheHubRedeemsChestByChestAlongTheStreak) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return SpenderRewardHotkey::getInstance().isShown(); }, kPatience))
        << "the automatic sync brings the day's schedule and chain";
    const int scheduleId = EmpireSpenderChest::GetFirstAvailable()->schedule_id();
    EXPECT_EQ(EmpireSpenderChest::GetTotalChests(scheduleId), 3);
    EXPECT_FALSE(EmpireSpenderChest::IsChestUnlocked(scheduleId));
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderDynamic::IsAvailable(scheduleId); }, kPatience))
        << "a new chain comes with its limited bonus";
    EXPECT_GT(EmpireSpenderDynamic::GetEndTs(scheduleId), serverTime());
    journey.screen.tap(SpenderRewardHotkey::getInstance().document()->GetElementById("hotkey_container"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("dynamic_bonus"); }, kPatience));
    EXPECT_EQ(journey.screen.text("dynamic_name"), "Early Buyer's Bonus");
    client.frames(3);
    shoot("spender_hub_bonus");
    // A back press taken by a popup over the hub, or by the hub while it still settles, leaves it open: press again.
    for (int back = 0; back < 4 && journey.screen.isOpen("spender_hub.rml"); ++back) {
        journey.screen.pressBack();
        (void)client.runUntil([&] { return !journey.screen.isOpen("spender_hub.rml"); }, kPatience / 4);
    }
    ASSERT_FALSE(journey.screen.isOpen("spender_hub.rml")) << "Back left the hub open";

    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kFavorSale)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1005).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kFavorSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderChest::IsChestUnlocked(scheduleId); }, kPatience))
        << "the favor bought counts on the chain";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("spender_reward_unlocked_popup.rml"); }, kPatience))
        << "the inventory's chest of 200 unlocked too";
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderDynamic::GetValidChest(scheduleId, 1) != nullptr; }))
        << "the chest that the purchase unlocked holds the limited bonus";
    EXPECT_FALSE(EmpireSpenderDynamic::IsAvailable(scheduleId)) << "and it is no longer offered on its own";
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
    EXPECT_NE(journey.screen.text("chest_1").find("Limited bonus"), std::string::npos);
    client.frames(3);
    shoot("spender_hub");
    const double favorBefore = User::current()->favor();
    const double hoursBefore = FavorItem::GetByUID("pi_speedup_60m")->getCount();
    journey.screen.tap("redeem_btn");
    ASSERT_TRUE(client.runUntil([] { return currentChest() == 2; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore + 20) << "chest 1 holds 20 of the premium currency";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_60m")->getCount(), hoursBefore + 1 + 3)
        << "its own speed-up and the three of the limited bonus";
    EXPECT_EQ(journey.screen.text("chest_status_1"), "Redeemed");
    EXPECT_EQ(EmpireSpenderStreak::GetScore(), 1);
    EXPECT_EQ(EmpireSpenderStreak::GetNextMilestone(), 3) << "the first milestone is behind";
    journey.screen.tap("ok_button");
    journey.screen.tap("redeem_btn");
    ASSERT_TRUE(client.runUntil([] { return currentChest() == 3; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(EmpireSpenderChest::IsChestUnlocked(scheduleId)) << "chest 3 waits for 300 more";
    EXPECT_FALSE(journey.screen.isVisible("redeem_btn"));

    // The inventory's chest, which the same purchase unlocked, is redeemed from the treasures of the player's items.
    for (int back = 0; back < 4 && journey.screen.isOpen("spender_hub.rml"); ++back) {
        journey.screen.pressBack();
        (void)client.runUntil([&] { return !journey.screen.isOpen("spender_hub.rml"); }, kPatience / 4);
    }
    for (const char* id : {"nav_items", "my_items_tab", "treasures_tab_btn"}) {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(id); }, kPatience)) << id;
        journey.screen.tap(id);
    }
    const auto chestRow = [&]() -> Ref<rml::Element> {
        // The list keeps the cells it no longer shows, hidden, for the rows to come.
        const Ref<rml::Element> table = journey.screen.find("store_table");
        return table ? table->GetElementById("action") : nullptr;
    };
    ASSERT_TRUE(client.runUntil(
        [&] {
            return chestRow() && chestRow()->GetParentNode()->GetInnerText().find("Silver Chest") != std::string::npos;
        },
        kPatience))
        << "the unlocked chest stands among the treasures";
    client.frames(3);
    shoot("inventory_spender_chest");
    const double hours = FavorItem::GetByUID("pi_speedup_60m")->getCount();
    ASSERT_TRUE(chestRow()->GetFirstChild());
    journey.screen.tap(chestRow()->GetFirstChild());
    ASSERT_TRUE(
        client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_60m")->getCount() == hours + 2; }, kPatience))
        << "the chest holds two speed-ups of an hour";
    EXPECT_TRUE(client.runUntil([&] { return !chestRow() || !chestRow()->IsElementReallyVisible(); }, kPatience))
        << "a redeemed chest leaves the list";

    // The purchase's report names the offer and lists what it held: the premium currency and each item.
    closeAllNavDocuments();
    ASSERT_TRUE(openReport(client, journey.screen, localize("purchasereport_subject"), "purchase_report.rml"));
    EXPECT_EQ(journey.screen.text("from_label"), localize("purchasereport_title"));
    EXPECT_EQ(journey.screen.text("sale_name"), localize("sale_title_welcome_offer"));
    const std::string contents = journey.screen.text("rewards");
    EXPECT_NE(contents.find(*ComItemTitle::GetTitle("cur_favor", std::nullopt, 300)), std::string::npos) << contents;
    EXPECT_NE(contents.find(*ComItemTitle::GetTitle("pi_truce_8h", std::nullopt, 1)), std::string::npos) << contents;
    EXPECT_EQ(contents.find("_name"), std::string::npos) << contents;
    client.frames(3);
    shoot("purchase_report");
}

/// For a new player the spender hotkey waits out the first stretch of the game, and then shows of itself; it stays
/// while the chain of a second schedule waits for its sync.
TEST(ChestsJourney, TheSpenderHotkeyWaitsForANewPlayersFirstHalfMinuteAndThenShows) {
    Journey journey;
    TestClient& client = journey.client;
    const std::string constants = journey.servedPath("sheets/UserSheetConstants.json");
    const std::optional<std::string> sheet = platform::files::read(constants);
    ASSERT_TRUE(sheet);
    std::string shorter = *sheet;
    const std::string setting = R"("HIDE_SPENDER_CHEST_DURATION_FOR_NEW_USER": "0")";
    ASSERT_NE(shorter.find(setting), std::string::npos);
    shorter.replace(shorter.find(setting), setting.size(), R"("HIDE_SPENDER_CHEST_DURATION_FOR_NEW_USER": "30")");
    ASSERT_TRUE(platform::files::write(constants, shorter));
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireSpenderChest::GetFirstAvailable()); }, kPatience))
        << "the automatic sync brings the day's schedule and chain";
    const double shownFrom = User::current()->install_ts() + 30;
    ASSERT_LT(serverTime(), shownFrom) << "the game took too long to start";
    client.frames(3);
    EXPECT_FALSE(SpenderRewardHotkey::getInstance().isShown()) << "hidden from a new player";
    ASSERT_TRUE(client.runUntil([] { return SpenderRewardHotkey::getInstance().isShown(); }, kPatience));
    EXPECT_GE(serverTime(), shownFrom - 1) << "shown at the end of the new player's stretch";
    shoot("spender_hotkey_after_new_player");

    // A second schedule that the player has no chain in yet runs beside the day's: while its chain waits for a sync,
    // the hotkey stays, in the locked art of the day's schedule, and counts the day's schedule down.
    const int today = EmpireSpenderChest::GetFirstAvailable()->schedule_id();
    const std::string other = std::to_string(today + 1000);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"SpenderSchedule",
          {{other, {{"start_ts", serverTime() - 60}, {"end_ts", serverTime() + 3600}, {"theme_id", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireSpenderChest::NeedsSynch(); }, kPatience));
    client.frames(3);
    const Ref<rml::Document> hotkey = SpenderRewardHotkey::getInstance().document();
    EXPECT_TRUE(SpenderRewardHotkey::getInstance().isShown());
    EXPECT_EQ(hotkey->GetElementById("image")->GetAttribute("src"), "spender_chest_locked.svg");
    EXPECT_FALSE(hotkey->GetElementById("timer")->IsClassSet("hidden"));
    EXPECT_FALSE(hotkey->GetElementById("timer_count")->GetInnerText().empty());
}

/// The spender's vault stands in the city once its gate opens, and a tap on it opens the spender hub.
TEST(ChestsJourney, TheSpendersVaultStandsInTheCityAndOpensTheHub) {
    constexpr int kVaultSlot = 37;
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<SyncedBuilding> vault = City::current()->getBuildingAtSlot(kVaultSlot);
            return vault && vault->uid() == "building_u_spender_rewards" && !vault->isInProgress();
        },
        kPatience))
        << "the city asks for the vault as soon as its gate is open";
    ASSERT_TRUE(client.runUntil([] { return EmpireSpenderChest::IsAnyAvailable(); }, kPatience));
    CityScene::GetInstance()->warpCameraToSlot(kVaultSlot);
    client.frames(3);
    shoot("spender_vault");
    tapSlot(client, kVaultSlot);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("spender_hub.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("chest_list"); }, kPatience));
    // The streak's chest shows what it holds.
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("streak_chest"); }, kPatience));
    journey.screen.tap("streak_chest");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
    EXPECT_EQ(Popup::GetPopup(std::string(SpenderScreens::kContentsPopup))->GetData()["chest_contents"_k].size(),
              EmpireSpenderStreak::GetChestContents().size());
    EXPECT_GT(EmpireSpenderStreak::GetChestContents().size(), 0u);
    client.frames(3);
    shoot("spender_streak_chest");

    // The hub counts the day's schedule down; when the day turns with the hub open, the ended schedule's chests, its
    // countdown and its bonus leave the hub.
    Popup::Close(std::string(SpenderScreens::kContentsPopup));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
    ASSERT_TRUE(journey.screen.isVisible("hub_timer_row"));
    constexpr double kDay = 86400;
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(kDay - intoDay + 60);
    client.skip(kDay - intoDay + 60);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("no_chests"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("spender_hub.rml"));
    EXPECT_FALSE(journey.screen.isVisible("chain"));
    EXPECT_FALSE(journey.screen.isVisible("hub_timer_row")) << journey.screen.text("hub_timer");
    EXPECT_FALSE(journey.screen.isVisible("dynamic_bonus"));
    client.frames(3);
    shoot("spender_hub_day_turned");
}

/// With the next day's schedule the inventory's chest is the new schedule's: the server says so, and the chests of the
/// player's items show the new one when they are opened again.
TEST(ChestsJourney, TheNextSchedulesChestTakesTheInventorysPlaceOnceTheDayTurns) {
    constexpr double kDay = 86400;
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    const auto scheduleOfChest = [] {
        const Value chests = EmpireInventorySpenderChest::GetAll();
        return chests.isTable() && chests.size() == 1 ? chests.at(0)["schedule_id"_k].integer() : 0;
    };
    const auto openChests = [&] {
        for (const char* id : {"nav_items", "my_items_tab", "treasures_tab_btn"}) {
            ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(id); }, kPatience)) << id;
            journey.screen.tap(id);
        }
    };
    openChests();
    ASSERT_TRUE(client.runUntil([&] { return scheduleOfChest() > 0; }, kPatience));
    const int today = scheduleOfChest();
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("store_table"); }, kPatience));

    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(kDay - intoDay + 60);
    client.skip(kDay - intoDay + 60);
    openChests();
    ASSERT_TRUE(client.runUntil([&] { return scheduleOfChest() == today + 1; }, kPatience))
        << "the server's word renews the list, which holds the new day's chest alone";
    EXPECT_TRUE(client.runUntil(
        [&] {
            const Ref<rml::Element> table = journey.screen.find("store_table");
            const Ref<rml::Element> row = table ? table->GetElementById("action") : nullptr;
            return row && row->IsElementReallyVisible() &&
                   row->GetParentNode()->GetInnerText().find("Silver Chest") != std::string::npos;
        },
        kPatience));
}

/// Where the server offers a sale before the chests, the hub opens under the store, at the seer's bundle whose gems
/// fill the chain; back returns to the hub.
TEST(ChestsJourney, WithTheSaleBeforeTheChestsTheHubOpensUnderTheStoreAtTheBundleWhoseGemsFillTheChain) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"SpenderChestSaleFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("SpenderChestSaleFeature"); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [] { return SpenderRewardHotkey::getInstance().isShown() && EmpireInAppSale::Get(kSeersBundle); }, kPatience));
    journey.screen.tap(SpenderRewardHotkey::getInstance().document()->GetElementById("hotkey_container"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), kSeersBundle);
    EXPECT_TRUE(
        client.runUntil([&] { return journey.screen.isVisible("sale_" + std::to_string(kSeersBundle)); }, kPatience));

    // The bundle bought there fills the first chest while the chain's limited bonus runs: the kingdom locks the bonus
    // into that chest, and the hub beneath the store no longer offers it on its own.
    const int scheduleId = EmpireSpenderChest::GetFirstAvailable()->schedule_id();
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderDynamic::IsAvailable(scheduleId); }, kPatience));
    const auto buyButton = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(kSeersBundle));
        for (const Ref<rml::Element>& frame :
             cell ? cell->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>())
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (Ref<rml::Element> found = document->GetElementById("buy_button"))
                    return found;
        return nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(buyButton()); }, kPatience));
    buyButton()->Click();
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([scheduleId] { return EmpireSpenderDynamic::GetValidChest(scheduleId, 1) != nullptr; },
                                kPatience))
        << "the bonus goes into the chest that the bundle unlocked";
    EXPECT_TRUE(EmpireSpenderChest::IsChestUnlocked(scheduleId));

    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        (void)client.runUntil([&] { return !journey.screen.isOpen("gold_store_page.rml"); }, kPatience / 4);
    }
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isVisible("chest_list"); }, kPatience))
        << "the hub waits under the store";
    EXPECT_FALSE(journey.screen.isVisible("dynamic_bonus"));
    EXPECT_NE(journey.screen.text("chest_1").find("Limited bonus"), std::string::npos)
        << journey.screen.text("chest_1");
    EXPECT_TRUE(journey.screen.isVisible("redeem_btn"));
    client.frames(3);
    shoot("spender_hub_bonus_locked");
}

/// The multiplier event runs the first half of the kingdom's day and its chest can be claimed for a day after: the
/// HUD's icon names the event while it runs, then the chest, and the chest's page claims its tiers one by one.
TEST(ChestsJourney, TheMultiplierChestsIconLeadsToItsTiersWhichAreClaimedInTurnAndNamesTheChestOnceTheEventEnds) {
    constexpr double kDay = 86400;
    constexpr double kEventLength = kDay / 2;
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    // Well inside the day's event, so that it neither ends nor begins while the page is looked at.
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    if (intoDay > kEventLength - 1800)
        journey.sandbox.advanceClock(kDay - intoDay + 120);
    // The sign reads the same from the start of play, whether or not the event has come yet.
    std::set<std::string> labels;
    ASSERT_TRUE(client.runUntil(
        [&] {
            labels.insert(multiplierIconLabel());
            return multiplierIconLabel() == "Event";
        },
        kPatience))
        << "the icon names the running event: " << multiplierIconLabel();
    EXPECT_FALSE(labels.contains("Chest")) << "the chest scores: its event runs";
    // The icon leads to the running event's chest; the day before's may still be claimable beside it.
    const Ref<MultiplierChest> chest =
        MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetData()["chest"_k].as<MultiplierChest>();
    ASSERT_TRUE(chest);
    EXPECT_TRUE(chest->isScorable());
    EXPECT_EQ(MultiplierChestHelper::GetChestNextTier(*chest), 1);

    journey.screen.tap(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetElementById("icon_button"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kMultiplierPage); }, kPatience));
    client.frames(3);
    EXPECT_EQ(journey.screen.text("chest_state"), "Scoring now");
    EXPECT_EQ(journey.screen.text("chest_scaler"), "x2");
    EXPECT_EQ(journey.screen.childTexts("tiers").size(), 3u);
    EXPECT_TRUE(journey.screen.find("tiers")->GetChild(0)->IsClassSet("unlocked")) << "tier 1 is next";
    shoot("multiplier_chest");

    // A claim that the server fails claims nothing and gives the button back.
    journey.sandbox.fail({.match = "multiplier_chest/claim_chest", .count = 1});
    journey.screen.tap("claim_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(MultiplierChestHelper::GetChestNextTier(*chest), 1);
    EXPECT_FALSE(journey.screen.isOpen(SpenderScreens::kContentsPopup));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.hasClass("claim_btn", "disabled"); }, kPatience));

    for (const int tier : {1, 2}) {
        const double favorBefore = User::current()->favor();
        ASSERT_TRUE(journey.screen.isVisible("claim_btn")) << "tier " << tier;
        journey.screen.tap("claim_btn");
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(User::current()->favor(), favorBefore + 10 * tier) << "tier " << tier << " holds " << 10 * tier;
        EXPECT_EQ(MultiplierChestHelper::GetChestNextTier(*chest), tier + 1);
        journey.screen.tap("ok_button");
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
    }
    EXPECT_TRUE(journey.screen.find("tiers")->GetChild(2)->IsClassSet("unlocked")) << "tier 3 is next";

    // The page's refresh asks the server for the chest again; the state it brings is the same.
    journey.screen.tap("sync_btn");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(MultiplierChestHelper::GetChestNextTier(*chest), 3);
    journey.screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen(SpenderScreens::kMultiplierPage); }, kPatience));

    // Once the event is over the icon names the chest, whose last tier can still be claimed.
    const double now = journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(kEventLength - std::fmod(now, kDay) + 60);
    ASSERT_TRUE(client.runUntil([] { return multiplierIconLabel() == "Chest"; }, kPatience))
        << "the icon after the event: " << multiplierIconLabel();
    journey.screen.tap(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetElementById("icon_button"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kMultiplierPage); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.text("chest_state") == "Claim your tiers"; }, kPatience));
    const double favorBefore = User::current()->favor();
    journey.screen.tap("claim_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(User::current()->favor(), favorBefore + 30);
    EXPECT_FALSE(MultiplierChestHelper::GetChestNextTier(*chest)) << "no tier is left";
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen(SpenderScreens::kContentsPopup); }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("claim_btn"));
}

/// The icon counts the event down on the player's own clock. When that clock reaches the event's end before the
/// kingdom has told of it, the icon names the chest at once, and the kingdom's word of the end, when it comes, leaves
/// it so.
TEST(ChestsJourney, TheMultiplierIconNamesTheChestWhenItsCountdownEndsBeforeTheKingdomSaysTheEventIsOver) {
    constexpr double kDay = 86400;
    constexpr double kEventLength = kDay / 2;
    constexpr double kBeforeEnd = 300;
    Journey journey;
    TestClient& client = journey.client;
    // The player arrives a little before the day's event ends, and the kingdom's time stands from then on.
    const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
    journey.sandbox.advanceClock(intoDay < kEventLength - kBeforeEnd ? kEventLength - kBeforeEnd - intoDay
                                                                     : kDay - intoDay + kEventLength - kBeforeEnd);
    const double heldAt = journey.sandbox.holdClock();
    ASSERT_TRUE(journey.reachGame());
    // The sign names the event while the chest scores, and is given the event once its category is known.
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<rml::Document> icon = MultiplierChestHelper::GetCurrentVisibleEventIcon();
            return multiplierIconLabel() == "Event" && icon && icon->GetData()["event"_k].isPresent();
        },
        kPatience))
        << "the icon names the running event: " << multiplierIconLabel();
    const Ref<GameEventSolo> event =
        MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetData()["event"_k].as<GameEventSolo>();
    ASSERT_TRUE(event);
    const double left = event->getEndTime() - serverTime();
    ASSERT_GT(left, 0) << "the game took too long to start";
    EXPECT_LE(event->getEndTime(), heldAt + kBeforeEnd + 1);

    client.skip(left + 2);
    ASSERT_TRUE(client.advanceUntil([] { return multiplierIconLabel() == "Chest"; }, 2))
        << "the icon after its countdown: " << multiplierIconLabel();
    client.frames(3);
    shoot("multiplier_icon_on_the_clock");

    journey.sandbox.holdClock(false);
    const double over = journey.sandbox.advanceClock(kBeforeEnd + 60);
    // What the client asked while the kingdom's time stood came back with that time, which can set the client's clock
    // back before the end. Once those answers are in, the kingdom's next answer carries its time after the end.
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(fetchClasses(client, {"GameEventSolo"}));
    ASSERT_TRUE(client.runUntil(
        [] { return !GameEventSolo::GetFirstRunningEvent(GameEvents::kIsMultiplierChestEvent); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_GE(serverTime(), over) << "the client keeps the kingdom's time";
    EXPECT_EQ(multiplierIconLabel(), "Chest") << "the kingdom's word of the end";
    journey.screen.tap(MultiplierChestHelper::GetCurrentVisibleEventIcon()->GetElementById("icon_button"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(SpenderScreens::kMultiplierPage); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.text("chest_state") == "Claim your tiers"; }, kPatience))
        << journey.screen.text("chest_state");
}

} // namespace
} // namespace veldrane
