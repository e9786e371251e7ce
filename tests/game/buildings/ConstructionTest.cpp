/*
 * Plays building work against a scripted server and a clock the test moves by hand, and compares
 * what the client predicts with what the server later says. An action goes through BuildingUtils,
 * the synced building in the slot changes at once, and the request waits until the test answers or
 * refuses it. Server news arrives either as a delta to one record or as a fetch of full records,
 * and the two are treated differently once the client has finished work on its own. Sounds,
 * toasts, popups and notifications are counted to show that one completion is not announced twice.
 * The order of steps matters: a request must be sent before it is answered, and a frame or an
 * advance lets the client act on the answer.
 */
#include "BuildingFixture.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/social/chat/ChatNotifications.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

class ConstructionTest : public BuildingFixture {
protected:
    // Reads how many channels are active with the sound at this moment. It is no tally of past
    // plays, so a test reads it close to the event it checks.
    static std::size_t completionSounds() {
        return AudioEngine::GetInstance().getActiveSoundChannels(Sounds::buildingCompleted).size();
    }
    // Needs at least one toast to exist, because back() of an empty list has nothing to return.
    static std::string lastToast() { return Toasts::getToasts().back().content.toValue().text(); }
    // The same context serves the call and its callbacks, so that both speak of the same slot and
    // next level.
    static void upgrade(int slot, const CountMap& costs = {}) {
        const BuildingContext context = upgradeContext(slot);
        BuildingUtils::Upgrade(context, costs, BuildingUtils::GetDefaultUpgradeCallbacks(context));
    }
    /// The server's answer to a fetch of every building, which it sends as it keeps them.
    void fetchBuildings(const Value& records) {
        // The fetch has to go out first, since request() picks up a sync/get that was already
        // sent. The frame afterwards lets the client take in the answer.
        NetSession::GetCurrent().fetchClasses({"building"}, {}, {});
        request("sync/get").answer({}, {{"building", records}});
        client.frame();
    }
};

TEST_F(ConstructionTest, ABuildShowsAtOnceAndEndsWithAToastANoopAndOneSound) {
    BuildingUtils::Build(buildContext(kFarm, 21));
    // Both hold before the server has said anything: the building is the client's own prediction,
    // and _expected() marks it as such until the answer arrives.
    EXPECT_TRUE(at(21)->inBuildAction());
    EXPECT_TRUE(at(21)->_expected());
    // The row repeats the id and end time that the client predicted, so the answer confirms the
    // build without moving its end, and the advance of 5 below still reaches it.
    const Value row = {
        {"building_id", at(21)->building_id()}, {"level", 1}, {"action", "build"}, {"ends", at(21)->ends()}};

    ScriptedRequest& build = request("city/build");
    EXPECT_EQ(build.params["slot_id"].integer(), 21);
    EXPECT_EQ(build.params["favor_costs_json"].text(), "{}");
    build.answer({}, {{"building", {{"1.21", row}}}});
    client.frame();
    EXPECT_FALSE(at(21)->_expected());

    // The client's own clock ends the build here. The toast is already out before city/noop, which
    // the client sends at the end of work, has been answered.
    client.advance(5);
    EXPECT_TRUE(at(21)->isValid());
    EXPECT_TRUE(lastToast().starts_with("The Farm of"));
    request("city/noop").answer({}, {{"building", {{"1.21", {{"action", false}, {"ends", false}}}}}});
    client.frame();
    // Counted after the server's answer as well, so a second sound started by the confirmation
    // would show up as 2.
    EXPECT_EQ(completionSounds(), 1u);
}

TEST_F(ConstructionTest, ARefusedBuildEmptiesTheSlotForGood) {
    BuildingUtils::Build(buildContext(kFarm, 21));
    refuse("city/build");
    // A refused build leaves a record with building_id 0 in the slot, so at(21) can still be
    // dereferenced. A slot that was not built on gives null instead, as the test of short
    // resources shows.
    EXPECT_EQ(at(21)->building_id(), 0);
    EXPECT_FALSE(at(21)->isConstructing());
    EXPECT_FALSE(City::current()->isBuildQueueFull());
    EXPECT_EQ(completionSounds(), 0u);
    // Goes past the moment at which the build would have ended. A timer left over from the refused
    // build would send city/noop here.
    client.advance(10);
    EXPECT_EQ(client.server().count("city/noop"), 0);
}

TEST_F(ConstructionTest, ARecordDeletedDuringItsWorkFreesTheQueueAndNeverCompletes) {
    syncBuilding(21, kFarm, 2, working("upgrade", 5));
    // Keeps a reference of its own, so that the building can still be questioned after its record
    // has been deleted.
    const Ref<SyncedBuilding> farm = at(21);
    // A false in place of the fields deletes the record. The building must then stop counting as
    // work, or the queue would stay full with nothing in it.
    syncRecords(R"({"building": {"1.21": false}})");
    EXPECT_FALSE(farm->isConstructing());
    EXPECT_FALSE(City::current()->isBuildQueueFull());
    client.advance(10);
    EXPECT_EQ(client.server().count("city/noop"), 0);
    EXPECT_EQ(completionSounds(), 0u);
}

TEST_F(ConstructionTest, AnEarlyCompletionFromTheServerSoundsOnceAndIsNotPredictedAgain) {
    syncBuilding(21, kFarm, 2, working("upgrade", 60));
    // Taken before the server's completion and compared at the very end, so a toast from that
    // completion or from a leftover timer would both be noticed.
    const std::size_t toasts = Toasts::getToasts().size();
    syncBuilding(21, kFarm, 3, {{"action", false}, {"ends", false}, {"completed_action", "upgrade"}});
    EXPECT_EQ(completionSounds(), 1u);
    EXPECT_FALSE(at(21)->isConstructing());
    // One second past the original end at 60. Had the early completion left the old timer running,
    // it would fire now, send city/noop and raise the level to 4.
    client.advance(61);
    EXPECT_EQ(client.server().count("city/noop"), 0);
    EXPECT_EQ(Toasts::getToasts().size(), toasts);
    EXPECT_EQ(at(21)->getLevel(), 3);
}

TEST_F(ConstructionTest, NothingIsSentWhileAResourceIsShortOrTheQueueIsFull) {
    // One wood short: the build is dropped before a record or a request exists, hence the null
    // slot. With 100 below, wood no longer stands in the way and the busy queue is what stops the
    // build.
    syncResource("cur_wood", 99);
    BuildingUtils::Build(buildContext(kFarm, 21));
    EXPECT_FALSE(at(21));

    syncResource("cur_wood", 100);
    // Chosen to sit just above the free finish. With 302 seconds left the popup offers a speed-up,
    // and three seconds later, with 299 left, it offers to finish for free.
    syncBuilding(22, kQuarry, 1, working("upgrade", 302));
    BuildingUtils::Build(buildContext(kFarm, 21));
    client.frame();
    EXPECT_EQ(client.server().count("city/build"), 0);
    EXPECT_EQ(screen.text("ok"), "Speed up");
    client.advance(3);
    EXPECT_EQ(screen.text("ok"), "Finish free");
    screen.tap("ok");
    // The popup acts on slot 22, whose work blocks the queue, and not on slot 21, where the player
    // wanted to build.
    EXPECT_EQ(request("speedup_inventory/use_free_building_speedup").params["city_slot"].integer(), 22);
}

TEST_F(ConstructionTest, ALevelThatNoBuildingCanHaveIsSkippedAndTheBuildingStillRises) {
    syncBuilding(21, kFarm, 2);
    client.allowLog("is none that a building can have");
    // One value for each way to be wrong: too large for an int, negative, not whole, and 2 to the
    // power of 32 as text, which would wrap to 0 if cut to 32 bits.
    for (const Value& level : {Value(1e12), Value(-1), Value(2.5), Value("4294967296")}) {
        syncRecord("building", "1.21", {{"level", level}, {"action", "upgrade"}, {"ends", serverTime() + 5}});
        EXPECT_EQ(at(21)->getLevel(), 2) << level.toString();
        // The action and end time that came with the bad level are not taken up either, so the
        // building is not left busy and can be upgraded below.
        EXPECT_FALSE(at(21)->isInProgress());
    }
    EXPECT_TRUE(client.logged("is none that a building can have"));
    upgrade(21);
    EXPECT_EQ(request("city/upgrade").params["slot_id"_k].integer(), 21);
    // Still 3 after the request went out: the level stays 2 until the work ends, and the context
    // aims one above it.
    EXPECT_EQ(upgradeContext(21).next_level, 3);
}

TEST_F(ConstructionTest, ARefusedFreeFinishRestoresTheUpgradeAndALateDeltaIsRefused) {
    setFeature("ExpectClient");
    // The time left is not rounded down: 300.4 seconds are too many for a limit of 300, while the
    // upgrade below with exactly 300 left qualifies.
    EXPECT_FALSE(SyncedBuilding::HasFreeUpgrade(300, 0, serverTime() + 300.4));
    syncBuilding(21, kFarm, 2, working("upgrade", 300));
    ASSERT_TRUE(at(21)->hasFreeUpgrade());

    // Raises the level before the server agrees. The refusal must therefore put back both the old
    // level and the running upgrade, which is why both are checked after it.
    BuildingUtils::FreeUpgrade(*at(21));
    EXPECT_EQ(at(21)->getLevel(), 3);
    refuse("speedup_inventory/use_free_building_speedup");
    EXPECT_EQ(at(21)->getLevel(), 2);
    EXPECT_TRUE(at(21)->isInAction());

    client.advance(300);
    // This delta speaks of level 2 and running work after the client has already completed the
    // upgrade. Taking it would drop the building from 3 to 2, so it is refused.
    syncBuilding(21, kFarm, 2, working("upgrade", 1));
    EXPECT_EQ(at(21)->getLevel(), 3);
    EXPECT_FALSE(at(21)->isInAction());
}

TEST_F(ConstructionTest, AFetchedRecordOverrulesTheClientsOwnCompletionWhereALateDeltaCannot) {
    syncBuilding(21, kFarm, 2, working("upgrade", 5));
    const int farm = at(21)->building_id();
    client.advance(6);
    ASSERT_EQ(at(21)->getLevel(), 3);
    // The same late delta as a running upgrade would send: the client's completed level 3 stands.
    // The fetch further down carries the same news and wins.
    syncBuilding(21, kFarm, 2, working("upgrade", 30));
    EXPECT_EQ(at(21)->getLevel(), 3);

    // The server still counts the work as running, and says so in full.
    Value running = working("upgrade", 30);
    // A fetched record stands for the whole building, so the id and the level are added to the
    // fields that describe the work.
    running.set("building_id"_k, farm);
    running.set("level"_k, 2);
    fetchBuildings({{"1.21", running}});
    EXPECT_EQ(at(21)->getLevel(), 2);
    EXPECT_TRUE(at(21)->isInAction());
    // One second past the fetched end of 30. The restored work has a live timer again, and the
    // client completes it a second time.
    client.advance(31);
    EXPECT_EQ(at(21)->getLevel(), 3);
}

TEST_F(ConstructionTest, AFetchedRecordWithoutWorkEndsTheWorkThatTheClientExpected) {
    setFeature("ExpectClient");
    syncBuilding(21, kFarm, 2, working("upgrade", 200));
    BuildingUtils::FreeUpgrade(*at(21));
    ASSERT_EQ(at(21)->getLevel(), 3);
    // The answer to the free finish is lost; the server leaves out the fields of work that no longer runs.
    request("speedup_inventory/use_free_building_speedup");
    fetchBuildings({{"1.21", {{"building_id", at(21)->building_id()}, {"level", 3}, {"completed_action", "upgrade"}}}});

    EXPECT_EQ(at(21)->getLevel(), 3);
    // A delta leaves fields it does not mention alone, but a fetched record replaces them. The
    // missing start and action must read as cleared, or the old work would linger.
    EXPECT_FALSE(at(21)->isInProgress() || at(21)->flag("starts"_k) || at(21)->flag("action"_k));
    // Passes the original end at 200, where a timer that survived the fetch would send city/noop
    // or raise the level again.
    client.advance(300);
    EXPECT_EQ(client.server().count("city/noop"), 0);
    EXPECT_EQ(at(21)->getLevel(), 3);
}

TEST_F(ConstructionTest, ARefusedUpgradeNowRestoresTheLevel) {
    syncBuilding(21, kFarm, 2);
    int announced = 0;
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver(BuildingUtils::kInstantUpdateRequest, [&] { ++announced; });
    BuildingUtils::UpgradeNow(upgradeContext(21), {{"cur_favor", 40}});
    EXPECT_EQ(at(21)->getLevel(), 3);
    // An instant upgrade shows the new level and its flags but does not count as work in progress,
    // so no end time has to be reached.
    EXPECT_TRUE(at(21)->instant() && at(21)->inInstantAction() && !at(21)->isInProgress());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(request("city/upgrade_now").json("favor_costs_json")["cur_favor"].integer(), 40);

    refuse("city/upgrade_now");
    // Read through definition() this time, to show that the building's data went back to level 2
    // together with its number.
    EXPECT_EQ(at(21)->definition().level(), 2);
    EXPECT_FALSE(at(21)->instant() || at(21)->inInstantAction());
}

TEST_F(ConstructionTest, TheTokenPriceIsSentButOnlyAskedForWithoutItsFeature) {
    syncBuilding(21, kFarm, 2);
    // No favor at all against a price of 1, so the upgrade stops at the popup and the level stays
    // 2.
    syncRecord("user", "1", {{"favor", 0}});
    BuildingUtils::InstantUpgrade(upgradeContext(21), {{"cur_favor", 1}});
    EXPECT_EQ(at(21)->getLevel(), 2);
    EXPECT_EQ(screen.text("title"), "Not Enough Gold");
    EXPECT_EQ(screen.text("description"), "You do not have enough Gold. Would you like to get more?");
    screen.tap("cancel");

    // The balance is still 0, yet the request now goes out and names the price. It uses
    // city/upgrade, not the city/upgrade_now of the test above.
    setFeature("FreeUpgradeNowFeature");
    BuildingUtils::InstantUpgrade(upgradeContext(21), {{"cur_favor", 1}});
    EXPECT_EQ(request("city/upgrade").json("favor_costs_json")["cur_favor"].integer(), 1);
}

TEST_F(ConstructionTest, ARepairKeepsItsLevelAndAnInstantOneBecomesItsReward) {
    defineRow("Building", {{"id", 90},
                           {"uid", "building_ruin"},
                           {"display_name", "Ruin"},
                           {"needs_repair", true},
                           {"levels", Value::list({{{"repair_building_reward", {{kFarm, 4}}}}})}});
    syncBuilding(21, "building_ruin", 1, working("upgrade", 5));
    // The timed repair ends on the client's clock without adding a level: the ruin stays at 1 and
    // the toast says so.
    client.advance(5);
    EXPECT_EQ(at(21)->getLevel(), 1);
    EXPECT_TRUE(lastToast().ends_with("level 1.")) << lastToast();

    // With a favor cost the repair takes effect without the clock moving. The reward in the row, a
    // farm at 4, replaces both the uid and the level.
    upgrade(21, {{"cur_favor", 5}});
    EXPECT_EQ(at(21)->uid(), kFarm);
    EXPECT_EQ(at(21)->getLevel(), 4);
}

TEST_F(ConstructionTest, TheStrongholdCelebratesEachNewLevelOnce) {
    // The count of 1 below means something only if no popup was open to begin with.
    EXPECT_EQ(Popup::Count(), 0);
    // Declared before the observer, whose lambda holds a reference to it; locals are destroyed in
    // reverse order, so the list outlives the connection.
    std::vector<int> levels;
    const Connection observer = ZRNotificationCenter::GetInstance().addObserver(
        BuildingUtils::kBuildingUpgradeComplete, [&] { levels.push_back(at(1)->getLevel()); });
    syncBuilding(1, kStronghold, 5, working("upgrade", 5));
    client.advance(5);
    // The server confirms what the client's timer already celebrated at level 6. Neither a second
    // popup nor a second 6 in the list may follow.
    syncBuilding(1, kStronghold, 6, {{"completed_action", "upgrade"}});
    EXPECT_EQ(Popup::Count(), 1);
    EXPECT_EQ(screen.text("level"), "Stronghold level 6");
    EXPECT_EQ(levels, std::vector{6});
}

/// The record keeps its last action until the next begins: a change to it meanwhile (a help, a job's number, a fetch
/// of every building) completes nothing, and the upgrade is announced once, to the lessons and the chat alike. The
/// next upgrade's completion is announced in its turn.
TEST_F(ConstructionTest, AnUpgradeIsAnnouncedOnceAsItCompletes) {
    // With the level set to 7, the upgrades to 6 and to 7 together lead to a single request for
    // the room list.
    SheetConstants::SetNamespace("MISC"_k, {{"PROVINCE_CHAT_CAP_EMPIRE_LEVEL", 7}});
    std::vector<int> levels;
    int roomLists = 0;
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    const Connection upgrades =
        center.addObserver(BuildingUtils::kBuildingUpgradeComplete, [&] { levels.push_back(at(1)->getLevel()); });
    const Connection rooms = center.addObserver(ChatNotifications::kRequestRoomListNotification, [&] { ++roomLists; });
    syncBuilding(1, kStronghold, 6, {{"completed_action", "upgrade"}});
    syncBuilding(1, kStronghold, 6, {{"completed_action", "upgrade"}, {"instant", false}});
    fetchBuildings({{"1.1", {{"building_id", at(1)->building_id()}, {"level", 6}, {"completed_action", "upgrade"}}}});
    EXPECT_EQ(levels, std::vector{6}) << "the same completion told again";

    syncBuilding(1, kStronghold, 6, working("upgrade", 5));
    EXPECT_EQ(levels, std::vector{6}) << "the next upgrade's start taken for a completion";
    client.advance(5);
    // The client completed level 7 in the advance above. These two records tell of that same
    // completion, so the list gains one 7 and not three.
    syncBuilding(1, kStronghold, 7, {{"action", false}, {"ends", false}, {"completed_action", "upgrade"}});
    syncBuilding(1, kStronghold, 7, {{"completed_action", "upgrade"}});
    EXPECT_EQ(levels, (std::vector{6, 7}));
    EXPECT_EQ(roomLists, 1);
}

TEST_F(ConstructionTest, EndedWorkReleasesOnlyItsOwnHeroes) {
    // The building in slot 5 has the key 1.5, and 11.5 ends in the same characters. A loose
    // comparison would release the hero of the other building too.
    syncRecords(
        R"({"EmpireHeroSlot": {"1": {"model_key": "CityBuilding1.5"}, "2": {"model_key": "CityBuilding11.5"}}})");
    // A record without running work is enough to free the heroes assigned to that building.
    syncBuilding(5, kFarm, 1);
    EXPECT_FALSE(SyncedData::FindClass("EmpireHeroSlot")->Get("1"));
    EXPECT_TRUE(SyncedData::FindClass("EmpireHeroSlot")->Get("2"));
}

TEST_F(ConstructionTest, CancellingAndDemolishingAskFirst) {
    syncBuilding(21, kFarm, 2, working("upgrade", 60));
    BuildingUtils::ShowCancel(at(21));
    client.frame();
    screen.tap("ok");
    request("city/cancel").answer({}, {{"building", {{"1.21", {{"action", false}, {"ends", false}}}}}});
    client.frames(2);

    defineRow("Unit", {{"id", 91}, {"uid", "troop_spear"}, {"location", "barracks"}});
    syncRecord(SyncedData::FindClass("SyncedCityUnit")->serverKey(), "1.91", {{"unit_count", 3}});
    // The only barracks while three spear troops that belong to barracks are in the city: another
    // popup opens in place of the demolition one, and button_0 answers it.
    syncBuilding(11, kBarracks, 1);
    BuildingUtils::ShowDemolish({{"uid", kBarracks}, {"slot", 11}});
    client.frame();
    EXPECT_FALSE(screen.isOpen(BuildingPopups::kDemolish));
    screen.tap("button_0");

    // A second barracks changes the outcome: the same call for slot 11 now leads to a confirmation
    // whose ok sends city/destroy.
    syncBuilding(12, kBarracks, 1);
    BuildingUtils::ShowDemolish({{"uid", kBarracks}, {"slot", 11}});
    client.frame();
    screen.tap("ok");
    EXPECT_EQ(request("city/destroy").params["slot_id"].integer(), 11);
}

TEST_F(ConstructionTest, APagesContextAsksTheCityOrTheTileExpansionAndAnUpgradeAimsOneLevelAbove) {
    const Value tile{{"tile_expansion", Value{{"id", 9}}}};
    for (const bool expansion : {false, true}) {
        SCOPED_TRACE(expansion ? "a tile expansion" : "a city building");
        const BuildingContext context = BuildingUtils::GetBuildingContext(
            {.uid = kStronghold, .slot_id = 1, .building = at(1), .tile = tile}, expansion, BuildingUtils::kUpgrade);
        EXPECT_EQ(context.is_expansion, expansion);
        // The fixture's stronghold stands at level 5, so both kinds of page aim at 6. What differs
        // is the controller that the request goes to.
        EXPECT_EQ(context.next_level, 6);
        EXPECT_EQ(context.get_upgrade_param().controller, expansion ? "tile_expansion" : "city");
    }
}

TEST_F(ConstructionTest, ATileIdKeepsAllItsDigitsOnTheWire) {
    // Two coordinates at 65535, the top of 16 bits, make for a large id. It is read back as 64
    // bits and decoded, so a lost digit would yield other coordinates.
    const SyncedBuilding::TileCoords coords{65535, 2, 65535};
    BuildingUtils::Move(21, SyncedBuilding::GetTileId(coords));
    EXPECT_EQ(SyncedBuilding::GetTileCoords(request("city/building_move").params["tile_id"].integer64()), coords);
}

// Levels 3 and 4 of the sample stronghold open the watchtower and the market, and level 4 alone opens nothing.
TEST_F(ConstructionTest, AStrongholdThatRisesSeveralLevelsNamesWhatEachOfThemOpens) {
    syncBuilding(1, kStronghold, 2);
    // Clears whatever the first record may have opened, so that the popup found below comes from
    // the jump from 2 to 4.
    Popup::CloseAll();
    client.frame();
    syncBuilding(1, kStronghold, 4);
    client.frame();
    ASSERT_TRUE(screen.isOpen(BuildingPopups::kStrongholdLevelUp));
    EXPECT_EQ(screen.childTexts("needs"), (std::vector<std::string>{"Watchtower", "Marketplace"}));
}

TEST_F(ConstructionTest, AStrongholdLevelThatItsTimerBringsWhileAPageIsOpenIsCelebratedOnceThePagesHaveGone) {
    const Ref<SceneBase> city = make<SceneBase>("City");
    const Ref<SceneBase> page = make<SceneBase>("UINav");
    SceneManager::GetInstance().setActiveScene(city);

    // A finish before the job's end answers the player at once, over the page where the player asked.
    syncBuilding(1, kStronghold, 5, working("upgrade", 600));
    SceneManager::GetInstance().setActiveScene(page);
    // Arrives with nearly 600 seconds still to run, so it counts as the answer to a finish and the
    // popup opens although a page is the active scene.
    syncBuilding(1, kStronghold, 6, {{"action", false}, {"ends", false}, {"completed_action", "upgrade"}});
    EXPECT_TRUE(screen.isOpen(BuildingPopups::kStrongholdLevelUp)) << "the answer to a finish";
    // Must go before the next upgrade, or the check that nothing opens over the page would find
    // this popup.
    Popup::CloseAll();

    syncBuilding(1, kStronghold, 6, working("upgrade", 5));
    // Here the timer runs out first. The record that follows has the same form as the earlier one,
    // but the celebration now waits for the city scene.
    client.advance(6);
    syncBuilding(1, kStronghold, 7, {{"action", false}, {"ends", false}, {"completed_action", "upgrade"}});
    client.advance(3);
    EXPECT_FALSE(screen.isOpen(BuildingPopups::kStrongholdLevelUp)) << "not over the page";
    SceneManager::GetInstance().setActiveScene(city);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(BuildingPopups::kStrongholdLevelUp)) << "back in the city";
    EXPECT_EQ(screen.text("level"), "Stronghold level 7");
}

} // namespace
} // namespace veldrane
