#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/chests/EmpireSubscription.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr std::int64_t kClubSale = 9009;
constexpr double kPatience = 20;

bool boostListOpen() {
    return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
}

bool near(double value, double expected) {
    return std::abs(value - expected) < 1e-9;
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

/// A note that a boost runs out opens the list of the boosts that run: each under its category with what it gives and
/// the time it has left, the club's benefits below them, and a way to the items that give more of a boost. A boost
/// that ends leaves the open list.
TEST(BoostListJourney, ANoteAboutABoostOpensTheListOfRunningBoostsAndTheirTimes) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected));

    // The player raises a peace shield. The first time, the server cannot say whether allied troops stand in the city:
    // the shield is not raised and the item is kept. The next use raises it.
    const FavorItem& shield = *FavorItem::GetByUID("pi_truce_8h");
    ASSERT_TRUE(client.runUntil([&] { return shield.getCount() >= 1; }, kPatience));
    const double shields = shield.getCount();
    journey.sandbox.fail({.match = "city/has_defensive_reinforcement", .count = 1});
    ItemUse::requestUse(shield.id(), false, {});
    ASSERT_TRUE(client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "city/has_defensive_reinforcement") == 1; },
        kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(shield.getCount(), shields);
    EXPECT_FALSE(Buff::HasActiveBuff("buff_truce"));
    Popup::CloseAll();
    ItemUse::requestUse(shield.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return Buff::HasActiveBuff("buff_truce"); }, kPatience));
    EXPECT_EQ(shield.getCount(), shields - 1);

    // The player starts the builders' boost from the bag and joins the club.
    const FavorItem& boost = *FavorItem::GetByUID("pi_build_boost_10");
    ASSERT_TRUE(client.runUntil([&] { return boost.getCount() >= 1; }, kPatience));
    ItemUse::requestUse(boost.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return bool(CityBuff::GetBuffInType("ConstructionSpeed")); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kClubSale)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1007).empty(); },
                                kPatience));
    PurchasingController::GetInstance().purchase(kClubSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(
        client.runUntil([] { return EmpireSubscription::IsRunning(SubscriptionReward::TYPE_NORMAL); }, kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    // The toasts of the use and the purchase pass.
    EXPECT_TRUE(client.advanceUntil(
        [&] {
            const Ref<UIDocument> toast = screen.document(Toasts::kDocument);
            return !toast || !toast->IsShown();
        },
        30));

    tapTheBoostNote();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("boost_buff_build_speed_10"); }, kPatience))
        << testing::PrintToString(screen.documents());

    EXPECT_FALSE(screen.isVisible("no_boosts"));
    EXPECT_EQ(screen.text("top_title"), "Active Boosts") << "the page's bar names it";
    EXPECT_EQ(screen.text("boost_buff_build_speed_10/name"), "Swift Builders");
    EXPECT_EQ(screen.text("boost_buff_build_speed_10/benefit"), "+10% Construction Speed");
    const std::string left = screen.text("boost_buff_build_speed_10/time");
    EXPECT_TRUE(left == "08:00:00 left" || (left.starts_with("07:59:") && left.ends_with(" left"))) << left;
    const std::vector<std::string> rows = screen.childTexts("boosts");
    const auto at = [&](std::string_view text) {
        return std::ranges::find_if(rows, [&](const std::string& row) { return row.starts_with(text); }) - rows.begin();
    };
    ASSERT_LT(at("War"), std::ssize(rows)) << testing::PrintToString(rows);
    EXPECT_EQ(screen.text("boost_buff_truce/name"), "Peace Shield");
    EXPECT_LT(at("War"), at("Peace Shield"));
    EXPECT_LT(at("Peace Shield"), at("City")) << "war boosts come first";
    ASSERT_LT(at("City"), std::ssize(rows)) << testing::PrintToString(rows);
    EXPECT_LT(at("City"), at("Swift Builders")) << "the boost stands under its category";
    ASSERT_LT(at("Daily Bonus Club"), std::ssize(rows)) << testing::PrintToString(rows);
    EXPECT_LT(at("Swift Builders"), at("Daily Bonus Club")) << "the club's benefits follow the boosts";
    EXPECT_EQ(screen.text("subscription_club_speedups/name"), "Speed-ups every day");
    client.frames(3);
    screen.shoot("boost_list");

    // More of the boost: the store offers the builders' boosts.
    screen.tap("boost_buff_build_speed_10/extend");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("top_title"), "Active Boosts");
    const std::vector<std::string> offers = screen.childTexts("store_table");
    EXPECT_EQ(std::ranges::count_if(offers, [](const std::string& row) { return row.starts_with("Masons' "); }), 2)
        << "both builders' boosts, and nothing else: " << testing::PrintToString(offers);
    EXPECT_EQ(std::ranges::count_if(offers, [](const std::string& row) { return !row.empty(); }), 2)
        << testing::PrintToString(offers);
    client.frames(3);
    screen.shoot("boost_list_store");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("favor_tableview_popup.rml"); }, kPatience));

    // Once the boost has run out, the open list no longer shows it.
    journey.sandbox.advanceClock(8 * 3600 + 5);
    ASSERT_TRUE(client.runUntil([] { return !CityBuff::GetBuffInType("ConstructionSpeed"); }, kPatience));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience)) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("boost_buff_build_speed_10"); }, kPatience));

    screen.tap("close_btn");
    EXPECT_TRUE(client.runUntil([] { return !boostListOpen(); }, kPatience));
}

/// The open list follows the club: joined while the list shows, its benefits take their place under the boosts.
TEST(BoostListJourney, TheOpenListShowsTheClubsBenefitsOnceThePlayerJoins) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected));
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kClubSale)); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !PurchasingController::GetInstance().getPriceFromStoreId(1007).empty(); },
                                kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    tapTheBoostNote();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience));
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("subscription_club_speedups"));

    PurchasingController::GetInstance().purchase(kClubSale, "1");
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(
        client.runUntil([] { return EmpireSubscription::IsRunning(SubscriptionReward::TYPE_NORMAL); }, kPatience));
    EXPECT_TRUE(boostListOpen()) << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("subscription_club_speedups"); }, kPatience))
        << screen.text("boosts");
    EXPECT_EQ(screen.text("subscription_club_speedups/name"), "Speed-ups every day");
    screen.shoot("boost_list_club");
    EXPECT_FALSE(screen.isVisible("no_boosts"));
}

/// A boost of the empire's scope runs on the empire, not on the city: its bonus counts, the list of boosts shows it
/// with its time, a second charter asks before it takes the running one's place, and the boost ends on time.
TEST(BoostListJourney, AnEmpireBoostSpeedsItsStudiesAndASecondAsksBeforeItTakesItsPlace) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil(Net::isConnected));

    const FavorItem& charter = *FavorItem::GetByUID("pi_empire_scholars");
    const int buffId = charter.getBuff()->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(charter.id()), {{"item_id", charter.id()}, {"item_count", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return charter.getCount() == 2; }, kPatience));
    const double studies = City::current()->getBonusValue("research_speed");

    ItemUse::requestUse(charter.id(), false, {});
    const auto running = [&] {
        const Ref<EmpireBuff> row = EmpireBuff::GetByBuffId(buffId);
        return row && row->isActive() ? row : nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(running()); }, kPatience));
    EXPECT_EQ(charter.getCount(), 1);
    EXPECT_EQ(Buff::GetBuffObjectByUID("buff_empire_scholars"), Ref<PlayerBuff>(running()));
    EXPECT_FALSE(CityBuff::GetBuffInType("ResearchSpeed")) << "the city carries none";
    ASSERT_TRUE(client.runUntil([&] { return near(City::current()->getBonusValue("research_speed"), studies + 0.1); },
                                kPatience))
        << City::current()->getBonusValue("research_speed");
    const double firstEnd = running()->getEndTime();

    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    tapTheBoostNote();
    ASSERT_TRUE(client.runUntil(boostListOpen, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("boost_buff_empire_scholars"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("boost_buff_empire_scholars/name"), "Scholars of the Realm");
    EXPECT_EQ(screen.text("boost_buff_empire_scholars/benefit"), "+10% Research Speed");
    const std::string left = screen.text("boost_buff_empire_scholars/time");
    EXPECT_TRUE(left == "01:00:00 left" || (left.starts_with("00:59:") && left.ends_with(" left"))) << left;
    const std::vector<std::string> rows = screen.childTexts("boosts");
    const auto at = [&](std::string_view text) {
        return std::ranges::find_if(rows, [&](const std::string& row) { return row.starts_with(text); }) - rows.begin();
    };
    ASSERT_LT(at("Scholars of the Realm"), std::ssize(rows)) << testing::PrintToString(rows);
    EXPECT_LT(at("City"), at("Scholars of the Realm")) << "the boost stands under its category";
    client.frames(3);
    screen.shoot("boost_list_empire");
    // More of it: the study boosts are the charter alone, so the store opens on it, with the one left in the bag.
    screen.tap("boost_buff_empire_scholars/extend");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("name"), "Scholars' Charter");
    client.frames(3);
    screen.shoot("boost_list_empire_store");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    screen.tap("close_btn");
    ASSERT_TRUE(client.runUntil([] { return !boostListOpen(); }, kPatience));

    // Ten minutes on, the second charter asks first, since the one that runs would give way; Cancel keeps both.
    journey.sandbox.advanceClock(600);
    ItemUse::requestUse(charter.id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("ok"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), localize("replace_buff_title"));
    EXPECT_NE(screen.text("description").find("Scholars of the Realm"), std::string::npos)
        << screen.text("description");
    client.frames(3);
    screen.shoot("empire_boost_replace");
    screen.tap("cancel");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(charter.getCount(), 1);
    EXPECT_EQ(running()->getEndTime(), firstEnd);

    ItemUse::requestUse(charter.id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("ok"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return running() && running()->getEndTime() > firstEnd; }, kPatience));
    EXPECT_EQ(charter.getCount(), 0);
    EXPECT_TRUE(near(City::current()->getBonusValue("research_speed"), studies + 0.1)) << "the boosts do not add up";

    // An hour after the second, the boost has ended and its bonus with it.
    journey.sandbox.advanceClock(3600 + 5);
    ASSERT_TRUE(client.runUntil([&] { return !running(); }, kPatience));
    EXPECT_TRUE(
        client.runUntil([&] { return near(City::current()->getBonusValue("research_speed"), studies); }, kPatience))
        << City::current()->getBonusValue("research_speed");
}

} // namespace
} // namespace veldrane
