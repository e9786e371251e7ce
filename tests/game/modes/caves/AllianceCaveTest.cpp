/*
 * Runs the alliance cave against a scripted server: entering, watching, joining, leaving, and the
 * live events that arrive while a round is being played back. The fixture enters a cave by
 * answering the requests in the order the manager sends them, after which tests dispatch events
 * and inspect the manager's state, heroes and queue of held events. Control moves only when frames
 * or time are advanced, so each answer is followed by frames before its effect is checked. Smaller
 * tests cover the combat log, the player counter, the hero limit and the reports without going
 * through an entry.
 */
#include "../../city/CityFixture.h"
#include "framework/data/Watcher.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/modes/caves/alliance/APCRoundPlayback.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveBattleReport.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveCombatLog.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"
#include "game/modes/caves/alliance/AlliancePrizeCavePlayerCountTracker.h"
#include "game/modes/caves/alliance/CombatPlayerLocator.h"
#include "game/scene/objects/StageObject.h"
#include "game/scene/objects/Vector3Updater.h"
#include "platform/app/NotificationNames.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {
namespace {

// An ability of 0 means that the hero has made no choice yet; any test that needs an attacker
// passes another id and adds the targets itself.
Value hero(int userId, int ability = 0) {
    return {{"user_id", userId},
            {"hero_id", 1},
            {"name", "Hero " + std::to_string(userId)},
            {"pending_ability_id", ability},
            {"hp_max", 1000},
            {"damage_taken", 0},
            {"is_alive", true}};
}

Value monster(double damage = 0) {
    return {{"slot_id", 1}, {"monster_def_id", 1}, {"damage_taken", damage}};
}

// Hero 100 has no pending ability and hero 7 has one, so an entry shows both a waiting hero and
// one on the frontline.
Value enterReply() {
    return {{"run_number", 4},
            {"cave_start_ts", TestClient::kStartTime},
            {"round_start_ts", TestClient::kStartTime},
            {"level_id", 1},
            {"round_id", 1},
            {"monsters", Value::list({monster()})},
            {"heroes", Value::list({hero(100), hero(7, 1)})},
            {"spectator_count", 2}};
}

class AllianceCaveTest : public CityFixture {
protected:
    // The default scene has to be up before a cave is entered, since leaving a cave returns to it.
    AllianceCaveTest() {
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // Entry takes two exchanges: the enter or spectate request first, then the hero list that the
    // manager asks for after a successful reply. The frames between them let the manager send its
    // request and handle the answer. The list always names users 100 and 7, even when the caller
    // passes a reply with other heroes.
    Ref<AlliancePrizeCaveManager> enter(bool spectator = false, const Value& reply = enterReply()) {
        auto manager = make<AlliancePrizeCaveManager>();
        if (spectator)
            manager->spectate(1, 0, [](bool) {});
        else
            manager->enter(1, 0);
        client.frame();
        client.server()
            .next(spectator ? "alliance_prize_cave/spectator_enter_cave" : "alliance_prize_cave/enter_cave")
            .answer(reply);
        client.frames(2);
        client.server()
            .next("alliance_prize_cave/get_hero_list")
            .answer(Value::list({{{"user_id", 100}}, {{"user_id", 7}}}));
        client.frames(2);
        return manager;
    }

    // Runs one frame after the dispatch, so a test can check the effect of an event right after
    // pushing it.
    void push(const std::string& event, const Value& payload) {
        RTE::dispatch(event, payload);
        client.frame();
    }

    // The monster stands at 120 damage after the round regardless of what the attackers' targets
    // add up to.
    static Value round(int roundId, Value heroes) {
        return {{"cave_id", 1},
                {"level_id", 1},
                {"round_id", roundId},
                {"heroes", heroes},
                {"monsters", Value::list({monster(120)})},
                {"cave_start_ts", TestClient::kStartTime}};
    }
};

// While a round plays back, later events are queued and handled in their order of arrival once it
// ends. The log shows that order: the hit of the round comes first, then the hero who entered,
// then the new level.
TEST_F(AllianceCaveTest, EventsDuringAPlaybackWaitForItsOutcomeAndKeepTheirOrder) {
    const Ref<AlliancePrizeCaveManager> cave = enter();
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "AlliancePrizeCave");
    EXPECT_EQ(cave->state->get("player_count"_k), 2);
    EXPECT_TRUE(cave->frontline_heroes()->has("7")) << "a hero with a choice stands on the frontline";

    Value attack = hero(7, 1);
    attack.set("targets"_k, Value::list({{{"type", 1}, {"slot_id", 1}, {"amount", 120}}}));
    push("round_complete", round(4, Value::list({attack})));
    ASSERT_TRUE(cave->state->get("playback_mode"_k).truthy());
    push("hero_enter", hero(55));
    push("level_start", {{"level_id", 2}, {"round_id", 1}, {"monsters", Value::list()}});
    push("round_start", {{"round_start_ts", TestClient::kStartTime + 30}});
    // The level_start event itself is held with the other two, but this flag is already set when
    // it arrives, so the playback can know that a new level is waiting.
    EXPECT_TRUE(cave->state->get("level_forwarding"_k).truthy()) << "at once";
    EXPECT_FALSE(cave->heroes->has("55")) << "held";
    EXPECT_EQ(cave->cached_rtes.size(), 3u);

    ASSERT_TRUE(client.advanceUntil([&] { return !cave->state->get("playback_mode"_k).truthy(); }, 20));
    // Round 4 was the one played, so the state ends on 4 + 1.
    EXPECT_EQ(cave->state->get("round_id"_k), 5) << "the round that now begins";
    EXPECT_TRUE(cave->heroes->has("55"));
    EXPECT_EQ(cave->state->get("round_start_ts"_k), TestClient::kStartTime + 30);
    EXPECT_TRUE(cave->cached_rtes.empty());
    const Ref<Watcher> lines = cave->combat_log->getLogInfos();
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ(lines->at(0)["text"_k].text(), "Hero 7 hit Gloomfang for 120.");
    EXPECT_EQ(lines->at(1)["text"_k].text(), "Hero 55 entered the cave.") << "the held events come after the round";
    EXPECT_EQ(lines->at(2)["text"_k].text(), "Level 2 begins.");
    cave->shutdown();
}

// Emptying the queue stops at the next round. After round 1 the queue holds round 2, hero 56,
// round 3 and hero 57; round 2 starts to play, hero 56 passes, and round 3 stays with hero 57
// behind it. If the queue were emptied in one go, round 3 would start over round 2; if everything
// waited again, hero 56 would be held for no reason.
TEST_F(AllianceCaveTest, ARoundReplayedAfterAPlaybackLetsWhatFollowsItThroughAndOnlyAFurtherRoundWaits) {
    const Ref<AlliancePrizeCaveManager> cave = enter();
    Value attack = hero(7, 1);
    attack.set("targets"_k, Value::list({{{"type", 1}, {"slot_id", 1}, {"amount", 10}}}));
    push("round_complete", round(1, Value::list({attack})));
    push("round_complete", round(2, Value::list({attack})));
    push("hero_enter", hero(56));
    push("round_complete", round(3, Value::list({attack})));
    push("hero_enter", hero(57));
    EXPECT_EQ(cave->cached_rtes.size(), 4u);

    ASSERT_TRUE(client.advanceUntil([&] { return cave->state->get("round_id"_k) == 2; }, 20));
    EXPECT_TRUE(cave->state->get("playback_mode"_k).truthy()) << "the replayed round plays back";
    EXPECT_TRUE(cave->heroes->has("56")) << "handled at once, during that playback";
    EXPECT_FALSE(cave->heroes->has("57")) << "behind a round that would play over the one that plays";
    EXPECT_EQ(cave->cached_rtes.size(), 2u);

    ASSERT_TRUE(client.advanceUntil([&] { return cave->state->get("round_id"_k) == 3; }, 20));
    EXPECT_TRUE(cave->heroes->has("57"));
    ASSERT_TRUE(client.advanceUntil([&] { return !cave->state->get("playback_mode"_k).truthy(); }, 20));
    // Round 3 was the last one played, and the state moves on to the round after it.
    EXPECT_EQ(cave->state->get("round_id"_k), 4);
    EXPECT_TRUE(cave->cached_rtes.empty());
    cave->shutdown();
}

// The ping goes out every 300 seconds. A failure opens the error popup but ends neither the run
// nor the timer, so 600 seconds make two requests.
TEST_F(AllianceCaveTest, AFailedPingIsToldAsAnyRequestIsAndTheNextFollows) {
    const Ref<AlliancePrizeCaveManager> cave = enter();
    client.advance(300);
    client.server().next("alliance_prize_cave/ping_cave").fail("error_request_failed");
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "the player hears of it";
    EXPECT_TRUE(cave->alive);
    client.advance(300);
    EXPECT_EQ(client.server().count("alliance_prize_cave/ping_cave"), 2);
    cave->shutdown();
}

// The leave request is never answered here: the manager must end and the city must return without
// waiting for the server.
TEST_F(AllianceCaveTest, GoingToTheBackgroundLeavesTheCave) {
    const Ref<AlliancePrizeCaveManager> cave = enter();
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    client.frames(2);
    EXPECT_EQ(client.server().count("alliance_prize_cave/leave_cave"), 1);
    EXPECT_FALSE(cave->alive);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

// Joining gives up the watcher's place before asking for a hero's: leave as spectator, then enter.
// When the entry fails the player would be in neither role, so the manager enters as a spectator
// again and stays alive.
TEST_F(AllianceCaveTest, AJoinWhoseEntryFailsWatchesAgain) {
    syncRecord("EmpireInventory", "3801", {{"item_id", 3801}, {"item_count", 1}});
    const Ref<AlliancePrizeCaveManager> cave = enter(true);
    cave->join();
    client.frames(2);
    screen.tap("accept");
    client.frames(2);
    client.server().next("alliance_prize_cave/spectator_leave_cave").answer();
    client.frames(2);
    // Announced before the answer that causes the message to be logged.
    client.expectLog("apc_cave_full");
    client.server().next("alliance_prize_cave/enter_cave").fail("apc_cave_full");
    client.frames(2);
    client.server().next("alliance_prize_cave/spectator_enter_cave").answer(enterReply());
    client.frames(2);
    EXPECT_TRUE(cave->alive);
    EXPECT_TRUE(cave->spectator_mode);
    cave->shutdown();
}

TEST_F(AllianceCaveTest, AJoinIntoACaveOfTwentyHeroesIsRefusedBeforeAnyRequest) {
    syncRecord("EmpireInventory", "3801", {{"item_id", 3801}, {"item_count", 1}});
    const Ref<AlliancePrizeCaveManager> cave = enter(true);
    Value twenty = Value::list();
    for (int user = 1; user <= 20; ++user)
        twenty.push({{"user_id", user}});
    // Makes the manager fetch the hero list again; the count of 20 comes from that list, not from
    // the argument.
    cave->updatePlayerCount(1);
    client.frame();
    client.server().next("alliance_prize_cave/get_hero_list").answer(twenty);
    client.frames(2);
    ASSERT_EQ(cave->state->get("player_count"_k), 20);
    cave->join();
    client.frames(2);
    screen.tap("accept");
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "the twenty-first hero";
    // The limit is checked before the watcher's place is given up, so a refused player goes on
    // watching and no request has to be undone.
    EXPECT_EQ(client.server().count("alliance_prize_cave/spectator_leave_cave"), 0);
    EXPECT_EQ(client.server().count("alliance_prize_cave/enter_cave"), 0);
    EXPECT_TRUE(cave->spectator_mode);
    cave->shutdown();
}

TEST_F(AllianceCaveTest, ACaveSceneLeftFromAnEarlierVisitGivesWayToTheNewEntry) {
    // Holding this reference to the end keeps the old scene's address from being reused, so the
    // pointer comparison below really tells two scenes apart.
    const Ref<SceneBase> leftover = make<SceneBase>(std::string(AlliancePrizeCaveManager::SCENE_NAME));
    SceneManager::GetInstance().addScene(leftover);
    const Ref<AlliancePrizeCaveManager> cave = enter();
    EXPECT_TRUE(cave->alive) << "the charged run gets its scene";
    EXPECT_TRUE(cave->scene);
    const Ref<SceneBase> shown = SceneManager::GetInstance().getScene(AlliancePrizeCaveManager::SCENE_NAME);
    EXPECT_TRUE(shown);
    EXPECT_NE(shown.get(), leftover.get());
    cave->shutdown();
}

TEST_F(AllianceCaveTest, TheCaveTakesTwentyHeroes) {
    // The argument counts the heroes already inside: with 19 there is room for one more, with 20
    // there is none, and the refusal also opens the error popup.
    EXPECT_TRUE(APCUtils::ThresholdMemberCount(19));
    EXPECT_FALSE(APCUtils::ThresholdMemberCount(20));
    client.frame();
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
}

// No frame is run between play and the check, so the end must be reported within the call itself.
// A caller that holds events until the playback ends would otherwise wait forever.
TEST_F(AllianceCaveTest, APlaybackWithoutAStageEndsAtOnce) {
    auto playback = make<APCRoundPlayback>(make<Watcher>(), make<Watcher>(), make<Watcher>(), nullptr);
    bool ended = false;
    playback->play(Value::list({hero(7, 1)}), Value::list(), [&] { ended = true; }, nullptr);
    EXPECT_TRUE(ended);
}

// Each target makes one line: 1 entry, 3 hits in the first round and 2 in the second give 6. The
// chosen ability then opens a third round, so the first one goes with its 1 + 3 lines, leaving 2 +
// 1 = 3.
TEST_F(AllianceCaveTest, TheLogKeepsTwoRounds) {
    const auto log = make<AlliancePrizeCaveCombatLog>();
    const Value hit = Value::list({{{"type", 1}, {"slot_id", 1}, {"amount", 5}}});
    Value striker = hero(9, 1);
    striker.set("targets"_k, Value::list({hit.at(0), hit.at(0), hit.at(0)}));
    log->updateLog("hero_enter", hero(8));
    log->updateLog("round_complete", round(1, Value::list({striker})));
    striker.set("targets"_k, Value::list({hit.at(0), hit.at(0)}));
    log->updateLog("round_complete", round(2, Value::list({striker})));
    EXPECT_EQ(log->getLogInfos()->size(), 6u);
    log->updateLog("hero_select_ability", hero(10, 1));
    EXPECT_EQ(log->getLogInfos()->size(), 3u) << "the first round and the entry that belongs to it are gone";
}

// Counting goes by user id, so a repeated user, an entry without an id and the departure of
// someone not counted leave the number as it is. A missing list gives no count at all, which
// differs from a count of 0.
TEST_F(AllianceCaveTest, TheCounterCountsEachUserOnce) {
    AlliancePrizeCavePlayerCountTracker tracker;
    EXPECT_EQ(tracker.update(Value::list({{{"user_id", 3}}, {{"user_id", 3}}})), 1);
    EXPECT_EQ(tracker.playerEnter(3), 1);
    EXPECT_EQ(tracker.playerEnter(Value()), 1);
    EXPECT_EQ(tracker.playerLeave(4), 1);
    EXPECT_EQ(tracker.playerLeave(3), 0);
    EXPECT_FALSE(tracker.update(Value()));
    const AlliancePrizeCaveDef& cave = *AlliancePrizeCaveDef::Get(1);
    EXPECT_EQ(cave.getMonsterCountUpToCaveLevel(0), 0);
    EXPECT_EQ(cave.getMonsterCountUpToCaveLevel(9), 3);
}

/// The player's own hero stands in the middle before the monster, and none of the cave's panels covers it: neither
/// the watcher's join bar nor, once joined, the log, the skill bar or the hero's own bar.
TEST_F(AllianceCaveTest, TheOwnHeroStandsClearOfTheCavesPanels) {
    Value reply = enterReply();
    // User 1 is the player, whose hero the default reply does not include.
    reply.set("heroes", Value::list({hero(1), hero(100), hero(7, 1)}));
    for (const bool spectator : {true, false}) {
        const Ref<AlliancePrizeCaveManager> cave = enter(spectator, reply);
        const Ref<StageObject> own = cave->objects->get("hero_1").as<StageObject>();
        ASSERT_TRUE(own) << spectator;
        const std::optional<Vector3Updater::Vector> at = Vector3Updater::Read(own->data()->get("position"_k));
        ASSERT_TRUE(at);
        EXPECT_EQ(*at, CombatPlayerLocator::MIDDLE.position) << "the own hero takes the middle place";
        const std::optional<PointF> feet = own->node()->getDocumentPosition();
        const std::optional<PointF> middle = own->node()->getChildren().front()->getDocumentPosition();
        ASSERT_TRUE(feet && middle);
        // The head is the feet mirrored at the middle: with feet at y 400 and the middle at 300,
        // it lies at 2 * 300 - 400 = 200.
        const PointF head(middle->x, 2 * middle->y - feet->y);
        const SizeF size = screen.context().GetDimensions();
        for (const PointF point : {*feet, *middle, head}) {
            EXPECT_TRUE(point.x > 0 && point.x < size.w && point.y > 0 && point.y < size.h) << spectator;
            // No element at the point means that nothing of the interface lies over the hero
            // there. The message reads the element's id, which is fine because it is only built
            // when the check fails and an element was found.
            const Ref<rml::Element> over = screen.context().GetElementAtPoint(point);
            EXPECT_FALSE(over) << (spectator ? "watching: " : "joined: ") << over->GetId() << " covers the hero at "
                               << point.x << ", " << point.y;
        }
        screen.shoot(spectator ? "alliance_cave_watching" : "alliance_cave_joined");
        cave->leaveScene(true);
        client.frames(2);
        // Nothing answers here, so leaving puts up an error, which stays over the next scene: it goes before the next
        // pass looks at what covers the hero.
        Popup::CloseAll();
        client.frames(1);
    }
}

/// The last level's rewards come first; once they are taken the results name every hero with what it got.
TEST_F(AllianceCaveTest, TheResultsNameEachHeroWithItsRewards) {
    // The reports need only this payload, not a cave that was entered. User 1 is the player, so
    // that line must say "You" in place of the name "Wren".
    AlliancePrizeCaveBattleReport::ShowReports(
        {{"cave_complete", true},
         {"results", Value::list({{{"user_id", 1}, {"name", "Wren"}, {"rewards", Value{{"pi_speedup_15m", 3}}}},
                                  {{"user_id", 7}, {"name", "Kelnar"}, {"rewards", Value{{"pi_speedup_15m", 3}}}}})}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(AlliancePrizeCaveBattleReport::kRewardsPopup));
    // The results wait for the rewards to be confirmed; opening both together would fail here.
    EXPECT_FALSE(screen.isOpen(AlliancePrizeCaveBattleReport::kResultsPopup));
    screen.tap("ok");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(AlliancePrizeCaveBattleReport::kResultsPopup));
    EXPECT_THAT(screen.childTexts("apc_results"),
                testing::ElementsAre("You 15 Minute Speed-Up x3", "Kelnar 15 Minute Speed-Up x3"));
}

} // namespace
} // namespace veldrane
