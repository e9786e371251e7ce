/*
 * Drives dungeon runs from entry to leaving against a scripted server, and checks the requests
 * sent, the popups shown and the moment the scene starts. A typical test syncs records into the
 * client, calls a method on the current dungeon record, answers or fails the request that went
 * out, and lets frames pass before it looks at the result. Scene starts are collected in a list
 * rather than opening a scene, so their count and data can be compared. The later tests cover the
 * move pool and the ability selection, which feed the entry request.
 */
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>
#include <memory>

namespace veldrane {
namespace {

constexpr std::string_view kCrypt = "ed_city_crypt";

// Every test begins outside a run: hero 1 is active, the pool holds 3 of 10 moves, no dungeon is
// current and no DungeonHero has been synced. A test that needs a run adds it with syncRun and
// syncHero.
class EmpireExplorerDungeonTest : public testing::Test {
protected:
    EmpireExplorerDungeonTest() {
        syncPlainPlayer();
        syncRecord("hero", "1", {{"level", 5}, {"is_active", 1}, {"status", 0}, {"name", "Aldric"}});
        syncCityBonuses({{"ed_move_max", 10}, {"ed_move_regen_per_sec", 0.01}});
        syncRecord("ExplorerDungeonMove", "1", {{"moves", 3}, {"moves_updated_ts", serverTime()}});
        syncRecord("empire_explorer_dungeon", "1",
                   {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}, {"selected_ability_id_list", "3,4"}});
        // The setter is static while the lambda writes to this object's list, so each new fixture
        // has to install its own starter.
        EmpireExplorerDungeon::setSceneStarter([this](const Value& data) { starts.push_back(data); });
    }

    static Ref<EmpireExplorerDungeon> record() { return EmpireExplorerDungeon::current(); }
    // The default hero id matches the active hero of the constructor, and dungeon 7 matches
    // syncRun. Passing another id makes the run belong to a different hero, which re-entry
    // refuses.
    static void syncHero(int heroId = 1) {
        syncRecord("DungeonHero", "1", {{"hero_id", heroId}, {"dungeon_id", 7}, {"moves", 3}, {"combat_id", 0}});
    }
    // Call this before syncHero when both are needed: a change of cur_dungeon_id drops the
    // DungeonHero held so far.
    static void syncRun() {
        syncRecord("empire_explorer_dungeon", "1",
                   {{"cur_dungeon_id", 7}, {"cur_schedule_id", 1}, {"dungeon_uid", kCrypt}});
    }
    // Counts requests since the start of the test, answered and failed ones included, so an
    // expected value must add up the earlier sends too.
    int sent(std::string_view name) { return client.server().count(name); }
    /// A bare document of that name, for the popups that the dungeon scene's documents fill.
    void standIn(const std::string& name) { client.writeContent("ui/" + name, "<rml><body/></rml>"); }

    // Declared before the screen, which is built from it. Both exist by the time the constructor
    // body syncs its records.
    TestClient client{{.game = true}};
    Screen screen{client};
    std::vector<Value> starts;
};

TEST_F(EmpireExplorerDungeonTest, EnteringSendsTheSelectionTheFloorAndTheDungeon) {
    record()->enterDungeon(2, std::string(kCrypt));
    ScriptedRequest& request = client.server().next("dungeon/enter_dungeon_v2");
    EXPECT_EQ(request.params["selected_abilities"].text(), "3,4");
    EXPECT_EQ(request.params["start_floor"].integer(), 2);
    EXPECT_EQ(request.params["dungeon_uid"].text(), kCrypt);
    request.fail("dungeon_missing_key");
    client.allowLog("dungeon_missing_key");
    // The failure has to be handled before the next entry, because a request still in flight would
    // block it.
    client.frame();
    EXPECT_FALSE(record()->isRequestingDungeon());

    // Without arguments the floor falls back to 1 and no dungeon_uid is sent.
    record()->enterDungeon();
    ScriptedRequest& plain = client.server().next("dungeon/enter_dungeon_v2");
    EXPECT_EQ(plain.params["start_floor"].integer(), 1);
    EXPECT_FALSE(plain.params["dungeon_uid"].isPresent()) << "no uid, no entry check";
}

// A start needs both the reply and the hero record. The first part delivers the reply alone and
// then the hero; the last part has a hero in place before the reply comes.
TEST_F(EmpireExplorerDungeonTest, TheSceneStartsOnceWhicheverOfTheReplyAndTheHeroComesFirst) {
    record()->enterDungeon(1, std::string(kCrypt));
    client.server().next("dungeon/enter_dungeon_v2").answer({{"dungeon_id", 7}, {"floor_id", 1}});
    client.advance(0.1);
    EXPECT_TRUE(starts.empty()) << "the hero record is not there yet";
    EXPECT_TRUE(record()->isEnteringDungeon());
    syncRun();
    syncHero();
    EXPECT_TRUE(starts.empty()) << "not while the record is applied";
    client.frame();
    EXPECT_EQ(starts.size(), 1u);
    // The same hero synced again must not start a second scene, since the first start used up the
    // waiting entry.
    syncHero();
    client.advance(0.1);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(record()->visited_rooms()["dungeon_id"_k].integer(), 7);
    EXPECT_FALSE(record()->isRequestingDungeon());

    syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}});
    EXPECT_FALSE(DungeonHero::current()) << "a new run id drops the old run's hero";
    // The hero stands first in the text on purpose. Applied in that order, the run id going from 0
    // to 9 would drop the hero that had just arrived.
    syncRecords(R"({"DungeonHero": {"1": {"dungeon_id": 9}},
                    "empire_explorer_dungeon": {"1": {"cur_dungeon_id": 9, "cur_schedule_id": 1}}})");
    ASSERT_TRUE(DungeonHero::current()) << "the record of the same answer goes first, whatever the order";
    EXPECT_EQ(DungeonHero::current()->dungeon_id(), 9);
    syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}});
    // Leaves a hero of dungeon 7 in place while the coming reply names dungeon 8. A start made
    // inside the callback would find this old hero, so it has to wait until the reply's own deltas
    // are applied.
    syncHero();
    record()->enterDungeon(1, std::string(kCrypt));
    client.server()
        .next("dungeon/enter_dungeon_v2")
        .answer({{"dungeon_id", 8}}, {{"DungeonHero", Value{{"1", Value{{"dungeon_id", 8}}}}}});
    EXPECT_EQ(starts.size(), 1u) << "the callback runs before the deltas, and waits";
    client.advance(0.1);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]["dungeon_id"_k].integer(), 8);
}

TEST_F(EmpireExplorerDungeonTest, AReplyWithoutABodyStartsNothingAndEndsTheEntry) {
    for (const bool heroFirst : {true, false}) {
        SCOPED_TRACE(heroFirst ? "with the hero there" : "before the hero");
        if (heroFirst)
            syncHero();
        record()->enterDungeon(1, std::string(kCrypt));
        // An empty value stands for a reply with no body. It must clear the request and leave no
        // pending entry data, or the hero synced afterwards would start a scene.
        client.server().next("dungeon/enter_dungeon_v2").answer(Value());
        client.advance(0.1);
        EXPECT_FALSE(record()->isRequestingDungeon()) << "another entry may be tried";
        EXPECT_FALSE(record()->pending_enter_data().truthy());
        syncHero();
        client.advance(0.1);
        EXPECT_TRUE(starts.empty());
    }
    // The hero synced in the loop is still there, so this reply alone is enough to start the
    // scene, once.
    record()->enterDungeon(1, std::string(kCrypt));
    client.server().next("dungeon/enter_dungeon_v2").answer({{"dungeon_id", 7}, {"floor_id", 1}});
    client.advance(0.1);
    EXPECT_EQ(starts.size(), 1u) << "a reply with a floor still starts the scene";
}

TEST_F(EmpireExplorerDungeonTest, NoMovesASpecialEventARequestInFlightOrAnotherHeroStopTheEntry) {
    setConstant("DUNGEON", "GLOBAL_DUNGEON_MOVE", "1");
    // The time stamp lies 100 seconds ahead, so no time has passed that could refill the empty
    // pool.
    syncRecord("ExplorerDungeonMove", "1", {{"moves", 0}, {"moves_updated_ts", serverTime() + 100}});
    record()->enterDungeon(1, std::string(kCrypt));
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "dungeon_no_move";
    Popup::CloseAll();
    syncRecord("ExplorerDungeonMove", "1", {{"moves", 3}});

    syncCityBonuses({{"ed_move_max", 10}, {"special_event_override", 1}});
    record()->enterDungeon(1, std::string(kCrypt));
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "the city's own popup";
    Popup::CloseAll();
    // A sync of the bonuses replaces the whole set, so leaving special_event_override out ends it
    // and the next entry goes through.
    syncCityBonuses({{"ed_move_max", 10}});

    record()->enterDungeon(1, std::string(kCrypt));
    // The first entry is still unanswered, so this second one, the re-entry and the leave are all
    // dropped without a request.
    record()->enterDungeon(1, std::string(kCrypt));
    record()->reenterDungeon();
    record()->leaveDungeon();
    EXPECT_EQ(sent("dungeon/enter_dungeon_v2"), 1);
    EXPECT_EQ(sent("dungeon/reenter_dungeon") + sent("dungeon/leave_dungeon"), 0);
    // Ends the request in flight. Otherwise the re-entry below would be stopped by that request
    // and not by the wrong hero.
    client.server().next("dungeon/enter_dungeon_v2").fail("error_request_failed");
    client.allowLog("error_request_failed");
    client.frame();
    Popup::CloseAll();

    syncRun();
    // The run now belongs to hero 2 while hero 1 stays the active one, so re-entry ends in a popup
    // and sends nothing.
    syncHero(2);
    syncRecord("hero", "2", {{"level", 3}, {"is_active", 0}, {"status", 0}, {"name", "Brenna"}});
    record()->reenterDungeon();
    EXPECT_EQ(sent("dungeon/reenter_dungeon"), 0);
    EXPECT_TRUE(screen.isOpen("ok_popup.rml")) << "dungeon_wrong_hero";
    EXPECT_EQ(sent("dungeon/enter_dungeon_v2"), 1);
}

// This one error code opens a confirm popup in place of the error popup, and accepting it sends
// reenter_dungeon.
TEST_F(EmpireExplorerDungeonTest, TheServersResumeOfferReplacesItsErrorAndReEnters) {
    client.allowLog("currently_in_dungeon_ask_resume");
    record()->enterDungeon(1, std::string(kCrypt));
    client.server().next("dungeon/enter_dungeon_v2").fail("currently_in_dungeon_ask_resume");
    client.advance(0.1);
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    ASSERT_TRUE(screen.isOpen("confirm_popup.rml"));
    // The run and its hero must be known before the tap, since re-entry compares the run's hero
    // with the active one.
    syncRun();
    syncHero();
    screen.tap("ok");
    client.server().next("dungeon/reenter_dungeon").answer({{"dungeon_id", 7}, {"combat_round_number", 3}});
    client.frame();
    // The entering flag drops with the reply, one step before the scene starts, so the flag alone
    // does not tell that the scene is up.
    EXPECT_FALSE(record()->isEnteringDungeon()) << "cleared at once";
    EXPECT_TRUE(starts.empty());
    client.advance(0.1);
    ASSERT_EQ(starts.size(), 1u);
    // The reply's fields reach the scene starter, so a fight can go on from round 3.
    EXPECT_EQ(starts[0]["combat_round_number"_k].integer(), 3);
}

// An expired reply still names dungeon 7 and the hero is present, yet the flag wins: the caller's
// callback runs and the summary opens in place of the scene.
TEST_F(EmpireExplorerDungeonTest, AnExpiredRunOnReEntryShowsItsSummaryAndNoScene) {
    standIn("dungeon_victory_defeat_popup.rml");
    syncRun();
    syncHero();
    bool called = false;
    record()->reenterDungeon([&] { called = true; });
    client.server().next("dungeon/reenter_dungeon").answer({{"expired", true}, {"dungeon_id", 7}});
    client.advance(0.1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(screen.isOpen("dungeon_victory_defeat_popup.rml"));
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(record()->isRequestingDungeon());
}

TEST_F(EmpireExplorerDungeonTest, LeavingOutsideARunOnlyClosesAndInsideSendsTheLeave) {
    standIn("dungeon_confirm_popup.rml");
    standIn("dungeon_victory_defeat_popup.rml");
    // The summary may call back as it closes, after the test.
    const auto closed = std::make_shared<int>(0);
    record()->abandonDungeon([closed] { ++*closed; });
    Value popup = Popup::GetPopup("dungeon_confirm_popup.rml")->GetData();
    EXPECT_EQ(popup["content"_k], "dungeon_leave_without_entering_confirm_description");
    // With no run there is nothing to tell the server, so confirming calls the callback directly
    // and the count goes to 1.
    popup["ok_func"_k]();
    EXPECT_EQ(*closed, 1);
    Popup::CloseAll();

    syncRun();
    syncHero();
    record()->abandonDungeon([closed] { ++*closed; });
    popup = Popup::GetPopup("dungeon_confirm_popup.rml")->GetData();
    EXPECT_EQ(popup["content"_k], "dungeon_leave_confirm_description");
    popup["ok_func"_k]();
    Popup::CloseAll();
    client.server().next("dungeon/leave_dungeon").answer({{"floors_cleared", 1}});
    client.frame();
    const Value summary = Popup::GetPopup("dungeon_victory_defeat_popup.rml")->GetData();
    EXPECT_TRUE(summary["is_leave"_k].truthy());
    EXPECT_EQ(summary["sum_data"_k]["floors_cleared"_k].integer(), 1);
    // Inside a run the callback is handed on to the summary popup. Calling it by hand brings the
    // count from 1 to 2.
    summary["callback"_k]();
    EXPECT_EQ(*closed, 2);
    EXPECT_EQ(sent("dungeon/leave_dungeon"), 1);
    EXPECT_FALSE(record()->isLeavingDungeon());
}

/// The check that a run may go on looks at the run while there is one: the record's update that ends it names no
/// dungeon, which is no fault to log.
TEST_F(EmpireExplorerDungeonTest, TheRunsEndIsNoMissingDungeonToTheChecksWhileItsSceneStands) {
    syncRun();
    syncHero();
    record()->registerRequirementsCheck();
    // Updates the record while the run is on, so the registered check sees a named dungeon first.
    // The next update clears the ids and the uid together.
    syncRecord("empire_explorer_dungeon", "1", {{"selected_ability_id_list", "3"}});
    syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}, {"dungeon_uid", ""}});
    record()->unregisterRequirementsCheck();
    EXPECT_FALSE(client.logged("Dungeon Type not found"));
}

TEST_F(EmpireExplorerDungeonTest, APendingTreasureIsResumedFiveTimesThenWaitsHalfAMinute) {
    client.allowLog("error_request_failed");
    for (int update = 0; update < 6; ++update) {
        // The changing hero_captured makes each pass a real update of the record, and it is such
        // an update that triggers another try.
        syncRecord("empire_explorer_dungeon", "1", {{"item_id_to_use", 401}, {"hero_captured", update}});
        // Only a request sent in this pass is failed. In pass 4 the count is 5, which is above 4;
        // in pass 5 it is still 5, so there is nothing to fail.
        if (ScriptedRequest* open = client.server().count("inventory/resume_to_use_dungeon_treasure") > update
                                        ? &client.server().last("inventory/resume_to_use_dungeon_treasure")
                                        : nullptr)
            open->fail("error_request_failed");
        client.frame();
        Popup::CloseAll();
    }
    EXPECT_EQ(sent("inventory/resume_to_use_dungeon_treasure"), 5);
    client.advance(31);
    // The pending item 401 stays from the earlier syncs, as a sync changes just the fields it
    // names. Past the half minute, one more update sends the sixth request.
    syncRecord("empire_explorer_dungeon", "1", {{"hero_captured", 9}});
    EXPECT_EQ(sent("inventory/resume_to_use_dungeon_treasure"), 6);
    client.server().last("inventory/resume_to_use_dungeon_treasure").answer({{"item_id", 401}, {"buy", true}});
    client.frame();
    EXPECT_TRUE(screen.isOpen("ok_popup.rml")) << "item_use_pending_cleared";
    EXPECT_EQ(record()->request_pending_item(), 0);
}

TEST_F(EmpireExplorerDungeonTest, TheMovePoolRefillsOutsideARunStandsStillInsideAndStopsWhenFull) {
    // At 0.01 moves a second, 250 seconds add 2.5 to the stored 3. The raw value is 5.5, shown as
    // 5, and the missing 4.5 moves take another 450 seconds.
    client.advance(250);
    ExplorerDungeonMove::ViewData data = ExplorerDungeonMove::GetViewModel();
    EXPECT_EQ(data.current_move, 5);
    EXPECT_DOUBLE_EQ(data.current_move_raw, 5.5);
    EXPECT_EQ(data.ts_until_max, serverTime() + 450);
    // Another 1000 seconds would bring the pool to 15.5, so the cap of 10 holds and both the rate
    // and the time left read 0.
    client.skip(1000);
    data = ExplorerDungeonMove::GetViewModel();
    EXPECT_EQ(data.current_move, 10) << "capped";
    EXPECT_EQ(data.regen_per_sec, 0);
    EXPECT_EQ(data.ts_until_max, 0);
    syncRun();
    data = ExplorerDungeonMove::GetViewModel();
    EXPECT_EQ(data.current_move, 3) << "the stored count in a run";
    EXPECT_EQ(data.ts_until_max, 0);
}

// Below the cap the shown count is rounded down, but a full pool shows the capacity itself: 12
// stored moves with room for 10.5 give 10.5, not 10.
TEST_F(EmpireExplorerDungeonTest, AFractionalCapacityCapsTheShownMovesAsItStandsAndOpensTheDungeon) {
    setConstant("DUNGEON", "GLOBAL_DUNGEON_MOVE", "1");
    syncCityBonuses({{"ed_move_max", 10.5}, {"ed_move_regen_per_sec", 0.01}});
    syncRecord("ExplorerDungeonMove", "1", {{"moves", 12}, {"moves_updated_ts", serverTime()}});
    const ExplorerDungeonMove::ViewData full = ExplorerDungeonMove::GetViewModel();
    EXPECT_DOUBLE_EQ(full.current_move, 10.5) << "a full pool fills its bar";
    EXPECT_EQ(full.regen_per_sec, 0);

    // With room for half a move the 3 stored ones show as 0.5. That is above zero, so entry must
    // not treat the pool as empty, as rounding down would.
    syncCityBonuses({{"ed_move_max", 0.5}, {"ed_move_regen_per_sec", 0.01}});
    syncRecord("ExplorerDungeonMove", "1", {{"moves", 3}, {"moves_updated_ts", serverTime()}});
    EXPECT_DOUBLE_EQ(ExplorerDungeonMove::GetCurrentDisplayMove(), 0.5);
    record()->enterDungeon(1, std::string(kCrypt));
    EXPECT_FALSE(screen.isOpen("error_popup.rml")) << "half a move is a move left";
    EXPECT_EQ(sent("dungeon/enter_dungeon_v2"), 1);
}

TEST_F(EmpireExplorerDungeonTest, TheSelectionKeepsChosenUsableAbilitiesUpToTheSlots) {
    syncCityBonuses({{"ed_ability_slot", 3}});
    syncRecord("research", "1101", {{"level", 1}, {"starts", false}, {"ends", false}});
    syncRecord("research", "1102", {{"level", 1}, {"starts", false}, {"ends", false}});
    // Ability 9 is not usable and drops out, 4 keeps its place, and 3 fills the second slot. The
    // third slot stays empty, which leaves the comma at the end of the list.
    syncRecord("empire_explorer_dungeon", "1", {{"selected_ability_id_list", "4,9"}});
    record()->refreshSelectedAbilities();
    EXPECT_EQ(record()->selected_ability_id_list(), "4,3,") << "the chosen one first; three slots, two abilities";
    // With a single slot the chosen 4 stays and the filled-in 3 goes.
    syncCityBonuses({{"ed_ability_slot", 1}});
    record()->refreshSelectedAbilities();
    EXPECT_EQ(record()->selected_ability_id_list(), "4");
}

TEST_F(EmpireExplorerDungeonTest, EnteringFromTheEntryPageTakesTheAbilitiesTrainedSinceTheLastRun) {
    // The move bonuses are given again because this sync replaces those of the constructor.
    syncCityBonuses({{"ed_move_max", 10}, {"ed_move_regen_per_sec", 0.01}, {"ed_ability_slot", 3}});
    syncRecord("research", "1102", {{"level", 1}, {"starts", false}, {"ends", false}});
    syncRecord("empire_explorer_dungeon", "1", {{"selected_ability_id_list", ""}});
    SceneManager::GetInstance().initializeManagedScenes();
    pushDocument("explorer_dungeon_entry.rml", {{"dungeon_uid", kCrypt}});
    client.frame();
    // Goes through the page's own button. The test never calls refreshSelectedAbilities, so the
    // ability in the request shows that this path refreshes the selection before sending it.
    screen.tap("enter");
    ScriptedRequest& request = client.server().next("dungeon/enter_dungeon_v2");
    EXPECT_EQ(request.params["selected_abilities"].text(), "4") << "the mend, trained, in one of the three slots";
    EXPECT_EQ(request.params["start_floor"].integer(), 1);
}

} // namespace
} // namespace veldrane
