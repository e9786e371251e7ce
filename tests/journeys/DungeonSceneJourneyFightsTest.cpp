#include "framework/ui/widgets/Toasts.h"
#include "support/DungeonSceneJourney.h"

// The dungeon's runs: errors, time running out, refusals, items in fights, re-entry and slow answers.

namespace veldrane {
namespace {

/// A fight runs by itself, and its end says who won: a victory gives back a move, and the popup that tells of moves won
/// or lost names it. A tap on the capture's padlock during the fight says why the capture is not the player's to call,
/// in a toast that leaves the fight free.
TEST_F(DungeonSceneJourney, AWonFightSaysSoAndThePadlockSaysWhy) {
    enter();
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 100}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 100; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const double moves = DungeonHero::current()->moves();
    for (int slot = 1; slot <= 8; ++slot) {
        if (!scene()->isHeroCaptureAbility(slot) || !scene()->canShowAbility(slot))
            continue;
        scene()->onAbilityClicked(slot);
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen(Toasts::kDocument); }, kPatience));
        client.frames(20); // the banner drops in before the shot
        shoot("dungeon_capture_padlock");
        EXPECT_TRUE(journey.screen.find("toast_content")
                        ->GetInnerText()
                        .starts_with(localize("pet_monster_ability_locked_desc")));
        EXPECT_FALSE(journey.screen.isOpen("dungeon_ok_popup.rml")) << "the fight goes on with nothing over it";
    }
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_epic_victory_popup.rml"); }, kPatience))
        << "the fight ends with a word of who won";
    shoot("dungeon_fight_won");
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_fight_won"));
    EXPECT_EQ(journey.screen.text("moves_change"), "+1");
    EXPECT_EQ(DungeonHero::current()->moves(), moves + 1);
    journey.screen.tap("ok_button");
    EXPECT_TRUE(waitForRoom());
}

/// The hero's last move leads into a monster's room: the kingdom takes the move, the fight comes all the same, and
/// its victory gives the move back, so the run goes on from the room.
TEST_F(DungeonSceneJourney, TheLastMoveIntoAMonstersRoomGivesItsFightAndAWinGivesTheMoveBack) {
    enter();
    // A first fight, lost at the door, throws the hero back and leaves the monster in its room.
    const Value stats = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    Value weak = deepCopy(stats);
    weak.set("attack_damage", 0);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 1}, {"stats", weak}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 1; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const PointI fightRoom(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    ASSERT_TRUE(waitForRoom());
    const PointI here(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    ASSERT_NE(here, fightRoom) << "the lost fight threw the hero back";
    const int back = fightRoom.x > here.x   ? MOVING_STAT_EAST
                     : fightRoom.x < here.x ? MOVING_STAT_WEST
                     : fightRoom.y > here.y ? MOVING_STAT_SOUTH
                                            : MOVING_STAT_NORTH;

    // Mended, and down to one move.
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 100}, {"stats", stats}, {"moves", 1}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return DungeonHero::current()->hp() == 100 && DungeonHero::current()->moves() == 1; }, kPatience));
    ASSERT_TRUE(moveByTouch(back, false));
    ASSERT_TRUE(client.runUntil([] { return scene()->isInCombat(); }, kPatience))
        << "the run ended at the monster's door: " << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(DungeonHero::current()->moves(), 0) << "the way in took the last move";
    client.frames(3);
    shoot("dungeon_last_move_fight");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_epic_victory_popup.rml"); }, 120));
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_fight_won"));
    EXPECT_EQ(journey.screen.text("moves_change"), "+1");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(DungeonHero::current()->moves(), 1);
    EXPECT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience)) << "the run goes on";
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 0);
}

TEST_F(DungeonSceneJourney, AnErrorOpensTheForceLeavePopupAndAnExpiredRunAsksForItsSummary) {
    enter();
    journey.sandbox.fail({.match = "dungeon/update_room", .count = 1});
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("reenter_button")) << "the run can be entered again";
    shoot("dungeon_force_leave");
    journey.screen.tap("reenter_button");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 1);

    journey.sandbox.advanceClock(3700);
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary") + requestsOf(journey, "dungeon/finish_dungeon"), 1)
        << "the end is asked for once";
    EXPECT_EQ(journey.screen.text("title"), "The run has ended");
    EXPECT_EQ(journey.screen.text("ok_button"), "Back to the city");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// The mini map counts down the run's time; when it runs out there, the run is finished and its summary shown.
TEST_F(DungeonSceneJourney, ARunWhoseTimeRunsOutOnTheMiniMapEndsWithItsSummary) {
    enter();
    // Twenty seconds before the run's hour is up the player comes back into it.
    journey.sandbox.advanceClock(3600 - 20);
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    ASSERT_TRUE(scene()->getRemainingTime());
    EXPECT_LT(*scene()->getRemainingTime(), 30);
    EXPECT_GT(*scene()->getRemainingTime(), 0);
    ASSERT_TRUE(journey.screen.isVisible("dungeon_timer"));
    ASSERT_GT(journey.screen.find("minimap_grid")->GetNumChildren(), 0u) << "the mini map shows the rooms around";
    const std::string shown = journey.screen.text("dungeon_timer");
    client.advance(2);
    EXPECT_NE(journey.screen.text("dungeon_timer"), shown) << "the mini map counts down";
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 0);
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/finish_dungeon") == 1; }, 40))
        << "the count's end finishes the run";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience))
        << "and its summary shows";
    journey.screen.shoot("dungeon_time_up");
    EXPECT_GT(journey.screen.find("minimap_grid")->GetNumChildren(), 0u) << "the summary stands over the run's map";
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// A run whose hour runs out as the hero meets a monster: the fight's start is answered that the run is over, and the
/// run ends with its summary.
TEST_F(DungeonSceneJourney, ARunThatRunsOutDuringAFightEndsWithItsSummary) {
    enter();
    ASSERT_TRUE(walkIntoAFight());
    const int started = requestsOf(journey, "dungeon/start_combat");
    journey.sandbox.advanceClock(3700);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    EXPECT_EQ(started, 0) << "the fight was not started yet";
    EXPECT_EQ(requestsOf(journey, "dungeon/start_combat"), 1) << "its start was told that the run is over";
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary") + requestsOf(journey, "dungeon/finish_dungeon"), 1)
        << "the end is asked for once";
    EXPECT_EQ(journey.screen.text("title"), "The run has ended");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    EXPECT_EQ(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server ended the run";
}

/// A run that the server will not finish, enter again or sum up once its time is up leaves the player in the city;
/// the run stays with the server and is entered again.
TEST_F(DungeonSceneJourney, ARefusedFinishReEntryOrSummaryLeavesThePlayerInTheCityWithTheRunKept) {
    enter();
    // The last move: its room leaves none, so the run asks to be finished, and the server refuses.
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"moves", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->moves() == 1; }, kPatience));
    journey.sandbox.fail({.match = "dungeon/finish_dungeon", .count = 1});
    ASSERT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience));
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience))
        << "the refused finish leaves the run";
    EXPECT_EQ(requestsOf(journey, "dungeon/finish_dungeon"), 1);
    EXPECT_NE(EmpireExplorerDungeon::current()->getDungeonId(), 0) << "the server keeps the run";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience))
        << "the refusal is told";
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));

    giveMoves(60);
    // A refused re-entry leaves the player in the city, free to try again.
    journey.sandbox.fail({.match = "dungeon/reenter_dungeon", .count = 1});
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    journey.screen.tap("ok");
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(scene());
    EXPECT_FALSE(EmpireExplorerDungeon::current()->isEnteringDungeon());
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    // Past the run's time a move asks for the summary; refused, it too leaves the run.
    journey.sandbox.advanceClock(3700);
    journey.sandbox.fail({.match = "dungeon/get_dungeon_summary", .count = 1});
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience))
        << "the refused summary leaves the run";
    EXPECT_EQ(requestsOf(journey, "dungeon/get_dungeon_summary"), 1);
    EXPECT_FALSE(journey.screen.isOpen("dungeon_victory_defeat_popup.rml")) << "no summary to show";
}

/// A fight whose start or whose round the server refuses ends in the notice that the run must be entered again; from
/// there the run goes on.
TEST_F(DungeonSceneJourney, ARefusedFightStartOrRoundAsksForTheRunToBeEnteredAgain) {
    enter();
    journey.sandbox.fail({.match = "dungeon/start_combat", .count = 1});
    ASSERT_TRUE(walkIntoAFight());
    reenterFromNotice();
    EXPECT_EQ(requestsOf(journey, "dungeon/start_combat"), 1);

    journey.sandbox.fail({.match = "dungeon/queue_abilities", .count = 1});
    const int rounds = requestsOf(journey, "dungeon/queue_abilities");
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > rounds; }, kPatience))
        << "the fight goes on by rounds after the return";
    reenterFromNotice();
    ASSERT_TRUE(waitForRoomOrFight());

    // The notice's other way out leaves the run's scene for the city; the run is kept for later.
    if (!scene()->getCombat()) {
        journey.sandbox.fail({.match = "dungeon/start_combat", .count = 1});
        ASSERT_TRUE(walkIntoAFight());
    } else {
        journey.sandbox.fail({.match = "dungeon/queue_abilities", .count = 1});
    }
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_force_leave_popup.rml"); }, kPatience));
    journey.screen.tap("leave_button");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != DungeonScene::kName; },
                                kPatience))
        << "the run's scene is left";
    EXPECT_FALSE(DungeonScene::Run().request_lock) << "the lock goes with the notice";
    EXPECT_TRUE(EmpireExplorerDungeon::current()->isInDungeon()) << "the run is kept";
    EXPECT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
}

/// Mend and Frost Ward trained and taken along: in a fight the ward guards the hero for its rounds, as the hero's
/// modifiers show, and the mend heals the hero.
TEST_F(DungeonSceneJourney, AWardGuardsTheHeroForItsRoundsAndAMendHealsIt) {
    journey.sandbox.setRecords(userId, {{"research",
                                         {{"1102", {{"level", 1}, {"starts", false}, {"ends", false}}},
                                          {"1104", {{"level", 1}, {"starts", false}, {"ends", false}}}}},
                                        {"hero", {{"1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return EmpireResearch::GetLevel("research_edr_eda_mend") == 1 &&
               EmpireResearch::GetLevel("research_edr_eda_frost_ward") == 1;
    }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({4, 6});
    enter();
    // A hero that strikes for nothing and has health to spare, so that the fight lasts for both abilities.
    Value lasting = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    lasting.set("attack_damage", 0);
    lasting.set("max_hp", 5000);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"mp", 50}, {"stats", lasting}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombatant> hero = scene()->getCombat()->getHero();
    const auto slotOf = [&](std::string_view uid) {
        for (int each = 1; each <= hero->getNumAbilities(); ++each)
            if (hero->getAbility(each) && hero->getAbility(each)->uid() == uid)
                return each;
        return 0;
    };
    const int ward = slotOf("eda_frost_ward");
    const int mend = slotOf("eda_mend");
    ASSERT_GT(ward, 0);
    ASSERT_GT(mend, 0);
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(ward); }, kPatience));
    // The player taps the ward's own button on the fight's bar.
    const std::string wardButton = "ability_button" + std::to_string(ward);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(wardButton); }, kPatience));
    journey.screen.tap(wardButton);
    ASSERT_TRUE(client.runUntil([&] { return !hero->modifiers.combatBuffs.empty(); }, kPatience))
        << "the ward's buff comes with its round";
    EXPECT_EQ(hero->modifiers.combatBuffs.front().text("ability_uid"_k), "eda_frost_ward");
    client.frames(5);
    shoot("dungeon_ward");

    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(mend) && hero->hp < 4000; }, kPatience));
    const double wounded = hero->hp;
    scene()->onAbilityClicked(mend);
    ASSERT_TRUE(client.runUntil([&] { return hero->hp > wounded; }, kPatience)) << "the mend heals the hero";
}

/// A run begins with a fire flask in the hero's pack. Its ability costs the flask, not mana: the bar shows the flask
/// and its count, the throw burns a fifth of the monster's health, and with the pack empty the ability can no longer be
/// used.
TEST_F(DungeonSceneJourney, AFireFlaskBurnsAFifthOfTheMonsterAndIsSpentFromThePack) {
    journey.sandbox.setRecords(userId, {{"research", {{"1105", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_flask") == 1; }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({7});
    enter();
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::getConsumableCount("pi_ed_fire_flask") == 1; }, kPatience))
        << "the run's pack holds a flask";
    // A hero who strikes for next to nothing and has health to spare, so that the fight outlasts the flask.
    Value lasting = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    lasting.set("attack_damage", 0);
    lasting.set("max_hp", 5000);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"stats", lasting}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombat> combat = scene()->getCombat();
    const Ref<ExplorerCombatant> hero = combat->getHero();
    const Ref<ExplorerCombatant> monster = combat->getCombatant("monster");
    ASSERT_TRUE(monster);
    int slot = 0;
    for (int each = 1; each <= hero->getNumAbilities(); ++each)
        if (hero->getAbility(each) && hero->getAbility(each)->uid() == "eda_fire_flask")
            slot = each;
    ASSERT_GT(slot, 0) << "the trained flask has its slot";
    const std::string button = "ability_button" + std::to_string(slot);
    // The bar names the flask's price: its art, and one.
    EXPECT_EQ(journey.screen.text("ability_mana" + std::to_string(slot)), "1");
    const Ref<rml::Element> costIcon = scene()->getAbilityManaIcon(slot);
    ASSERT_TRUE(costIcon);
    EXPECT_EQ(costIcon->GetAttribute("src"), "icon_ed_fire_flask.svg");
    EXPECT_FALSE(costIcon->IsClassSet("hide"));
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(slot); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(button); }, kPatience));
    client.frames(3);
    shoot("dungeon_fire_flask");

    // The fifth of the monster's health that the flask burns, less what the monster's type withstands of fire.
    const DungeonMonsterType* type = scene()->monster->type;
    ASSERT_TRUE(type);
    const double resisted = type->resistances()["fire"_k].number(0);
    const double burn = std::round(std::round(0.2 * monster->maxHp()) * (1 - resisted));
    ASSERT_GT(burn, 0);
    const double before = monster->hp;
    journey.screen.tap(button);
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::getConsumableCount("pi_ed_fire_flask") == 0; }, kPatience))
        << "the kingdom takes the flask from the pack";
    ASSERT_TRUE(client.runUntil([&] { return monster->hp <= before - burn || !scene()->isInCombat(); }, kPatience))
        << "the flask burns " << burn << " of " << before;
    EXPECT_LE(monster->hp, before - burn);
    ASSERT_TRUE(scene()->isInCombat()) << "the monster outlasts the flask";
    // With no flask left, the ability waits in vain: it is not offered, and a tap on it sends nothing.
    ASSERT_TRUE(client.runUntil([&] { return !combat->isInRound(); }, kPatience));
    EXPECT_FALSE(scene()->canUseAbility(slot));
    EXPECT_FALSE(journey.screen.hasClass(button, "ok"));
    const int rounds = requestsOf(journey, "dungeon/queue_abilities");
    scene()->onAbilityClicked(slot);
    EXPECT_FALSE(combat->isQueued(slot)) << "an ability without its item is not queued";
    ASSERT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > rounds; }, kPatience));
    EXPECT_EQ(DungeonHero::getConsumableCount("pi_ed_fire_flask"), 0);
    client.frames(3);
    shoot("dungeon_fire_flask_spent");
}

TEST_F(DungeonSceneJourney, ReEnteringResumesTheFightWithItsRoundAndCooldowns) {
    // Fire Bolt trained, so that the hero has an ability with a cooldown beside the auto attack and the capture.
    journey.sandbox.setRecords(userId, {{"research", {{"1101", {{"level", 1}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 1; }));
    EmpireExplorerDungeon::current()->setSelectedAbilityIds({3});
    enter();
    ASSERT_TRUE(walkIntoAFight());
    const Ref<ExplorerCombatant> hero = scene()->getCombat()->getHero();
    int slot = 0;
    for (int each = 1; each <= hero->getNumAbilities(); ++each)
        if (hero->getAbility(each) && hero->getAbility(each)->uid() == "eda_fire_bolt")
            slot = each;
    ASSERT_GT(slot, 0) << "the trained ability has its slot";
    ASSERT_TRUE(client.runUntil([&] { return scene()->canUseAbility(slot) || !scene()->isInCombat(); }, kPatience));
    ASSERT_TRUE(scene()->isInCombat()) << "the fight lasts long enough to use the ability";
    scene()->onAbilityClicked(slot);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return !scene()->isInCombat() ||
                   (scene()->getCombat()->getRemainingAbilityCooldown(slot) > 0 && !scene()->getCombat()->isInRound());
        },
        kPatience));
    ASSERT_TRUE(scene()->isInCombat()) << "the monster outlasts the bolt";
    const int round = scene()->getCombat()->currentRound();
    const int cooldown = scene()->getCombat()->getRemainingAbilityCooldown(slot);
    EXPECT_GT(round, 0);
    client.frames(5);
    shoot("dungeon_fight_cooldown");

    // The device's back button leaves the run mid-fight at its first press: a banner that has stepped aside for the
    // run is not before the player, so the press passes it by.
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return !scene(); }, kPatience));
    const int sent = requestsOf(journey, "dungeon/queue_abilities");
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isInCombat(); }, kPatience))
        << "the room's fight resumes by itself";
    ASSERT_TRUE(client.runUntil([&] { return scene()->getCombat()->currentRound() >= round; }, kPatience));
    const std::map<int, int> stamps = DungeonHero::current()->ability_timestamps();
    ASSERT_TRUE(stamps.contains(slot)) << "the server keeps the round of the bolt";
    const int bolt = DungeonAbilityType::GetByUID("eda_fire_bolt")->getLevelData(1)->cooldown();
    EXPECT_EQ(scene()->getCombat()->getRemainingAbilityCooldown(slot),
              std::max(bolt - (scene()->getCombat()->currentRound() - stamps.at(slot)), 0))
        << "the cooldown counts on from the round the server kept, " << cooldown << " before leaving";
    EXPECT_TRUE(client.runUntil([&] { return requestsOf(journey, "dungeon/queue_abilities") > sent; }, kPatience))
        << "the rounds go on after the return";
    // The fight's mode label names the one mode there is, before a tap on it and after.
    EXPECT_EQ(journey.screen.text("attack_mode_label"), "Mode: Queue");
    journey.screen.tap("attack_mode_label");
    EXPECT_EQ(journey.screen.text("attack_mode_label"), "Mode: Queue");

    // Down to its last hit point and striking for nothing, the hero loses its next fight: it costs a move, the
    // fight's result says so, and the hero is thrown back out of the monster's room.
    ASSERT_TRUE(waitForRoom(120)) << "the fight under way ends first";
    Value weak = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    weak.set("attack_damage", 0);
    journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 1}, {"stats", weak}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 1; }, kPatience));
    ASSERT_TRUE(walkIntoAFight());
    const PointI fightRoom(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    const double moves = DungeonHero::current()->moves();
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_epic_victory_popup.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("title"), localize("dungeon_fight_lost"));
    EXPECT_EQ(journey.screen.text("moves_change"), "-1");
    client.frames(3);
    shoot("dungeon_defeat");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(DungeonHero::current()->moves(), moves - 1);
    EXPECT_NE(PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY()), fightRoom) << "thrown back out of the room";
}

/// The run is left for the city, and another hero is made to lead in the hero hall: the building's Re-enter then
/// names the hero inside and sends nothing, until that hero leads again and the run opens where it was left.
TEST_F(DungeonSceneJourney, ReEnteringFromTheBuildingWaitsForTheHeroInsideToLeadAgain) {
    constexpr int kHallSlot = 36;
    constexpr int kDungeonSlot = 5;
    enter();
    const PointI room(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    ASSERT_EQ(DungeonHero::current()->hero_id(), 1);
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    const auto open = [&](std::string_view document) {
        return client.runUntil([&] { return journey.screen.isOpen(document); }, kPatience);
    };
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible(id); }, kPatience)) << id << " never showed";
        journey.screen.tap(id);
        client.advance(0.5);
    };
    const auto leavePage = [&](std::string_view document) {
        for (int i = 0; i < 4 && journey.screen.isOpen(document); ++i) {
            journey.screen.pressBack();
            client.advance(0.5);
        }
        ASSERT_FALSE(journey.screen.isOpen(document));
    };
    const auto makeLead = [&](std::string_view button, int heroId) {
        CityScene::GetInstance()->clickTarget(kHallSlot);
        ASSERT_TRUE(open("build_hero_hall_upgrade.rml"));
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.text(button) == "Activate"; }, kPatience))
            << journey.screen.text(button);
        press(button);
        ASSERT_TRUE(client.runUntil([&] { return Hero::current() && Hero::current()->id() == heroId; }, kPatience));
        leavePage("build_hero_hall_upgrade.rml");
    };

    // Bram, unlocked with the banner that a new player holds, takes the lead while Arin walks the crypt.
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(open("build_hero_hall_upgrade.rml"));
    press("herodef_bram_btn");
    ASSERT_TRUE(open("multihero_requirements_popup.rml"));
    journey.screen.tap("unlock");
    ASSERT_TRUE(client.runUntil([] { return bool(Hero::Get(2)); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("multihero_requirements_popup.rml"); }, kPatience));
    leavePage("build_hero_hall_upgrade.rml");
    makeLead("herodef_bram_btn", 2);

    CityScene::GetInstance()->clickTarget(kDungeonSlot);
    ASSERT_TRUE(open("explorer_dungeon_root.rml"));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("reenter_btn"); }, kPatience))
        << "the page offers the run under way";
    press("reenter_btn");
    ASSERT_TRUE(open("ok_popup.rml"));
    EXPECT_EQ(journey.screen.text("title"), "Another hero is inside");
    EXPECT_EQ(journey.screen.text("description"),
              "Arin is still exploring the dungeon. Make that hero your active hero to return.");
    client.frames(3);
    shoot("dungeon_wrong_hero");
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 0) << "nothing is asked of the server";
    EXPECT_FALSE(scene());
    leavePage("explorer_dungeon_root.rml");

    // With Arin leading again, the same button returns to the room the run was left in.
    makeLead("herodef_arin_btn", 1);
    CityScene::GetInstance()->clickTarget(kDungeonSlot);
    ASSERT_TRUE(open("explorer_dungeon_root.rml"));
    press("reenter_btn");
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/reenter_dungeon"), 1);
    EXPECT_EQ(PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY()), room);
    EXPECT_FALSE(journey.screen.isOpen("ok_popup.rml")) << "the live check finds the right hero inside";
}

/// A room whose answer is slow to come: once the walk into it has ended, a spinner turns until the answer is in.
TEST_F(DungeonSceneJourney, ASlowAnswerForTheNextRoomTurnsTheSpinnerUntilItComes) {
    enter();
    journey.sandbox.fail({.match = "dungeon/update_room", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 4});
    const int asked = requestsOf(journey, "dungeon/update_room");
    ASSERT_TRUE(client.runUntil([] { return scene()->areArrowsVisible(); }, kPatience));
    scene()->onNavigationSelected(anyMove());
    ASSERT_TRUE(client.runUntil([] { return DungeonScene::Run().spinnerAngle < 0; }, kPatience))
        << "the spinner turns while the answer is awaited";
    EXPECT_TRUE(DungeonScene::Run().is_updating_room);
    ASSERT_TRUE(waitForRoom());
    EXPECT_EQ(requestsOf(journey, "dungeon/update_room"), asked + 1);
    const double angle = DungeonScene::Run().spinnerAngle;
    client.frames(10);
    EXPECT_EQ(DungeonScene::Run().spinnerAngle, angle) << "the answer put the spinner away";
}

/// On the second floor the Cinder Imp, whose kind knows the Fire Bolt, casts it every third round: the fight's bar
/// shows the imp's icon and the bolt's name, and the bolt lands on the hero.
TEST_F(DungeonSceneJourney, TheImpCastsItsFireBoltEveryThirdRoundOnTheFightsBar) {
    const std::string key = std::to_string(FavorItem::GetByUID("pi_ed_key_silver")->id());
    journey.sandbox.setRecords(userId,
                               {{"EmpireInventory", {{key, {{"item_id", std::stoi(key)}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return FavorItem::GetByUID("pi_ed_key_silver")->getCount() > 0; }, kPatience));
    giveMoves(60);
    EmpireExplorerDungeon::current()->enterDungeon(2, std::string(kDungeon));
    ASSERT_TRUE(client.runUntil([] { return scene() && scene()->isLoadedFully(); }, kPatience));
    ASSERT_TRUE(waitForRoom());
    const Value stats = deepCopy(journey.sandbox.savedPlayer(userId)["records"]["DungeonHero"]["1"]["stats"]);
    const auto strikeFor = [&](double damage) {
        Value changed = deepCopy(stats);
        changed.set("attack_damage", damage);
        changed.set("max_hp", 5000);
        journey.sandbox.setRecords(userId, {{"DungeonHero", {{"1", {{"hp", 4000}, {"stats", changed}}}}}});
        ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 4000; }, kPatience));
    };
    // The bat falls at once to a strong hero; the imp is met by one who strikes for nothing, so that it lasts.
    const std::string imp = localize("edm_imp_name");
    ASSERT_NO_FATAL_FAILURE(strikeFor(1000));
    for (int fight = 0; fight < 3; ++fight) {
        ASSERT_TRUE(walkIntoAFight());
        if (journey.screen.text("monster_name") == imp)
            break;
        ASSERT_TRUE(waitForRoom(120)) << "the bat falls";
    }
    ASSERT_EQ(journey.screen.text("monster_name"), imp);
    ASSERT_NO_FATAL_FAILURE(strikeFor(0));
    bool iconShown = false;
    bool boltNamed = false;
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (journey.screen.find("bar_combatant_icon") &&
                journey.screen.find("bar_combatant_icon")->GetAttribute("src") == "icon_edm_imp.png")
                iconShown = true;
            boltNamed = boltNamed || (iconShown && journey.screen.text("bar_ability_name") == "Fire Bolt");
            return boltNamed;
        },
        120))
        << "the round " << scene()->getCombat()->currentRound();
    EXPECT_GE(scene()->getCombat()->currentRound(), 3);
    client.frames(3);
    shoot("dungeon_imp_bolt");
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() < 4000; }, kPatience))
        << "the imp's blows land";
}

} // namespace
} // namespace veldrane
