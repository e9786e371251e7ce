#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/city/City.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/catalogue/use/UseData.h"
#include "game/military/marches/Army.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kHallSlot = 36;
/// Where the trade step puts the sender's market.
constexpr const char* kMarketSlot = "1.12";
constexpr int kMarket = 13;
/// Wood's row on the trade page.
constexpr int kWoodRow = 1;

bool boostListOpen() {
    return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
}

/// The note that a boost runs out, tapped while the game is in the background.
void tapTheBoostNote() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000000}}}});
    center.post(platform::notifications::kApplicationActive);
}

/// A boost of the empire's scope that ends while the list of running boosts shows leaves the open list.
TEST(SecondReadingAJourney, AnEmpireBoostThatEndsLeavesTheOpenListOfBoosts) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    const FavorItem& charter = *FavorItem::GetByUID("pi_empire_scholars");
    const int buffId = charter.getBuff()->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(charter.id()), {{"item_id", charter.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return charter.getCount() == 1; }, kPatience));
    ItemUse::requestUse(charter.id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return bool(EmpireBuff::GetByBuffId(buffId)); }, kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    tapTheBoostNote();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("boost_buff_empire_scholars"); }, kPatience))
        << testing::PrintToString(screen.documents());
    // An hour on, the kingdom ends the boost, and the open list lets it go.
    journey.sandbox.advanceClock(3600 + 60);
    ASSERT_TRUE(client.runUntil([&] { return !EmpireBuff::GetByBuffId(buffId); }, kPatience))
        << "the kingdom takes the boost away";
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("boost_buff_empire_scholars"); }, kPatience))
        << screen.text("boosts");
    EXPECT_TRUE(boostListOpen());
}

/// The hall's recruit popup closes by its corner as by its OK, and the draw is kept.
TEST(SecondReadingAJourney, TheHallsRecruitPopupClosesByItsCornerAndTheDrawIsKept) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    };
    constexpr std::string_view kPopup = "v_gacha_recruit.rml";

    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }, kPatience));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }, kPatience))
        << "the running event's summon shows first: " << screen.text("summon_name");

    // The day's free draw, its prize shown, closed by the popup's corner.
    const FavorItem& prize = *FavorItem::GetByUID("pi_hero_xp_500");
    const int held = prize.getCount();
    press("hero_summon_cards_common_free");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kPopup); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("result") == "Your summon brought:"; }, kPatience))
        << screen.text("result");
    EXPECT_EQ(screen.text("prize_name"), "1 x " + localize(prize.getName()));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(kPopup); }, kPatience)) << "the corner closes the popup";
    ASSERT_TRUE(
        client.runUntil([&] { return screen.hasClass("hero_summon_cards_common_free", "disabled"); }, kPatience))
        << "the draw was made: one free draw a day";
    EXPECT_TRUE(screen.isOpen("build_hero_hall_upgrade.rml"));
    EXPECT_TRUE(client.runUntil([&] { return prize.getCount() == held + 1; }, kPatience))
        << "the prize is the player's";
}

/// A caravan readied for a member who has left the alliance meanwhile: the kingdom refuses it and says why, nothing
/// leaves, and the trade page stays with its goods, ready to send again.
TEST(SecondReadingAJourney, ATradeForAMemberWhoLeftIsRefusedAndThePageStaysReady) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    const std::int64_t sender = User::current()->id();
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Salt Road", "SLT"));
    closeAllNavDocuments();
    first.sandbox.setRecords(
        sender, {{"building", {{kMarketSlot, {{"building_id", kMarket}, {"level", 1}, {"unlock_time", 0}}}}}});
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t recipient = User::current()->id();
    ASSERT_TRUE(joinAllianceByTag(second.client, second.screen, "slt"));
    closeAllNavDocuments();

    first.client.activate();
    Screen& screen = first.screen;
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->getTradeCapForTier(1) == 5000; }, kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "trade_button"));
    screen.tap("trade_button");
    const std::string memberRow = "trade_member_" + std::to_string(recipient);
    ASSERT_TRUE(showsSoon(first.client, screen, memberRow));
    screen.tap(memberRow + "/trade_button");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kTradePage); }, kPatience));
    const std::string amount = "slider_text_" + std::to_string(kWoodRow);
    ASSERT_TRUE(showsSoon(first.client, screen, amount));
    screen.type(amount, "1000");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.hasClass("trade_send", "disabled"); }, kPatience));

    // The member leaves while the page shows.
    second.client.activate();
    NetController::GetInstance().netRequest({.controller = "alliance", .action = "leave_alliance"});
    ASSERT_TRUE(second.client.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));

    first.client.activate();
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(screen.isOpen(AllianceScreens::kTradePage)) << strings::join(screen.documents(), ", ");
    screen.tap("trade_send");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), localize("alliance_trade_not_ally"));
    Popup::CloseAll();
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_TRUE(screen.isOpen(AllianceScreens::kTradePage)) << "the page stays";
    EXPECT_EQ(screen.find("slider_" + std::to_string(kWoodRow))->GetAttribute("value"), "1000");
    EXPECT_FALSE(screen.hasClass("trade_send", "disabled")) << "ready to send again";
    EXPECT_TRUE(Army::GetAll().empty()) << "no caravan left";
}

} // namespace
} // namespace veldrane
