/*
 * Plays dungeon fights against a scripted server and checks what the fight, its two combatants and
 * the recording scene hold afterwards. A typical test starts a fight, answers
 * "dungeon/start_combat", waits for the "dungeon/queue_abilities" request of a round and answers
 * it with a hand-built reply. The fight then displays the actions of that reply in turn and asks
 * for the next round once they are over. The fixture counts the rounds it has fetched, and that
 * count has to stay in step with the server's. Some tests leave the rounds out and work on the
 * combatants or the stat helpers directly.
 */
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/DungeonFight.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// Ability definition ids of the sample sheet, and slots of the hero that holds them in this order.
constexpr int kAutoAttack = 1;
constexpr int kCapture = 2;
constexpr int kMend = 4;
constexpr int kMendTraining = 1102;
// Mend's place in the fixture's ability_ids {1, 4, 2}: slot 0 is the auto attack, slot 1 Mend and
// slot 2 the capture. Requests and replies name an ability by its slot, not by its definition id.
constexpr int kMendSlot = 1;

Value action(int slot, const Value& messages = Value::list()) {
    return {{"abilityIndex", slot}, {"behavior_messages", messages}};
}

// One side's part in a phase. A phase is a list of such entries and a round is a list of phases,
// which is why the tests wrap an entry in two lists.
Value entry(std::string_view source, const Value& actions) {
    return {{"source", source}, {"actions", actions}};
}

Value roundReply(int round, const Value& phases, int result = ExplorerCombat::kStateInProgress,
                 const Value& more = {}) {
    // The hero's 80 HP, 40 MP and 4 moves differ from the 100, 50 and 5 of the fixture's record,
    // so values taken from a reply can be told from the starting ones.
    Value reply = {{"round_number", round},
                   {"round", phases},
                   {"result", result},
                   {"combatants", Value{{"hero", Value{{"hp", 80}, {"mp", 40}, {"moves", 4}}}}},
                   {"result_data", Value{{"moves", Value{{"hero", 0}}}}},
                   {"modifiers", Value{{"hero", Value::list()}, {"monster", Value::list()}}}};
    // A key in more replaces the default whole and is not merged into it. A caller that passes
    // "combatants" therefore has to give the hero's hp, mp and moves again.
    for (const auto& [key, value] : more.fields())
        reply.set(key, value);
    return reply;
}

class ExplorerCombatTest : public testing::Test {
protected:
    ExplorerCombatTest() {
        syncPlainPlayer();
        syncRecord("research", std::to_string(kMendTraining), {{"level", 1}, {"starts", false}, {"ends", false}});
        // The record has to be synced before the scene's hero is made, because
        // DungeonHero::current() is handed to the hero and dereferenced right after. A combat_id
        // of 0 means that the server holds no fight open.
        syncRecord("DungeonHero", "1",
                   {{"hero_id", 1},
                    {"combat_id", 0},
                    {"hp", 100},
                    {"mp", 50},
                    {"moves", 5},
                    {"stats", Value{{"max_hp", 100}, {"max_mp", 50}}},
                    {"ability_ids", Value::list({kAutoAttack, kMend, kCapture})}});
        scene->hero = make<ExplorerHero>(Value{{"hero", DungeonHero::current()}}, ExplorerCombatant::Callbacks{});
        scene->hero->updateHero(*DungeonHero::current());
        scene->monster =
            make<ExplorerMonster>(Value{{"monster_type_uid", "edm_slime"}, {"hp", 60}, {"mp", 0}}, scene.get());
    }

    // Waits until the server has received more rounds than were fetched so far, then returns the
    // latest one. Calling it again before the fight has sent another round runs the wait out and
    // fails the expectation. A test that clears the server has to set rounds back to 0 as well.
    ScriptedRequest& nextRound() {
        EXPECT_TRUE(client.advanceUntil([this] { return client.server().count("dungeon/queue_abilities") > rounds; }));
        ++rounds;
        return client.server().last("dungeon/queue_abilities");
    }
    /// Lets the display of each action end at once.
    void endDisplays(ExplorerCombat& combat, int count) {
        for (int shown = 0; shown < count; ++shown) {
            // The assertion leaves only this helper, so after a failure the calling test still
            // runs on to its own checks.
            ASSERT_TRUE(client.advanceUntil([&] { return endActionDisplay(combat, seen); }));
        }
    }

    // Declared first, so the client is ready before the constructor body syncs records, and it is
    // destroyed after the fixture has let go of the scene.
    TestClient client{{.game = true}};
    Ref<RecordingDungeonScene> scene = make<RecordingDungeonScene>();
    int rounds = 0;
    // Lives in the fixture rather than in endDisplays, so that it carries over from one call to
    // the next within a test.
    std::uint64_t seen = 0;
};

TEST_F(ExplorerCombatTest, SlotsFollowTheServersListAndCostsFollowTheReduction) {
    const ExplorerCombatant& hero = *scene->hero->combatant;
    EXPECT_EQ(hero.getNumAbilities(), 2) << "the auto attack is not counted";
    EXPECT_TRUE(hero.getAbility(0)->isAutoAttack());
    EXPECT_EQ(hero.getAbility(kMendSlot)->uid(), "eda_mend");
    EXPECT_TRUE(hero.isCaptureAbility(2));
    EXPECT_EQ(hero.getAbilityCost(kMendSlot), 25);
    // 25 less a quarter is 18.75, which is expected as a whole cost of 19. Assigning stats
    // replaces the whole set, so the maxima are repeated.
    scene->hero->combatant->stats = Fields(Value{{"max_hp", 100}, {"max_mp", 50}, {"mp_cost_reduction", 0.25}});
    EXPECT_EQ(hero.getAbilityCost(kMendSlot), 19);
    // A reduction of 1.5 would come to 25 - 37.5 = -12.5. The cost stops at 0, so an ability can't
    // hand mana back.
    scene->hero->combatant->stats = Fields(Value{{"max_hp", 100}, {"max_mp", 50}, {"mp_cost_reduction", 1.5}});
    EXPECT_EQ(hero.getAbilityCost(kMendSlot), 0);
    EXPECT_EQ(hero.getAbilityCost(7), 0) << "an empty slot";
}

TEST_F(ExplorerCombatTest, TheCombatBarShowsTheHerosPortraitAndTheMonstersIcon) {
    syncRecord("hero", "1", {{"level", 1}, {"is_active", 1}, {"status", 0}});
    const Ref<Hero> active = Hero::current();
    ASSERT_TRUE(active);
    // Without this check two empty strings would pass the comparison below.
    ASSERT_FALSE(active->text("portrait"_k).empty());
    EXPECT_EQ(scene->hero->combatant->getBarIcon(), active->text("portrait"_k))
        << "the sample dungeon has no icon of its own, and the portrait is not the avatar";
    EXPECT_EQ(scene->monster->combatant->getBarIcon(), "icon_edm_slime.png");
}

TEST_F(ExplorerCombatTest, HealthClampsDiesAndRevivesAndManaReportsWhatItApplied) {
    ExplorerCombatant& monster = *scene->monster->combatant;
    std::vector<double> deltas;
    int deaths = 0;
    // The callback receives the change that was asked for, not the one that took effect: -50 on 30
    // HP is reported as -50 although only 30 could be lost.
    monster.callbacks.healthChangeCallback = [&](double delta, const Value&) { deltas.push_back(delta); };
    monster.setDeathCallback([&] { ++deaths; });
    monster.hp = 30;
    monster.modifyHealth(-50);
    EXPECT_EQ(monster.hp, 0);
    EXPECT_TRUE(monster.dead);
    monster.modifyHealth(-5);
    EXPECT_EQ(deaths, 2) << "every change that leaves 0 HP";
    monster.revive(40);
    EXPECT_FALSE(monster.dead);
    EXPECT_EQ(monster.hp, 40);
    EXPECT_EQ(deltas, (std::vector<double>{-50, -5, 40}));
    monster.revive(10);
    EXPECT_EQ(monster.hp, 40) << "the living do not revive";
    EXPECT_FALSE(scene->monster->isCaptureableForHp());
    // 18 / 60 is 0.3, and the threshold itself still counts as capturable; the 40 HP before it
    // were too many.
    monster.hp = 18;
    EXPECT_TRUE(scene->monster->isCaptureableForHp()) << "18 of 60 is the default threshold";

    ExplorerCombatant& hero = *scene->hero->combatant;
    hero.mp = 40;
    // 40 + 30 would be 70, but the maximum of 50 leaves room for 10. Unlike the health callback,
    // the result is the part that was applied.
    EXPECT_EQ(hero.modifyMana(30), 10);
    EXPECT_EQ(hero.mp, 50);
}

TEST_F(ExplorerCombatTest, AHeroRecordWithoutAnOpenFightWaitsWhileTheFightPlaysOn) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    ExplorerCombatant& hero = *scene->hero->combatant;
    combat->startCombat();
    // Room and moves are taken over at once, while the HP of the same record are held back as long
    // as combat_id is not 0.
    syncRecord("DungeonHero", "1", {{"combat_id", 7}, {"hp", 20}, {"room_x", 2}, {"room_y", 1}, {"moves", 3}});
    scene->hero->updateHero(*DungeonHero::current());
    EXPECT_EQ(hero.hp, 100) << "the server holds a fight open";
    EXPECT_EQ(scene->hero->room_x, 2);
    EXPECT_EQ(scene->hero->movesRemaining, 3);

    // Now the server has closed the fight, and the local one alone is enough to hold the HP back.
    syncRecord("DungeonHero", "1", {{"combat_id", 0}, {"hp", 20}});
    scene->hero->updateHero(*DungeonHero::current());
    EXPECT_EQ(hero.hp, 100) << "the fight is started and unfinished";
    // The record stays the same; only the finished flag lets its 20 HP through on the next update.
    combat->finished = true;
    scene->hero->updateHero(*DungeonHero::current());
    EXPECT_EQ(hero.hp, 20);
}

TEST_F(ExplorerCombatTest, RoundsCarryTheQueuedSlotAndTheNextNumberAndCooldownsShowOneRoundLess) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    EXPECT_TRUE(combat->startCombat());
    // A second start is refused and sends no second request.
    EXPECT_FALSE(combat->startCombat());
    EXPECT_EQ(client.server().count("dungeon/start_combat"), 1);
    client.server().next("dungeon/start_combat").answer();
    client.frame();
    combat->queueAbility(kMendSlot);
    EXPECT_EQ(combat->getQueuedMana(), 25);

    ScriptedRequest& first = nextRound();
    EXPECT_EQ(first.params["ability_indices"].text(), "1");
    EXPECT_EQ(first.params["round_number"].integer(), 1);
    // Sending the round doesn't take the ability off the queue. It stays queued, with its 25 mana
    // reserved, until its display has ended.
    EXPECT_TRUE(combat->isQueued(kMendSlot)) << "pending until it is shown";
    EXPECT_EQ(combat->getQueuedMana(), 25);
    first.answer(roundReply(1, Value::list({Value::list({entry("hero", Value::list({action(kMendSlot)}))})})));
    endDisplays(*combat, 1);
    EXPECT_EQ(combat->abilityCooldowns().at(kMendSlot), 3) << "cooldown 2, stored one round more";
    EXPECT_EQ(combat->getRemainingAbilityCooldown(kMendSlot), 2);
    EXPECT_FALSE(combat->isQueued(kMendSlot));

    ScriptedRequest& second = nextRound();
    // Nothing was queued since, so the list of slots is empty, yet the round is still sent with
    // its number.
    EXPECT_EQ(second.params["ability_indices"].text(), "");
    // Two hits by the hero and one by the monster make three displays. The two hits together lower
    // the stored cooldown from 3 to 2; counting each hit would leave 1.
    EXPECT_EQ(second.params["round_number"].integer(), 2);
    second.answer(roundReply(2, Value::list({Value::list({entry("hero", Value::list({action(0), action(0)}))}),
                                             Value::list({entry("monster", Value::list({action(0)}))})})));
    endDisplays(*combat, 3);
    EXPECT_EQ(combat->getRemainingAbilityCooldown(kMendSlot), 2) << "one run of auto attacks takes one round";
    // After round 1 the stored value was 3 and the reported one 2; here both are 2. The reported
    // value is therefore not simply the stored one less a fixed amount.
    EXPECT_EQ(combat->abilityCooldowns().at(kMendSlot), 2);

    ScriptedRequest& third = nextRound();
    EXPECT_EQ(third.params["round_number"].integer(), 3);
    third.answer(roundReply(3, Value::list({Value::list({entry("hero", Value::list({action(0)}))})})));
    endDisplays(*combat, 1);
    EXPECT_EQ(combat->getRemainingAbilityCooldown(kMendSlot), 1);
}

TEST_F(ExplorerCombatTest, AResumedFightRebuildsItsCooldownsFromTheRoundsTheAbilitiesWereUsed) {
    // The timestamps map a slot to the round in which it was last used: slot 1, Mend, in round 5.
    syncRecord("DungeonHero", "1", {{"ability_timestamps", Value{{"1", 5}}}});
    const Ref<ExplorerCombat> combat = scene->makeCombat(6);
    EXPECT_EQ(combat->currentRound(), 6);
    EXPECT_EQ(combat->getRemainingAbilityCooldown(kMendSlot), 1) << "cooldown 2, used a round ago";
    // In round 6 the remainder was 5 + 2 - 6 = 1, and in round 7 it is 0.
    combat->updateCombat({{"round_number", 7}, {"ability_timestamps", Value{{"1", 5}}}});
    EXPECT_EQ(combat->getRemainingAbilityCooldown(kMendSlot), 0);
}

TEST_F(ExplorerCombatTest, ALateOrRepeatedDisplayEndIsIgnoredAndEveryActionIsShown) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    ScriptedRequest& round = nextRound();
    round.answer(roundReply(1, Value::list({Value::list({entry("hero", Value::list({action(0), action(0)}))})})));
    ASSERT_TRUE(client.advanceUntil([&] { return combat->displayedAction() == 1; }));
    // The argument names the action whose display has ended. Once the fight has moved on to action
    // 2, another end for action 1 no longer matches.
    combat->doNextAbility(1);
    combat->doNextAbility(1);
    EXPECT_EQ(combat->displayedAction(), 2) << "the second call for the first action moved nothing";
    // Nobody ends the second action here. The fight's own time limit does so within 2.6 seconds,
    // which keeps a lost display end from stalling the round.
    client.advance(2.6);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 2) << "the safeguard ended the second action";
    combat->doNextAbility(2);
    combat->doNextAbility();
    client.advance(0.1);
    EXPECT_EQ(combat->displayedAction(), 2u);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 2) << "the late ends moved nothing";
}

TEST_F(ExplorerCombatTest, AnUnknownSideOrAnEmptySlotIsLoggedAndPassedOver) {
    // Both messages have to be announced before the reply is played. The second one prints the
    // slot number 9, although it speaks of a UID.
    client.expectLog("Combatant not found: dragon");
    client.expectLog("Ability not found for UID:9");
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    nextRound().answer(roundReply(1, Value::list({Value::list({entry("dragon", Value::list({action(0)})),
                                                               entry("hero", Value::list({action(9), action(0)}))})})));
    // Of the three actions in the reply only the hero's auto attack is displayed, so a single
    // display end has to be enough to finish the round.
    endDisplays(*combat, 1);
    EXPECT_TRUE(client.advanceUntil([this] { return client.server().count("dungeon/queue_abilities") == 2; }))
        << "the round came to its end";
}

TEST_F(ExplorerCombatTest, TheFirstCapturableEndOfRoundWaitsASecondOnce) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    // 10 of 60 HP lies below the capture threshold of 18, so the monster is already capturable
    // when the first round ends.
    scene->monster->combatant->hp = 10;
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    // With no phases there is nothing to display, so the capture delay is what holds back the next
    // request.
    nextRound().answer(roundReply(1, Value::list()));
    client.advance(0.5);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 1) << "the capture delay holds the next round";
    nextRound().answer(roundReply(2, Value::list()));
    client.advance(0.1);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 3) << "only once in a fight";
}

TEST_F(ExplorerCombatTest, ADefeatRevivesTheHeroAndSaysWhetherTheRunIsLost) {
    // No moves left means that the run is lost, so defeat holds true for 0 moves and false for 3.
    for (const double moves : {0.0, 3.0}) {
        // An old defeat value would end the wait below at once in the second pass. The round
        // counter goes back to 0 because the server's requests are cleared too; otherwise
        // nextRound would wait for a second request.
        scene->defeat.reset();
        rounds = 0;
        client.server().clear();
        // The reply has no actions that could kill the hero, so the death is set by hand. The 50
        // HP at the end come from the reply's combatants.
        scene->hero->combatant->hp = 0;
        scene->hero->combatant->dead = true;
        const Ref<ExplorerCombat> combat = scene->makeCombat();
        combat->startCombat();
        client.server().next("dungeon/start_combat").answer();
        nextRound().answer(
            roundReply(1, Value::list(), ExplorerCombat::kStateDefeat,
                       {{"combatants", Value{{"hero", Value{{"hp", 50}, {"mp", 10}, {"moves", moves}}}}}}));
        ASSERT_TRUE(client.advanceUntil([&] { return scene->defeat.has_value(); }));
        EXPECT_EQ(*scene->defeat, moves <= 0);
        EXPECT_TRUE(combat->finished);
        EXPECT_EQ(scene->hero->combatant->hp, 50);
    }
}

TEST_F(ExplorerCombatTest, ACaptureIsHandedToTheSceneAndAMissingModifierListKeepsTheOldOnes) {
    client.expectLog("WARNING: missing round result modifiers");
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    // With is_buff false the modifier is filed under combatDebuffs, where the last check looks for
    // it.
    scene->monster->combatant->setCombatModifiers({Fields(Value{{"is_buff", false}, {"ability_uid", "eda_sunder"}})});
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    Value reply = roundReply(1, Value::list({Value::list({entry("hero", Value::list({action(2)}))})}),
                             ExplorerCombat::kStateCaptured, {{"captured", Value{{"pet_type_id", 1}}}});
    // roundReply fills in empty modifier lists, so the entry has to be overwritten with a null
    // value to count as missing.
    reply.set("modifiers"_k, Value());
    nextRound().answer(reply);
    endDisplays(*combat, 1);
    EXPECT_TRUE(scene->monster->combatant->is_captured);
    EXPECT_TRUE(scene->monster->isIncapacitated());
    EXPECT_EQ(std::ranges::count(scene->calls, "onMonsterCaptured"), 1);
    // The capture takes effect when its action's display ends, while the fight itself may finish
    // later and is waited for separately.
    ASSERT_TRUE(client.advanceUntil([&] { return combat->finished; }));
    EXPECT_EQ(scene->monster->combatant->modifiers.combatDebuffs.size(), 1u);
}

TEST_F(ExplorerCombatTest, AReplyAfterCancellingOrReleasingChangesNothing) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    ScriptedRequest& round = nextRound();
    // The round is still unanswered at this point. Its reply arrives at a cancelled fight and must
    // not start a display.
    combat->cancelCombat();
    round.answer(roundReply(1, Value::list({Value::list({entry("hero", Value::list({action(0)}))})})));
    client.advance(1);
    EXPECT_EQ(combat->displayedAction(), 0u);

    Ref<ExplorerCombat> released = scene->makeCombat();
    released->startCombat();
    client.server().last("dungeon/start_combat").answer();
    client.frame();
    // Drops the test's reference before the first round is sent. The expected count of 1 is the
    // request of the cancelled fight above.
    released = {};
    client.advance(3);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 1) << "its first-round timer went with it";
}

TEST_F(ExplorerCombatTest, AnExpiredDungeonAsksForItsSummaryAndSendsNothingMore) {
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    combat->startCombat();
    // The start request succeeds here, but the expired flag in its reply keeps the first round
    // from being sent.
    client.server().next("dungeon/start_combat").answer({{"expired", true}});
    client.advance(1);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 0);
}

TEST_F(ExplorerCombatTest, AFailedRoundOffersToLeaveOrReEnterAndSendsNothingMore) {
    client.allowLog("dungeon_out_of_sync");
    const Ref<ExplorerCombat> combat = scene->makeCombat();
    combat->startCombat();
    client.server().next("dungeon/start_combat").answer();
    nextRound().fail("dungeon_out_of_sync");
    client.frame();
    const Ref<rml::Document> popup = Popup::GetPopup("dungeon_force_leave_popup.rml");
    ASSERT_TRUE(popup);
    // The popup receives the server's error code as its description, together with the scene to
    // leave and the offer to enter again.
    EXPECT_EQ(popup->GetData()["scene_name"_k], "Dungeon");
    EXPECT_EQ(popup->GetData()["description"_k], "dungeon_out_of_sync");
    EXPECT_TRUE(popup->GetData()["reenter"_k].truthy());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the popup alone tells it";
    client.advance(3);
    EXPECT_EQ(client.server().count("dungeon/queue_abilities"), 1);
    // The failed round is never closed, so the fight stays in it and sends no further request.
    EXPECT_TRUE(combat->isInRound());
}

TEST_F(ExplorerCombatTest, StatBonusesAddTheirPercentageAndRoundUpUnlessTheyArePercentages) {
    // 10 raised by 25 percent is 12.5, rounded up to 13. calcStat takes the name without the "ed_"
    // that the city bonuses carry.
    syncCityBonuses({{"ed_inventory_capacity", 10}, {"ed_inventory_capacity_pct", 0.25}, {"ed_ability_dmg", 3}});
    EXPECT_EQ(ExplorerCombat::calcStat("inventory_capacity"), 13);
    EXPECT_EQ(ExplorerCombat::calcStat("ability_dmg"), 3);
    // A stat without a bonus counts as 0, and a bonus name without a known format is shown as the
    // bare number.
    EXPECT_EQ(ExplorerCombat::calcStat("mp_cost_reduction"), 0);
    EXPECT_EQ(ExplorerCombat::formatNamedBonusForDisplay("ed_unknown", 3), "3");
}

} // namespace
} // namespace veldrane
