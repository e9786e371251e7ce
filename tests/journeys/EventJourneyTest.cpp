#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/screens/EventScreens.h"
#include "platform/gfx/Window.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace veldrane {
namespace {

/// The first creature of the player's province that the server shows.
std::optional<Value> findCreature(Journey& journey) {
    std::optional<Value> found;
    Value chunks = Value::list();
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push({{"p", 1}, {"c", chunk}});
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "map",
                                             .action = "get_overlay_info",
                                             .params = {{"chunks", chunks}},
                                             .callback =
                                                 [&](const Value& reply) {
                                                     answered = true;
                                                     for (const Value& chunk : reply["chunks"_k].items())
                                                         for (const Value& tile : chunk["tiles"_k].items())
                                                             if (!found && tile["overlay"_k].integer() == 3 &&
                                                                 !tile["death_time"_k].isPresent())
                                                                 found = tile;
                                                 },
                                             ._noqueue = true});
    if (!journey.client.runUntil([&] { return answered; }))
        return std::nullopt;
    return found;
}

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// What the event's leaderboard shows of the player, once it has its answer.
std::pair<std::string, std::string> myPlace(Journey& journey, int eventId) {
    pushDocument(EventScreens::kLeaderboards, {{"event_id", eventId}});
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.find("no_rows") && journey.screen.text("no_rows") != localize("leaderboard_loading");
    }));
    journey.client.frames(3);
    shoot("event_leaderboard");
    std::pair<std::string, std::string> place{journey.screen.text("my_rank"), journey.screen.text("my_value")};
    popDocument();
    journey.client.frames(3);
    return place;
}

/// The sandbox's solo event matches the player, who gains its points by defeating a creature, and the leaderboard,
/// ranked by the server among the bots, shows the rise on the next look.
TEST(EventJourney, ABattleRaisesThePlayersPointsAndPlaceInASoloEvent) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto soloEvent = [] { return GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent); };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(soloEvent()); }));
    const Ref<GameEventSolo> event = soloEvent();
    EXPECT_EQ(event->category(), "kill_elite_3");
    // The event's twin matches nobody and is never listed.
    for (const Ref<GameEventSolo>& each : GameEventSolo::GetAllSorted())
        EXPECT_EQ(each->category().find("not_found"), std::string::npos);

    // The bots build, train and fight too, and score as the player does.
    journey.sandbox.kingdom({{"paused", true}});
    for (int turn = 0; turn < 60; ++turn)
        journey.sandbox.kingdom({{"act", 0}});
    const auto [rankBefore, pointsBefore] = myPlace(journey, event->event_id());
    EXPECT_EQ(pointsBefore, "0");
    EXPECT_GT(std::stoi(rankBefore), 1);

    const std::optional<Value> creature = findCreature(journey);
    ASSERT_TRUE(creature);
    bool struck = false;
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack_creature",
                                             .params = {{"province_id", (*creature)["province_id"_k]},
                                                        {"chunk_id", (*creature)["chunk_id"_k]},
                                                        {"tile_id", (*creature)["tile_id"_k]}},
                                             .callback = [&](const Value&) { struck = true; }});
    ASSERT_TRUE(journey.client.runUntil([&] { return struck; }));

    const auto [rankAfter, pointsAfter] = myPlace(journey, event->event_id());
    EXPECT_EQ(pointsAfter, "50");
    EXPECT_LT(std::stoi(rankAfter), std::stoi(rankBefore));

    // The list shows the event, and its points page the same points.
    GameEvents::openEventListPage({{"province_id", 1}});
    const std::string row = "event_" + std::to_string(event->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.find(row) && journey.screen.isVisible(row); }));
    journey.client.frames(3);
    shoot("event_list");

    // The fight also did the daily hunt of the event quests, whose level and then the first milestone of the daily
    // category the player claims from the list's quests.
    journey.screen.tap("quests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kEventQuests); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claim_3_1"));
    journey.client.frames(3);
    shoot("event_quests");
    journey.screen.tap("quest_claim_3_1");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "quest_claimed_3_1"));
    ASSERT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(
            Toasts::getToasts(), [](const Toast& toast) { return toast.unlocalized_title == "quest_reward_received"; });
    }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "milestone_claim_1")) << "the hunt's 20 points reach it";
    // The reward's toast lies over the top of the page for a moment.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("milestone_claim_1"); }));
    journey.screen.tap("milestone_claim_1");
    ASSERT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "milestone_reward_received";
        });
    }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("milestone_claim_1"); }))
        << "the next milestone is not reached yet";
    journey.client.frames(3);
    shoot("event_quests_claimed");
    // Back to the list by the top bar's arrow: a back press would go to the toasts first.
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return !journey.screen.isOpen(EventScreens::kEventQuests) && journey.screen.isVisible(row);
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap(row);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.find("event_score") && journey.screen.text("event_score") == "50"; }));
    journey.client.frames(3);
    shoot("event_points");
    EXPECT_EQ(event->getCurrentUserScore(), 50);

    // The history lists no run of this type while it goes on. It stays on top as the run ends, so that the points
    // page, which closes when its event expires on top, stays beneath it.
    journey.screen.tap("history_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistory); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "no_history"));

    // Once the run is over the sandbox pays its prizes, whose popup comes over the history, and files the run with
    // its leaders in the same tick.
    journey.sandbox.advanceClock(4 * 3600);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(GameEvents::kPrizesPopup); }));
    journey.client.frames(3);
    EXPECT_FALSE(journey.screen.text("prize_rank").empty());
    shoot("event_payout");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_type"); }));
    journey.screen.tap("tab_type");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "view_reward_btn_1")) << "the history lists no leader";
    EXPECT_FALSE(journey.screen.isVisible("no_history"));
    EXPECT_FALSE(journey.screen.text("event_startend_time").empty());
    journey.client.frames(3);
    shoot("event_history");

    // The first leader's button shows the prizes that the run paid by place.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("view_reward_btn_1"); }));
    journey.screen.tap("view_reward_btn_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(EventScreens::kHistoryRewards); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "rewards_list"));
    EXPECT_FALSE(journey.screen.text("rewards_leader").empty());
    // One row for each range of places that the run paid.
    EXPECT_EQ(journey.screen.find("rewards_list")->GetNumChildren(), 3u);
    journey.client.frames(3);
    shoot("event_history_rewards");
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(EventScreens::kHistoryRewards); }));
}

} // namespace
} // namespace veldrane
