/*
 * Puts the EmpireDungeon model in front of a scripted server and checks what it computes, stores
 * and sends. A test syncs the player's dungeon record, lets the model send a request, answers it
 * and runs a frame, since an answer reaches the model only when a frame runs. Hits and picks live
 * in the model and in the dungeon_cache file, so the tests look at the getters, at the file and at
 * the request parameters. The later tests cover the order of requests: flush before cave list, one
 * list request at a time, mode switch without a flush.
 */
#include "game/modes/caves/model/EmpireDungeon.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/Serializable.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

/// The sample mine, cave 1, costs 2 energy a hit in basic mode and 10 in high roller mode.
class EmpireDungeonTest : public testing::Test {
protected:
    EmpireDungeonTest() {
        // The login is answered and delivered by a frame before the player's records are synced;
        // the restart test repeats the same order by hand.
        client.server().logIn();
        client.frame();
        syncPlainPlayer();
    }

    // Syncs record 1 and returns the current model. A second call updates the same record, so a
    // model fetched earlier sees the new balance. Fields in more are set last and replace the
    // defaults.
    Ref<EmpireDungeon> cave(double energy = 5, const Value& more = {}) {
        Value fields = {{"dark_energy_count", energy}, {"has_high_roller_mode", 1}};
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        syncRecord("empire_dungeon", "1", fields);
        return EmpireDungeon::current();
    }

    /// Enters the cave, the mine unless told, as the sandbox answers it.
    void enter(const Ref<EmpireDungeon>& model, const Value& extra = {}, int caveId = 1) {
        // The request has to be sent before next() can find it, and the answer takes effect in the
        // frame that follows.
        model->enterCave(caveId);
        Value answer = {{"cave_id", caveId},
                        {"hit_count", 0},
                        {"monster_count", 0},
                        {"high_roller_mode", 0},
                        {"monster_uid", "pcm_goblin"}};
        // Set after the defaults, so a test can override one of them, such as high_roller_mode, as
        // well as add fields.
        for (const auto& [key, value] : extra.fields())
            answer.set(key, value);
        client.server().next("prize_cave/enter_cave_v2").answer(answer);
        client.frame();
    }

    // Reads the file through a Serializable of its own, so the result is what was written to
    // storage and not what the model holds in memory.
    static Value savedCache() {
        Serializable file("dungeon_cache");
        file.unserialize();
        return file.get("cache"_k);
    }

    TestClient client{{.game = true}};
};

TEST_F(EmpireDungeonTest, HitsAreBoughtWithTheEnergyThatTheDeviceSeesAndAFreeAttackAddsOne) {
    const Ref<EmpireDungeon> model = cave(5);
    enter(model);
    EXPECT_EQ(model->getHitCost(), 2);
    // 5 energy at 2 a hit pays for 2.5 hits, which counts as 2.
    EXPECT_EQ(model->getAvailableHits(), 2);
    EXPECT_TRUE(model->canHit());

    syncBuilding(8, "building_u_dungeon", 1);
    // A time one second in the past makes the free attack ready: 2 paid hits and 1 free one give
    // 3.
    cave(5, {{"free_attack_time", serverTime() - 1}});
    EXPECT_TRUE(model->hasFreeAttack());
    EXPECT_EQ(model->getAvailableHits(), 3);
    EXPECT_TRUE(model->shouldFlush()) << "a free attack is reported at once";

    // 1 energy does not pay a hit of 2, and the free attack is still 60 seconds away, so neither
    // source gives a hit.
    cave(1, {{"free_attack_time", serverTime() + 60}});
    EXPECT_EQ(model->getAvailableHits(), 0);
    EXPECT_FALSE(model->canHit());

    // The local change is added to the synced balance: 1 - 1 = 0.
    model->updateCachedEnergy(-1);
    EXPECT_EQ(model->getDungeonEnergy(), 0);
    cave(0);
    EXPECT_EQ(model->getDungeonEnergy(), 0) << "a balance of 0 from the server still ends the local change";
}

TEST_F(EmpireDungeonTest, ACaveWithoutACostOfItsModeHasUnlimitedHits) {
    const Ref<EmpireDungeon> model = cave(0);
    // Mode 2 in cave 3 has no cost. The count of hits must then be infinite, even with 0 energy,
    // instead of the result of a division by a cost of 0.
    enter(model, {{"high_roller_mode", 2}}, 3);
    EXPECT_EQ(model->getHitCost(), 0) << "the abyss has no ultimate cost";
    EXPECT_TRUE(std::isinf(model->getAvailableHits()));
    EXPECT_TRUE(model->canHit());
}

TEST_F(EmpireDungeonTest, TheFlushReportsTotalsAndKeepsTheOwnerOfTheCache) {
    const Ref<EmpireDungeon> model = cave();
    // The picks are a list of indexes joined by dots: "2.5" means chest 2 and then chest 5, not a
    // fraction.
    enter(model, {{"chest_wall_picked_indexes", "2.5"}});
    EXPECT_EQ(model->getFormattedChestWallPickedIndexes(), "2.5");
    // Two hits less one cancelled leave 1, which is the count expected in the file and in the
    // flush.
    model->incrementCachedHit();
    model->incrementCachedHit();
    model->cancelCachedHit();
    EXPECT_TRUE(model->canFlush());
    EXPECT_EQ(savedCache()["hits"_k], 1) << "each hit is written at once";

    bool answered = false;
    // The callback runs when the answer is delivered, so answered stays false until the frame
    // below.
    model->flushCave([&](const Value&, bool success) { answered = success; });
    ScriptedRequest& flush = client.server().next("prize_cave/flush_by_version");
    EXPECT_EQ(flush.params["total_hit_count"], "1");
    EXPECT_EQ(flush.params["cave_id"], "1");
    EXPECT_EQ(flush.params["picked_indexes"], "2.5");
    EXPECT_EQ(flush.params["dungeon_mode"], "0");
    // The server confirms the same total of 1 that was reported, which leaves nothing to flush.
    flush.answer({{"cave_id", 1}, {"hit_count", 1}, {"monster_count", 0}, {"chest_wall_picked_indexes", ""}});
    client.frame();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(model->canFlush());
    EXPECT_EQ(model->getChestWallPickedIndexes().size(), 0u);
    EXPECT_EQ(model->hits, 1);
    EXPECT_EQ(savedCache()["user_id"_k], 1) << "a flush leaves the cache its owner";
}

TEST_F(EmpireDungeonTest, ACacheOfAnotherUserIsDroppedAndNeverReported) {
    ZRConfig::set("environment", "");
    Serializable file("dungeon_cache");
    // The stored file is read first, so that writing it back changes the cache entry alone.
    file.unserialize();
    // User 2 owns this cache while the test plays as user 1. Its 3 hits are marked as updated, so
    // the owner is what keeps them from being sent.
    file.set("cache"_k, {{"user_id", 2}, {"cave_id", 1}, {"hits", 3}, {"updated", true}});
    ASSERT_TRUE(file.serialize());
    const Ref<EmpireDungeon> model = cave();
    client.frame();
    EXPECT_EQ(client.server().count("prize_cave/flush_by_version"), 0);
    EXPECT_EQ(model->getHitCount(), 0);
    // The cache now belongs to the current user, so later hits are stored under the right owner.
    EXPECT_EQ(savedCache()["user_id"_k], 1);
}

TEST_F(EmpireDungeonTest, UnreportedTapsSurviveARestartAndAreReportedBeforeAnythingElse) {
    enter(cave());
    // The three hits are written to the file but not flushed, which is the state a closed app
    // leaves behind.
    for (int tap = 0; tap < 3; ++tap)
        EmpireDungeon::current()->incrementCachedHit();

    client.restart();
    // Forgets the requests from before the restart, so that the counts and next() below concern
    // the new session only.
    client.server().clear();
    client.server().logIn();
    client.frame();
    syncPlainPlayer();
    // Nothing here asks for a flush: syncing the record is enough for the restored hits to be
    // sent.
    const Ref<EmpireDungeon> model = cave();
    ScriptedRequest& first = client.server().next("prize_cave/flush_by_version");
    EXPECT_EQ(first.params["total_hit_count"], "3");
    EXPECT_EQ(first.params["cave_id"], "1");

    model->getCaves();
    EXPECT_EQ(client.server().count("prize_cave/flush_by_version"), 2) << "the list waits for a flush of its own";
    EXPECT_EQ(client.server().count("prize_cave/get_caves"), 0);
    first.answer({{"cave_id", 1}, {"hit_count", 3}});
    client.frame();
    EXPECT_EQ(client.server().count("prize_cave/get_caves"), 0);
    // Only the answer to the second flush, the one that getCaves sent, releases the request for
    // the list.
    client.server().next("prize_cave/flush_by_version").answer({{"cave_id", 1}, {"hit_count", 3}});
    client.frame();
    EXPECT_EQ(client.server().count("prize_cave/get_caves"), 1);
}

TEST_F(EmpireDungeonTest, AFailedFlushDropsTheCacheOnlyWhenTheServerAnswered) {
    const Ref<EmpireDungeon> model = cave();
    enter(model);
    model->incrementCachedHit();
    client.allowLog("prize_cave");
    model->flushCave();
    // A dropped request gets no answer, so the client can't know whether the hit arrived. It keeps
    // the hit and wants to flush again.
    client.server().next("prize_cave/flush_by_version").drop();
    client.frame();
    EXPECT_FALSE(model->in_sync);
    EXPECT_EQ(model->getHitCount(), 1) << "no answer: the hit is kept";
    EXPECT_TRUE(model->shouldFlush());

    model->flushCave();
    // Here the server did answer and refused the count. Keeping the hit would only repeat the
    // refusal, so the count goes back to 0.
    client.server().next("prize_cave/flush_by_version").fail("prize_cave_error_invalid_hits");
    client.frame();
    EXPECT_EQ(model->getHitCount(), 0);
    EXPECT_FALSE(model->canFlush());

    model->getCaves();
    client.server().next("prize_cave/get_caves").answer(Value::list());
    client.frame();
    EXPECT_FALSE(model->in_sync) << "the cave list says nothing of the cave's counts";
    EXPECT_TRUE(model->shouldFlush());
}

TEST_F(EmpireDungeonTest, TheCaveListIsAskedForOnceMoreWhateverIsAskedMeanwhile) {
    const Ref<EmpireDungeon> model = cave();
    // The first call sends a request. The other two come while it is open and are merged into one
    // more request after the answer, so the total is 2 and not 3.
    for (int ask = 0; ask < 3; ++ask)
        model->getCaves();
    EXPECT_EQ(client.server().count("prize_cave/get_caves"), 1);
    client.server().next("prize_cave/get_caves").answer(Value::list({Value{{"cave_id", 4}, {"event_id", 7}}}));
    client.frame();
    EXPECT_EQ(client.server().count("prize_cave/get_caves"), 2);
    EXPECT_EQ(model->caves.at(0)["cave_id"_k], 4);
    // The first list is already in place, but the second request is still open.
    EXPECT_TRUE(model->getting_caves);
}

TEST_F(EmpireDungeonTest, ModesCycleUpToTheHighestAllowedAndTheSwitchReportsTheCountsWithoutAFlush) {
    const Ref<EmpireDungeon> model = cave(5, {{"has_ultimate_attack_mode", 1}});
    enter(model);
    model->incrementCachedHit();
    client.writeContent("cave_panel.rml", "<rml><body/></rml>");
    const Ref<UIDocument> panel = Screen(client).open("cave_panel.rml");
    // A starting mode, the state of the feature gate and the mode that the switch should ask for.
    struct Case {
        int from;
        bool ultimateGate;
        int to;
    };
    // The record allows both higher modes, so the gate alone decides the top: 0, 1, 0 without it,
    // and 1, 2, 0 with it.
    for (const Case& step : {Case{0, false, 1}, Case{1, false, 0}, Case{1, true, 2}, Case{2, true, 0}}) {
        setFeature("SpeedDungeonUltimateAttack", step.ultimateGate);
        // Each case sets its own start and does not rely on the answer of the case before.
        model->setDungeonMode(step.from);
        model->switchMode(panel, {});
        ScriptedRequest& request = client.server().last("prize_cave/switch_mode_v2");
        EXPECT_EQ(request.params["dungeon_mode"].integer(), step.to) << step.from << " " << step.ultimateGate;
        // The cached hit travels with the switch request, which is why no flush is needed.
        EXPECT_EQ(request.params["hit_count"], "1");
        request.answer({{"high_roller_mode", step.to}});
        client.frame();
        EXPECT_EQ(model->getDungeonMode(), step.to);
    }
    EXPECT_EQ(client.server().count("prize_cave/flush_by_version"), 0);
    // The count stays at 4, one request for each case above.
    model->switchMode(nullptr, {});
    EXPECT_EQ(client.server().count("prize_cave/switch_mode_v2"), 4) << "nothing without a document";
}

} // namespace
} // namespace veldrane
