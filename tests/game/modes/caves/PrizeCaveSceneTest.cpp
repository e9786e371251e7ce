/*
 * Plays the prize cave scene as a player would, with scripted answers and a clock moved by hand. A
 * tap is counted in the EmpireDungeon model at once; after the cave's delay it costs energy and
 * shows a reward, and certain hits then send a flush whose answer brings the next monster, a chest
 * or a chest wall. The tests check that path, then stepping away and back, autoplay, mode
 * switches, node counts and sounds. Time matters throughout: taps are 0.3 s apart at least, and
 * the delay here is 0.5 s.
 */
#include "framework/engine/audio/AudioEngine.h"
#include "framework/scene/SceneManager.h"
#include "game/events/GameEvents.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Even places hold food and odd ones energy, so a count of 3 gives food, energy, food and a count
// of 1 gives food alone.
Value energyRewards(int count) {
    Value list = Value::list();
    for (int i = 0; i < count; ++i)
        list.push(i % 2 ? Value{{"cur_dark_energy", 1}} : Value{{"cur_food", 50}});
    return list;
}

/// The mine's goblin takes 3 hits of 2 energy each. Its rewards alternate food and one energy.
class PrizeCaveSceneTest : public testing::Test {
protected:
    PrizeCaveSceneTest() {
        client.server().logIn();
        client.frame();
        syncPlainPlayer();
        syncBuilding(8, "building_u_dungeon", 1);
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene("City");
        client.frame();
    }

    // Enters cave 1 the way the game does: the record supplies the energy, enterCave sends the
    // request, and the answer opens the scene. The scene is then fetched from the factory. Fields
    // in extra replace the defaults.
    Ref<PrizeCaveSceneBase> enter(double energy, const Value& extra = {}) {
        syncRecord("empire_dungeon", "1", {{"dark_energy_count", energy}, {"has_high_roller_mode", 1}});
        EmpireDungeon::current()->enterCave(1);
        // The delay_time of 0.5 is the wait between a tap and its charge, on which the advances in
        // the tests are based.
        Value answer = {{"cave_id", 1},    {"monster_uid", "pcm_goblin"}, {"monster_count", 0},
                        {"hit_count", 0},  {"high_roller_mode", 0},       {"delay_time", 0.5},
                        {"chest_uid", ""}, {"rewards", energyRewards(3)}, {"reward_index", 0}};
        for (const auto& [key, value] : extra.fields())
            answer.set(key, value);
        client.server().next("prize_cave/enter_cave_v2").answer(answer);
        client.frames(2);
        const Ref<PrizeCaveSceneBase> scene = PrizeCaveSceneFactory::GetCaveScene();
        // An ASSERT macro can't be used in a function that returns a value, so a scene that failed
        // to open is reported here and still returned.
        EXPECT_TRUE(scene && scene->opened);
        return scene;
    }

    // These read the model and not the scene, so they show what has really been charged and
    // counted.
    static double energy() { return EmpireDungeon::current()->getDungeonEnergy(); }
    static int hitCount() { return EmpireDungeon::current()->getHitCount(); }
    // Counts since the last clear() of the server, which is why the tests with several rounds
    // clear it at the start of each.
    int flushes() { return client.server().count("prize_cave/flush_by_version"); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(PrizeCaveSceneTest, ATapCountsAtOnceCostsEnergyAfterTheDelayAndShowsItsReward) {
    const Ref<PrizeCaveSceneBase> scene = enter(20);
    ASSERT_TRUE(screen.isOpen("prize_cave_attack.rml"));
    scene->onTap();
    EXPECT_EQ(hitCount(), 1) << "counted and stored at once";
    EXPECT_EQ(energy(), 20);
    scene->onTap();
    EXPECT_EQ(hitCount(), 1) << "a tap within 0.3 s is dropped";
    // The delay is over now: the hit is charged, 20 - 2 = 18, and its reward is shown.
    client.advance(0.5);
    EXPECT_EQ(energy(), 18) << "the first reward is food";
    EXPECT_EQ(scene->reward_index, 1);
    EXPECT_EQ(flushes(), 0) << "the goblin lives on and the rewards last";
    // One child for two taps: the dropped tap has brought no reward either.
    EXPECT_EQ(screen.find("rewards_container")->GetNumChildren(), 1u);

    // More than 0.3 s have passed since the first tap, so this one is taken.
    scene->onTap();
    client.advance(0.5);
    EXPECT_EQ(energy(), 18 - 2 + 1) << "the second reward gives one energy back";
    EXPECT_EQ(screen.find("rewards_container")->GetNumChildren(), 2u);
}

TEST_F(PrizeCaveSceneTest, AnEventRefreshDuringAHitsDelayStillChargesShowsAndEndsTheHit) {
    // Posts a status change of an event that names cave 1, the cave on show, so the scene reacts
    // to it.
    const auto refresh = [] {
        ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventsStatusNotification,
                                                 {{"event_id", 9}, {"event_status", 1}, {"prize_cave_id", 1}});
    };
    // The delay is 0.5 s: the refresh comes before and after the tap's own 0.3 s are over.
    for (const double moment : {0.1, 0.4}) {
        // Each round starts without old requests and without cached hits, which would otherwise be
        // added to the totals below.
        client.server().clear();
        EmpireDungeon::current() ? EmpireDungeon::current()->clearCache() : void();
        const Ref<PrizeCaveSceneBase> scene = enter(20);
        scene->onTap();
        client.advance(moment);
        refresh();
        // Taken with the first wait, 0.6 s or 0.9 s have passed since the tap, past the 0.5 s
        // delay in both rounds.
        client.advance(0.5);
        EXPECT_EQ(energy(), 18) << "the hit is charged although the refresh took its delay, at " << moment;
        EXPECT_EQ(scene->reward_index, 1) << moment;
        EXPECT_EQ(screen.find("rewards_container")->GetNumChildren(), 1u) << moment;
        EXPECT_FALSE(scene->hitting) << "the hit ended, at " << moment;

        // The refresh does not report at once; its flush has gone out by the end of this wait.
        client.advance(3.5);
        ASSERT_EQ(flushes(), 1) << "the refresh still reports the totals, at " << moment;
        ScriptedRequest& flush = client.server().next("prize_cave/flush_by_version");
        EXPECT_EQ(flush.params["total_hit_count"].integer(), 1) << moment;
        // The answer repeats the reported total, so client and server agree and the scene takes
        // taps again.
        flush.answer({{"cave_id", 1}, {"hit_count", 1}, {"monster_count", 0}});
        client.frames(2);
        EXPECT_FALSE(scene->blockTap()) << "the next tap is taken, at " << moment;
        // The scene is left before the next round enters the cave anew.
        scene->leaveScene();
        client.frames(2);
    }

    const Ref<PrizeCaveSceneBase> scene = enter(20);
    scene->onTap();
    // Leaving comes right after the tap, before the 0.5 s delay is over, so the hit is counted but
    // not yet charged.
    SceneManager::GetInstance().setActiveScene("City");
    client.frames(2);
    ASSERT_FALSE(scene->opened);
    refresh();
    // Longer than the delay, so a charge still to come would show in the energy, which must stay
    // at 20.
    client.advance(1);
    EXPECT_EQ(scene->reward_index, 0) << "a hit left waiting is not settled on a scene that was left";
    EXPECT_EQ(energy(), 20);
}

TEST_F(PrizeCaveSceneTest, TheKillingHitTheLastAffordableHitAndAHitWithoutRewardAreReported) {
    // The rewards and energy are chosen so that one reason for a report comes up at a time, and
    // the number of taps says when.
    struct Case {
        const char* why;
        double energy;
        Value rewards;
        int tapsBeforeTheReport;
    };
    // The goblin dies on hit 3. With 4 energy the first hit leaves 2, and the second leaves 2 - 2
    // + 1 = 1, too little for another. An empty reward list is reported on the first tap, and a
    // list of one is used up by it.
    const Case cases[] = {
        {"the killing hit", 100, energyRewards(3), 3},
        {"the last hit that the energy pays", 4, energyRewards(3), 2},
        {"a hit that has no reward", 100, Value::list(), 1},
        {"the last reward while two more hits are needed", 100, energyRewards(1), 1},
    };
    for (const Case& test : cases) {
        client.server().clear();
        EmpireDungeon::current() ? EmpireDungeon::current()->clearCache() : void();
        const Ref<PrizeCaveSceneBase> scene = enter(test.energy, {{"rewards", test.rewards}});
        for (int tap = 1; tap <= test.tapsBeforeTheReport; ++tap) {
            scene->onTap();
            // 0.6 s is longer than both the 0.3 s between taps and the 0.5 s delay, so each tap is
            // taken and settled before the next.
            client.advance(0.6);
            if (tap < test.tapsBeforeTheReport)
                EXPECT_EQ(flushes(), 0) << test.why << ", tap " << tap;
        }
        ASSERT_EQ(flushes(), 1) << test.why;
        ScriptedRequest& flush = client.server().next("prize_cave/flush_by_version");
        // The report carries the total of the taps and not just the last one.
        EXPECT_EQ(flush.params["total_hit_count"].integer(), test.tapsBeforeTheReport) << test.why;
        EXPECT_TRUE(scene->blockTap()) << "no tap while the report that carries the hit is unanswered";
        flush.answer({{"cave_id", 1}, {"hit_count", test.tapsBeforeTheReport}, {"monster_count", 0}});
        client.frames(2);
        EXPECT_FALSE(scene->flushing) << test.why;
        scene->leaveScene();
        client.frames(2);
    }
}

TEST_F(PrizeCaveSceneTest, AChestOpensASecondAfterItsRewardAndIsDueAgainAfterLeaving) {
    // With 2 of the goblin's 3 hits already made, a single tap kills it.
    const Ref<PrizeCaveSceneBase> scene = enter(100, {{"rewards", energyRewards(1)}, {"hit_count", 2}});
    syncRecord("empire_dungeon", "1", {{"dark_energy_count", 100}});
    scene->onTap();
    client.advance(0.6);
    client.server()
        .next("prize_cave/flush_by_version")
        .answer({{"cave_id", 1},
                 {"hit_count", 0},
                 {"monster_count", 1},
                 {"monster_uid", "pcm_bat"},
                 {"chest_uid", "pc_chest_golem"},
                 {"drops", Value{{"cur_food", 50}}}});
    // The answer already names the next monster, but the chest comes first.
    client.frames(2);
    EXPECT_TRUE(scene->showingChest());
    // Still short of the one second that the reward has to itself; the 0.2 s after it go past that
    // mark.
    client.advance(0.9);
    EXPECT_FALSE(screen.isOpen("prize_cave_chest.rml"));
    client.advance(0.2);
    ASSERT_TRUE(screen.isOpen("prize_cave_chest.rml")) << "1.0 s after the reward";

    // Closing the document without opening the chest must not use the chest up.
    screen.document("prize_cave_chest.rml")->Close();
    SceneManager::GetInstance().setActiveScene("City");
    client.frames(2);
    EXPECT_TRUE(scene->showingChest()) << "the chest stays due while the player steps away";
    SceneManager::GetInstance().setActiveScene(scene);
    client.frames(2);
    // There is no new wait of one second: the reward has been shown already.
    EXPECT_TRUE(screen.isOpen("prize_cave_chest.rml")) << "and opens at once on the way back";

    screen.tap("open_btn");
    // Only the button sends the request; showing the chest has not told the server anything.
    EXPECT_EQ(client.server().next("prize_cave/open_chest").params["cave_id"], "1");
}

TEST_F(PrizeCaveSceneTest, TheChestWallIsLoadedAgainAfterSteppingAwayAndReportsItsPicksBeforeItIsCollected) {
    // As in the chest test, two hits are already made and the tap below is the killing one.
    const Ref<PrizeCaveSceneBase> scene = enter(100, {{"rewards", energyRewards(1)}, {"hit_count", 2}});
    scene->onTap();
    client.advance(0.6);
    client.server()
        .next("prize_cave/flush_by_version")
        .answer({{"cave_id", 1},
                 {"hit_count", 0},
                 {"monster_count", 1},
                 {"monster_uid", "pcm_bat"},
                 {"chest_uid", ""},
                 {"chest_wall_count", 2},
                 {"chest_wall_rewards", Value::list({"cur_food.100", "cur_wood.50", "cur_stone.30"})},
                 {"chest_wall_color", "4711.3"}});
    client.frames(2);
    // Goes past the second that the reward is shown for, after which the wall opens.
    client.advance(1.1);
    ASSERT_TRUE(screen.isOpen("prize_cave_chest_wall.rml"));
    EXPECT_FALSE(scene->getMonsterLayer()->isVisible()) << "the wall stands alone";
    EXPECT_TRUE(screen.find("owned_content")->IsClassSet("hide"));

    // Leaving closes the wall's document, so the way back has to build it again from what the
    // scene or model still knows.
    SceneManager::GetInstance().setActiveScene("City");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("prize_cave_chest_wall.rml"));
    SceneManager::GetInstance().setActiveScene(scene);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("prize_cave_chest_wall.rml")) << "the wall is still due";
    // The data of the flush answer has survived the way out and back, so the new document shows
    // the same wall.
    EXPECT_EQ(screen.document("prize_cave_chest_wall.rml")->GetData()["obfuscated_seeds"_k], "4711.3");

    // Chest 2 is picked before chest 0, so that the order of picking differs from the order of the
    // indexes.
    screen.tap("wall_chest_2");
    screen.tap("wall_chest_0");
    screen.shoot("prize_cave_chest_wall");
    screen.tap("collect_btn");
    ScriptedRequest& flush = client.server().next("prize_cave/flush_by_version");
    EXPECT_EQ(flush.params["picked_indexes"], "2.0") << "in picking order";
    EXPECT_EQ(client.server().count("prize_cave/collect_chest_wall"), 0) << "the picks go first";
    // The server confirms the picks. Only then does the collect request go out, which is answered
    // next.
    flush.answer({{"cave_id", 1}, {"hit_count", 0}, {"monster_count", 1}, {"chest_wall_picked_indexes", "2.0"}});
    client.frames(2);
    client.server()
        .next("prize_cave/collect_chest_wall")
        .answer({{"cave_id", 1},
                 {"chest_wall_picked_indexes", ""},
                 {"chest_wall_won", Value::list({Value{{"uid", "cur_stone"}, {"count", 30}},
                                                 Value{{"uid", "cur_food"}, {"count", 100}}})}});
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("prize_cave_chest_wall.rml"));
    EXPECT_FALSE(scene->showingChest());
    EXPECT_TRUE(scene->monsterLayers.front()->isVisible()) << "the scene shows again around the wall";
    EXPECT_FALSE(screen.find("owned_content")->IsClassSet("hide"));
    // One child for each of the two entries in chest_wall_won.
    EXPECT_EQ(screen.find("rewards_container")->GetNumChildren(), 2u) << "what the picked chests held";
    // The monster named by the flush answer takes its place once the wall is done.
    EXPECT_EQ(scene->monster_uid, "pcm_bat");
}

TEST_F(PrizeCaveSceneTest, AutoplayStopsWhenTheEnergyRunsOut) {
    // Autoplay needs both set up here: the feature and the city bonus.
    setFeature("PrizeCaveAutoplay");
    syncCityBonuses({{"prize_cave_autoplay_bonus", 1}});
    // Four rewards without energy: nothing is paid back, so 6 energy buys exactly three hits, and
    // a reward is still left when it runs out.
    const Ref<PrizeCaveSceneBase> scene =
        enter(6, {{"rewards", Value::list({Value{{"cur_food", 1}}, Value{{"cur_food", 1}}, Value{{"cur_food", 1}},
                                           Value{{"cur_food", 1}}})}});
    // The goblin now takes 10 hits, so that it can't die on the third and give another reason to
    // stop or report.
    defineRow("PrizeCaveMonster", {{"uid", "pcm_goblin"}, {"num_hits", 10}, {"image_type", "png"}});
    scene->toggleAutoplay();
    EXPECT_TRUE(scene->isAutoplayActive());
    // The limit of ten rounds makes autoplay that never stops fail the check below instead of
    // hanging the test.
    for (int second = 0; second < 10 && scene->isAutoplayActive(); ++second) {
        client.advance(1);
        // last() needs a request to look at, and isOpen() keeps one that was answered in an
        // earlier round from being answered again.
        if (client.server().count("prize_cave/flush_by_version") > 0) {
            ScriptedRequest& flush = client.server().last("prize_cave/flush_by_version");
            if (flush.isOpen()) {
                // The balance from the server is set to what the three hits leave, 6 - 3 * 2 = 0,
                // before the answer lets the scene go on.
                syncRecord("empire_dungeon", "1", {{"dark_energy_count", 0}});
                flush.answer({{"cave_id", 1}, {"hit_count", flush.params["total_hit_count"].integer()}});
            }
        }
    }
    EXPECT_FALSE(scene->isAutoplayActive());
    EXPECT_EQ(hitCount(), 3) << "three hits of 2 energy, the third reported as the last one paid";
    EXPECT_EQ(screen.find("autoplay_btn")->GetAttribute("src"), "offswitch.png");
}

TEST_F(PrizeCaveSceneTest, AModeSwitchSwapsTheGunAndTheNextMonsterTakesTheNewArt) {
    setFeature("DungeonHUDWeaponFeature");
    const Ref<PrizeCaveSceneBase> scene = enter(100);
    ASSERT_TRUE(scene->HUDWeapon);
    // Looks the sprite up on each call, because a mode switch may put another one in place.
    const auto gun = [&] {
        return scene->HUDWeapon->node()->getSprite<scenegraph::AnimatedSprite>()->getActiveAnimation();
    };
    EXPECT_EQ(gun(), "idle");
    screen.tap("mode_btn");
    ScriptedRequest& request = client.server().next("prize_cave/switch_mode_v2");
    EXPECT_EQ(request.params["dungeon_mode"], "1");
    // The answer carries the new mode along with rewards of its own, starting again at index 0.
    request.answer({{"cave_id", 1}, {"high_roller_mode", 1}, {"rewards", energyRewards(3)}, {"reward_index", 0}});
    client.frames(2);
    EXPECT_TRUE(scene->HUDWeapon->blockTap()) << "the gun slides away";
    // By now the old gun has gone and the new one has come in, so taps are allowed again.
    client.advance(1.2);
    EXPECT_FALSE(scene->HUDWeapon->blockTap());
    EXPECT_EQ(gun(), "hr_idle");
    const Ref<scenegraph::Sprite> monster = PrizeCaveSceneBase::GetMonsterSprite(scene->getMonsterSceneNode());
    ASSERT_TRUE(monster);
    // The same monster uid as before, shown with the texture of the high roller mode.
    EXPECT_EQ(monster->getTextureName(), "pcm_goblin_hr.png") << "the monster that came after the switch";
}

TEST_F(PrizeCaveSceneTest, AMonsterHitHundredsOfTimesHoldsNoMoreNodesThanOneHitAFewTimes) {
    // Defined before entering, since the scene needs the row to show the monster. 1000 hits keep
    // it alive through the whole test.
    defineRow("PrizeCaveMonster",
              {{"uid", "pcm_test_giant"}, {"num_hits", 1000}, {"image_type", "png"}, {"idle_image", "pcm_golem"}});
    // The 206 taps of this test cost 412 energy at most and use 206 of the 1000 rewards, so none
    // of them has a reason to be reported.
    const Ref<PrizeCaveSceneBase> scene =
        enter(100000, {{"monster_uid", "pcm_test_giant"}, {"rewards", energyRewards(1000)}});
    // The pause after the last tap lets fading monsters and rewards go, so that the count sees
    // what is kept for good.
    const auto hit = [&](int count) {
        for (int tap = 0; tap < count; ++tap) {
            scene->onTap();
            client.advance(0.6);
        }
        client.advance(2);
    };
    // The first hits create nodes that stay, so the measure is taken after five and not before the
    // first.
    hit(5);
    const std::size_t afterFive = scene->countNodes();
    hit(200);
    EXPECT_EQ(flushes(), 0);
    // One node left behind by each hit would add 200, far more than the 4 allowed for variation.
    EXPECT_LE(scene->countNodes(), afterFive + 4);
    EXPECT_LE(scene->monsterStates.size(), 4u);

    // Done without the pause in hit(), since the old monster has to be still there, fading beside
    // the new one.
    scene->onTap();
    client.advance(0.6);
    const Ref<scenegraph::Node> current = scene->getMonsterSceneNode();
    ASSERT_GT(current->getParent()->getChildren().size(), 1u) << "the monster of the last hit still fades";
    // The order is compared among all the children of the parent, as a fading monster in front
    // would hide the current one.
    for (const Ref<scenegraph::Node>& shown : current->getParent()->getChildren())
        EXPECT_LE(shown->getSortOrder(), current->getSortOrder()) << "the newest monster is drawn over the others";
}

TEST_F(PrizeCaveSceneTest, EveryBlowAndTheMonstersEntranceHaveTheirSoundInTheSampleContent) {
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    // The blows of the three modes, in the scene and on the HUD, and the sound of a monster coming
    // in.
    for (const SoundEntry* sound :
         {&variant.caveAttacks, &variant.caveHrAttacks, &variant.caveUaAttacks, &variant.caveAttacksOnHud,
          &variant.caveHrAttacksOnHud, &variant.caveUaAttacksOnHud, &variant.caveMonsterEnter}) {
        const std::optional<SoundDefinition> definition = AudioEngine::GetSound(*sound);
        // The definition is optional, so its presence is asserted before its file is read for the
        // message.
        ASSERT_TRUE(definition);
        // A definition alone does not show that the sound can be loaded, so it is preloaded as
        // well.
        EXPECT_TRUE(AudioEngine::PreloadSound(*sound)) << definition->file;
    }
}

} // namespace
} // namespace veldrane
