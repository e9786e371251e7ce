#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/city/City.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
/// Where the journey puts each player's market.
constexpr const char* kMarketSlot = "1.12";
constexpr int kMarket = 13;
/// Wood's row on the trade page: the city's resources come in the sheet's order, food first.
constexpr int kWoodRow = 1;

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

double savedWood(const Journey& journey, std::int64_t userId) {
    return std::floor(journey.sandbox.savedPlayer(userId)["records"]["CityResource"]["1.2"]["amount"].number() / 3600);
}

bool toasted(std::string_view title) {
    return std::ranges::any_of(Toasts::getToasts(),
                               [&](const Toast& toast) { return toast.unlocalized_title == title; });
}

/// A member sends another wood by caravan from the alliance page: the members to trade with, the trade page with its
/// rows and the market's cap and tax, the caravan on its way, the goods in the other's city with the market's arrival
/// shown there, and the sender's profile counting what went.
TEST(TradeJourney, AMemberSendsWoodToAnotherByCaravan) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    const std::int64_t sender = User::current()->id();
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Caravaners", "CRV"));
    closeAllNavDocuments();
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    const std::int64_t recipient = User::current()->id();
    ASSERT_TRUE(joinAllianceByTag(second.client, second.screen, "crv"));
    closeAllNavDocuments();
    // The member's own market is where the caravan's arrival shows.
    second.sandbox.setRecords(
        recipient, {{"building", {{kMarketSlot, {{"building_id", kMarket}, {"level", 1}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(second.client.runUntil(
        [] { return City::current()->highestLevelForBuilding("building_c_urban_market") == 1; }, kPatience));

    first.client.activate();
    Screen& screen = first.screen;
    // Without a market the city may send nothing: the page shows no cap, and the kingdom refuses.
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "trade_button"));
    screen.tap("trade_button");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kTradeMembersPage); }, kPatience));
    EXPECT_TRUE(screen.isVisible("trade_tip")) << "the list opened for a trade says so";
    const std::string memberRow = "trade_member_" + std::to_string(recipient);
    ASSERT_TRUE(showsSoon(first.client, screen, memberRow));
    EXPECT_FALSE(screen.find("trade_member_" + std::to_string(sender))) << "no trade with oneself";
    EXPECT_EQ(screen.text(memberRow + "/trade_button"), localize("cplayerslist_trade"));
    first.client.frames(3);
    screen.shoot("trade_members");
    screen.tap(memberRow + "/trade_button");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kTradePage); }, kPatience));
    ASSERT_TRUE(showsSoon(first.client, screen, "slider_0"));
    EXPECT_EQ(screen.text("cap_text_" + std::to_string(kWoodRow)), "0") << "no market, no cap";
    EXPECT_EQ(screen.find("slider_" + std::to_string(kWoodRow))->GetAttribute("value"), "0");
    closeAllNavDocuments();
    const auto refused = [&](std::string_view resources) {
        std::optional<std::string> key;
        bool answered = false;
        NetController::GetInstance().netRequest(
            {.controller = "march",
             .action = "trade",
             .params = {{"member_id", recipient}, {"resources", std::string(resources)}},
             .callback = [&](const Value&) { answered = true; },
             ._onError =
                 [&](const NetError& error) {
                     key = error.error;
                     answered = true;
                 },
             ._noqueue = true});
        EXPECT_TRUE(first.client.runUntil([&] { return answered; }, kPatience));
        return key.value_or("");
    };
    EXPECT_NE(refused(R"({"cur_wood": 100})").find("alliance_trade_no_market"), std::string::npos);

    // With a market of the first level: a cap of 5,000 for the basic resources, and a tax of 11 %.
    first.sandbox.setRecords(
        sender, {{"building", {{kMarketSlot, {{"building_id", kMarket}, {"level", 1}, {"unlock_time", 0}}}}},
                 {"CityResource", {{"1.2", {{"amount", 9'000 * 3600}}}}}});
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->getTradeCapForTier(1) == 5000; }, kPatience));
    EXPECT_DOUBLE_EQ(City::current()->getMarketTaxRate(), 0.11);
    EXPECT_NE(refused(R"({"cur_wood": 5001})").find("alliance_trade_over_cap"), std::string::npos);
    EXPECT_NE(refused(R"({"cur_wood": 0})").find("alliance_trade_nothing"), std::string::npos);
    EXPECT_NE(refused(R"({"cur_favor": 10})").find("alliance_trade_nothing"), std::string::npos);
    // Each refusal said why in its own box.
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
    Popup::CloseAll();
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));

    // The sender trades from the world map, so as to watch the caravan set out.
    ASSERT_TRUE(showsSoon(first.client, screen, "nav_scene"));
    first.client.advance(0.5);
    screen.tap("nav_scene");
    ASSERT_TRUE(first.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "trade_button"));
    screen.tap("trade_button");
    ASSERT_TRUE(showsSoon(first.client, screen, memberRow));
    screen.tap(memberRow + "/trade_button");
    const std::string amount = "slider_text_" + std::to_string(kWoodRow);
    const std::string cap = "cap_text_" + std::to_string(kWoodRow);
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kTradePage); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(showsSoon(first.client, screen, amount)) << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text(cap), "5,000");
    EXPECT_NE(screen.text("trade_recipient")
                  .find(second.sandbox.savedPlayer(recipient)["records"]["empire"]["1"]["name"].text()),
              std::string::npos);
    EXPECT_TRUE(screen.hasClass("trade_send", "disabled")) << "nothing chosen, nothing to send";
    screen.type(amount, "1000");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.text(cap) == "4,000"; }, kPatience)) << screen.text(cap);
    EXPECT_EQ(screen.find("slider_" + std::to_string(kWoodRow))->GetAttribute("value"), "1000");
    EXPECT_FALSE(screen.hasClass("trade_send", "disabled"));
    // The food's slider takes its share of the same cap.
    screen.find("slider_0")->SetAttribute("value", 300);
    screen.find("slider_0")->DispatchEvent("change", {{"value", 300}});
    ASSERT_TRUE(first.client.runUntil([&] { return screen.text(cap) == "3,700"; }, kPatience)) << screen.text(cap);
    EXPECT_EQ(screen.find("slider_text_0")->GetAttribute("value"), "300");
    first.client.frames(3);
    screen.shoot("trade_page");

    const double sentAt = first.sandbox.holdClock();
    const double woodBefore = savedWood(first, sender);
    screen.tap("trade_send");
    // The member's city stands near, so the caravan is on its way for moments only: the player's time stands still
    // until the map draws it, in the look that traders march in, and then lets it go half its way.
    const auto drawnCaravan = [] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const SizeF window = gfx::Window::GetInstance().getFrame().size;
        for (const Ref<WorldMapArmy>& army : world->armiesInView()) {
            if (army->type != "trade" || !army->march_army || !army->march_army->node())
                continue;
            const std::optional<RectF> drawn = army->march_army->node()->getScreenRect(*world->getCamera());
            if (drawn && drawn->left() < window.w && drawn->left() + drawn->size.w > 0 && drawn->top() < window.h &&
                drawn->top() + drawn->size.h > 0)
                return army;
        }
        return Ref<WorldMapArmy>();
    };
    const auto caravanShows = [&] { return !screen.isOpen(AllianceScreens::kTradePage) && drawnCaravan(); };
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
    bool backOnTheMap = false;
    while (!caravanShows() && std::chrono::steady_clock::now() < waitUntil) {
        // Once the page has sent the caravan, the player closes the alliance's pages over the map.
        if (!backOnTheMap && onlyArmy() && !screen.isOpen(AllianceScreens::kTradePage)) {
            closeAllNavDocuments();
            backOnTheMap = true;
        }
        first.client.advance(0);
    }
    ASSERT_TRUE(caravanShows()) << "the caravan on the map";
    const std::optional<MarchArmy::Asset> look = MarchArmy::GetAnimationName(*drawnCaravan());
    ASSERT_TRUE(look);
    EXPECT_EQ(look->asset, "world_march_troops.qdpf");
    first.client.advance(std::max(0.0, onlyArmy()->dest_time() - serverTime()) / 2);
    EXPECT_TRUE(drawnCaravan()) << "still on its way";
    screen.shoot("trade_caravan_on_the_map");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen(AllianceScreens::kTradePage); }, kPatience));
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() != nullptr; }, kPatience));
    EXPECT_EQ(onlyArmy()->type(), "trade");
    // The wood goes, and the market's tax with it, rounded up.
    // The kingdom settles the camp's production up to the held clock as it takes the goods, which may add a few logs
    // to what was saved before the tap.
    EXPECT_LE(woodBefore - savedWood(first, sender), 1000 + 110 + 1);
    EXPECT_GE(woodBefore - savedWood(first, sender), 1000 + 110 - 10);
    const double woodThere = savedWood(first, recipient);

    // The caravan arrives: the sender hears of it, and the member's market shows it come in.
    second.client.activate();
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const Ref<MapScene> streets = CitySceneContext::current();
    ASSERT_TRUE(streets);
    first.client.activate();
    Toasts::clearToastTable();
    const double travel = std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1;
    // The client's own clock reaches the caravan's end, where its toast is due, and then the kingdom's.
    first.client.skip(travel);
    EXPECT_TRUE(first.client.runUntil([] { return toasted("toast_trade_title"); }, kPatience));
    const double landed = first.sandbox.advanceClock(travel);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, kPatience));
    // The member's city produced a little wood meanwhile, too.
    EXPECT_GE(savedWood(first, recipient) - woodThere, 1000);
    EXPECT_LT(savedWood(first, recipient) - woodThere, 1100);

    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([&] { return streets->tradePlaying.isActive(); }, kPatience))
        << "the market shows the trade come in";
    second.screen.shoot("trade_arrived_at_the_market");
    // The market's show lasts its time, and then the market is still again.
    EXPECT_TRUE(second.client.advanceUntil([&] { return !streets->tradePlaying.isActive(); }, 35));

    // Home again, with nothing.
    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - landed) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience));
    first.sandbox.holdClock(false);

    // The sender's profile counts the wood among the resources traded.
    closeAllNavDocuments();
    ASSERT_TRUE(showsSoon(first.client, screen, "nav_more"));
    screen.tap("nav_more");
    ASSERT_TRUE(showsSoon(first.client, screen, "more_profile"));
    screen.tap("more_profile");
    ASSERT_TRUE(showsSoon(first.client, screen, "stat_wood_traded"));
    EXPECT_EQ(screen.text("stat_wood_traded"), NumberFormatter::localize(1000));
    EXPECT_EQ(screen.text("stat_food_traded"), NumberFormatter::localize(300));
    EXPECT_EQ(screen.text("stat_stone_traded"), "0");
}

} // namespace
} // namespace veldrane
