/*
 * Checks tile expansions from three sides: the player's synced records with their build queue, the
 * static definitions read by level, and the helpers that work out amounts, ownership and popups
 * from a map tile's fields. Records come in through syncExpansion, and tiles are built by
 * campTile, each with defaults that a test overrides. Time-based cases are set relative to
 * serverTime(), while the plain formulas are given fixed times. The expected numbers depend on the
 * loaded sheets, such as a camp capacity of 1000 and a gathering threshold of 200.
 */
#include "game/world/tiles/TileExpansion.h"
#include "WorldFixture.h"
#include "game/city/City.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

constexpr std::string_view kCamp = "te_lumber_camp";
constexpr std::string_view kFort = "te_watch_fort";

class TileExpansionTest : public WorldFixture {
protected:
    // Gives an active record with no work under way. Fields in more are set after the defaults and
    // win, so {"_status", 0} turns the record inactive.
    static void syncExpansion(int id, std::string_view uid, int level, const Value& more = {}) {
        Value fields{{"id", id}, {"tile_expansion_uid", uid}, {"level", level}, {"_status", 1}};
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        syncRecord("EmpireTileExpansion", std::to_string(id), fields);
    }

    /// A record of a resource expansion tile of the player's, generating wood.
    static Fields campTile(const Value& more = {}) {
        Value tile{{"province_id", kProvince},
                   {"chunk_id", kChunk},
                   {"tile_id", 9},
                   {"tile_expansion",
                    {{"tile_expansion_uid", kCamp},
                     {"level", 1},
                     {"user_id", Empire::current()->user_id()},
                     {"empire_id", Empire::current()->empire_id()}}},
                   {"r_generating_resources", Value::list({"cur_wood"})}};
        for (const auto& [key, value] : more.fields())
            tile.set(key, value);
        return Fields(tile);
    }
};

TEST_F(TileExpansionTest, TheQueueCountsOnlyBuildsUpgradesAndTakingDown) {
    syncCityBonuses({{"tile_expansion_queue", 2}});
    // Of these three, only the build takes up the queue: an instant upgrade and an idle camp do
    // not. That makes 1 of 2 places used, so the queue is open and no popup is shown.
    syncExpansion(1, kCamp, 1, {{"action", "build"}, {"ends", serverTime() + 20}});
    syncExpansion(2, kCamp, 2, {{"action", "instant"}, {"ends", serverTime() + 1}});
    syncExpansion(3, kCamp, 1);
    EXPECT_EQ(EmpireTileExpansion::GetBuildingInProgress().size(), 1u);
    EXPECT_TRUE(EmpireTileExpansion::IsQueueOpen());
    EXPECT_FALSE(TileExpansionUtils::ShowBuildQueuePopup());
    EXPECT_EQ(EmpireTileExpansion::CountForBuilding(kCamp), 1);

    // Turned into a plain upgrade, the second record now counts, and 2 of 2 places are used.
    syncExpansion(2, kCamp, 2, {{"action", "upgrade"}});
    EXPECT_FALSE(EmpireTileExpansion::IsQueueOpen());
    EXPECT_TRUE(TileExpansionUtils::ShowBuildQueuePopup());

    // With no places at all the queue is closed even when nothing is being built, since 0 in use
    // is not less than 0. Passing false clears an action and its end time.
    syncCityBonuses({{"tile_expansion_queue", 0}});
    syncExpansion(1, kCamp, 1, {{"action", false}, {"ends", false}});
    syncExpansion(2, kCamp, 2, {{"action", false}});
    EXPECT_FALSE(EmpireTileExpansion::IsQueueOpen());
}

TEST_F(TileExpansionTest, TheHighestLevelCountsEveryRecordAboveLevelZeroAndTheCityAgrees) {
    syncExpansion(1, kCamp, 0);
    EXPECT_FALSE(EmpireTileExpansion::GetHighestLevelForBuilding(kCamp));
    EXPECT_EQ(City::current()->highestLevelForBuilding(kCamp), 0);

    // Records 2 and 3 tie at level 5, and the record with id 2 is the one reported. Being inactive
    // does not keep it out of the highest level.
    syncExpansion(2, kCamp, 5, {{"_status", 0}});
    syncExpansion(3, kCamp, 5, {{"repair_state", 1}});
    const auto highest = EmpireTileExpansion::GetHighestLevelForBuilding(kCamp);
    ASSERT_TRUE(highest);
    EXPECT_EQ(highest->highestLevel, 5);
    EXPECT_EQ(highest->highestBuilding->getID(), 2);
    EXPECT_EQ(City::current()->highestLevelForBuilding(kCamp), 5);

    // The inactive one is left out of the active expansions; the eliminated one is not.
    const auto active = EmpireTileExpansion::GetTileExpansions();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(EmpireTileExpansion::GetTileExpansions(true).size(), 3u);
    EXPECT_TRUE(EmpireTileExpansion::Get(3)->isDisabled());
}

TEST_F(TileExpansionTest, AFreeSpeedUpRoundsTheTimeLeftUp) {
    // The limit lies at 300 seconds: 301.2 rounds up to 302 and is too long, while exactly 300 is
    // free. An expansion with no work has nothing to speed up.
    syncExpansion(1, kCamp, 1, {{"action", "upgrade"}, {"ends", serverTime() + 301.2}});
    EXPECT_FALSE(EmpireTileExpansion::Get(1)->hasFreeUpgrade());
    syncExpansion(1, kCamp, 1, {{"action", "upgrade"}, {"ends", serverTime() + 300}});
    EXPECT_TRUE(EmpireTileExpansion::Get(1)->hasFreeUpgrade());
    syncExpansion(1, kCamp, 1, {{"action", false}, {"ends", false}});
    EXPECT_FALSE(EmpireTileExpansion::Get(1)->hasFreeUpgrade());

    // The call sends its request although hasFreeUpgrade() has just returned false, so a caller
    // has to check that first.
    EmpireTileExpansion::Get(1)->useFreeSpeedup();
    EXPECT_EQ(
        client.server().last("speedup_inventory/use_free_tile_expansion_speedup").params["empire_tile_expansion_id"_k],
        "1");
    client.server().last("speedup_inventory/use_free_tile_expansion_speedup").answer();
    client.frame();
    EmpireTileExpansion::Get(1)->cancel();
    client.frame();
    EXPECT_EQ(client.server().last("tile_expansion/cancel").params["empire_tile_expansion_id"_k], "1");
}

TEST_F(TileExpansionTest, DefinitionsReadTheirLevelsWithDefaults) {
    const ResourceTileExpansion* camp = ResourceTileExpansion::GetByUID(kCamp);
    const GarrisonTileExpansion* fort = GarrisonTileExpansion::GetByUID(kFort);
    ASSERT_TRUE(camp && fort);
    EXPECT_EQ(camp->getSlotCosts(), 1);
    EXPECT_EQ(MonumentTileExpansion::GetByUID("te_obelisk")->getSlotCosts(), 2);
    EXPECT_EQ(fort->getSlotCosts(), 1);
    EXPECT_EQ(camp->getBuildTime(2), 40);
    // A level without a definition gives an empty result rather than an error: 0 for the time at
    // level 0, an empty image name and no generation cap at level 4.
    EXPECT_EQ(camp->getBuildTime(0), 0);
    EXPECT_EQ(camp->getImage(4), "");
    EXPECT_EQ(camp->getCosts(1).resource.at("cur_wood"), 200);
    EXPECT_EQ(camp->getDestructTime(HeroesSourceContext::CreateLegacyContext(), 1), 10);
    EXPECT_EQ(fort->getDestructTime(HeroesSourceContext::CreateLegacyContext(), 1), 0);

    const auto cap = camp->getSingleGenCap(1);
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->uid, "cur_wood");
    EXPECT_EQ(cap->amount, 50);
    // The resource already being gathered is returned as it is, even though this camp generates
    // wood.
    EXPECT_EQ(camp->getCurrentGatherUID(1, "cur_food"), "cur_food");
    EXPECT_FALSE(camp->getSingleGenCap(4));

    ASSERT_EQ(fort->getOriginTiles(1).size(), 1u);
    // The fort has a single origin tile, and it is the city's place on the map, not the fort's
    // own.
    EXPECT_EQ(fort->getOriginTiles(1).front(), *City::current()->map());
    EXPECT_TRUE(fort->isTileTypeAffected(1, WorldMapTileObject::kObjectCity));
    EXPECT_FALSE(fort->isTileTypeAffected(1, WorldMapTileObject::kObjectCreature));
    client.expectLog("Invalid tile type 999");
    EXPECT_FALSE(fort->isTileTypeAffected(1, 999));
}

TEST_F(TileExpansionTest, RegenerationAndGatheringInterpolateTheAmount) {
    using namespace TileExpansionUtils;
    // Half of 3600 seconds have passed, so half of the missing 800 is added to 200, giving 600.
    // Later times stop at the capacity, and a capacity of 1000.5 yields the whole number 1000.
    EXPECT_EQ(GetResourceFromRegen(200, 1000, 1800, 0, 3600), 600);
    EXPECT_EQ(GetResourceFromRegen(200, 1000, 7200, 0, 3600), 1000);
    EXPECT_EQ(GetResourceFromRegen(200, 1000.5, 7200, 0, 3600), 1000);
    // A duration of zero fills the tile the moment the start is reached: 200 before it, 1000 from
    // then on. With no duration at all, nothing grows.
    EXPECT_EQ(GetResourceFromRegen(200, 1000, 10, 20, 0), 200);
    EXPECT_EQ(GetResourceFromRegen(200, 1000, 20, 20, 0), 1000);
    EXPECT_EQ(GetResourceFromRegen(200, 1000, 20, 0, std::nullopt), 200);
    // After 299 of 600 seconds 149.5 of a load of 300 is gone, which leaves 351 as a whole number.
    // One second later it is 150, leaving 350.
    EXPECT_EQ(GetResourceFromGather(500, 300, 300, 1, 600), 351);
    EXPECT_EQ(GetResourceFromGather(500, 300, 301, 1, 600), 350);
    // A load larger than the amount is cut down to it: half of 200 is taken, not half of 300. A
    // start or duration of zero gives 0.
    EXPECT_EQ(GetResourceFromGather(200, 300, 301, 1, 600), 100);
    EXPECT_EQ(GetResourceFromGather(200, 300, 301, 0, 600), 0);
    EXPECT_EQ(GetResourceFromGather(200, 300, 301, 1, 0), 0);

    const double now = serverTime();
    // Both sets of times are present and gathering wins: 500 less half of the 300 load is 350.
    // Regeneration alone would have raised the 500.
    const Fields both = campTile({{"r_amount", 500},
                                  {"army_load", 300},
                                  {"r_gather_start_time", now - 300},
                                  {"r_gather_duration", 600},
                                  {"r_regen_start_time", now - 10},
                                  {"r_regen_duration", 100}});
    EXPECT_EQ(GetExpansionTileState(both), TILE_RESOURCE_STATE::GATHER);
    EXPECT_EQ(*GetResourceAmountFromTile(both), 350);
    EXPECT_EQ(GetResourceCapacityFromTile(both), 1000);
    EXPECT_FALSE(GetResourceAmountFromTile(Fields(Value{{"r_amount", 5}})));
    EXPECT_EQ(GetResourceCapacityFromTile(Fields(Value::map())), 0);
}

TEST_F(TileExpansionTest, TheThresholdTimeAndWhetherATileCanBeGathered) {
    using namespace TileExpansionUtils;
    const double start = serverTime() - 100;
    // 200 of 200 needed, at 50 a one-minute tick: 0 ticks left.
    EXPECT_EQ(*CalcRegenTimeUntilThresholdFromTile(campTile({{"r_amount", 200}, {"r_regen_start_time", start}})), -100);
    // 100 are missing at 50 a tick, which is two ticks or 120 seconds from the start. 100 of those
    // have passed, so 20 remain. A negative result means the threshold was reached that long ago.
    EXPECT_EQ(*CalcRegenTimeUntilThresholdFromTile(campTile({{"r_amount", 100}, {"r_regen_start_time", start}})), 20);

    const Value full{{"r_amount", 250}};
    EXPECT_TRUE(IsResourceTileExpansionGatherable(campTile(full)));
    for (const std::string_view action : {"upgrade", "repair", "none"}) {
        Fields tile = campTile(full);
        // The full expansion is copied and only its action changed, so that uid, level and owner
        // stay as in the default tile.
        Value expansion = tile.field("tile_expansion"_k);
        expansion.set("action", action);
        EXPECT_TRUE(IsResourceTileExpansionGatherable(campTile({{"r_amount", 250}, {"tile_expansion", expansion}})))
            << action;
    }
    Value building = campTile().field("tile_expansion"_k);
    // An unfinished building cannot be gathered from, even with 250 of the 200 needed, while an
    // upgrade or a repair does not stand in the way.
    building.set("action", "build");
    EXPECT_FALSE(IsResourceTileExpansionGatherable(campTile({{"r_amount", 250}, {"tile_expansion", building}})));
    EXPECT_FALSE(IsResourceTileExpansionGatherable(campTile({{"r_amount", 150}})));
}

TEST_F(TileExpansionTest, OwnershipAndTheTileFinderOrder) {
    using namespace TileExpansionUtils;
    EXPECT_EQ(GetTileOwnership(campTile()), TILE_OWNERSHIP::OWNER);
    const Fields other(Value{{"tile_expansion", {{"user_id", 77}, {"empire_id", 77}}}});
    EXPECT_EQ(GetTileOwnership(other), TILE_OWNERSHIP::ENEMY);
    EXPECT_TRUE(IsEnemyTileExpansion(other));
    // A user id of 0 means that nobody holds the tile, so it does not count as an expansion, let
    // alone an enemy one.
    const Fields nobody(Value{{"tile_expansion", {{"user_id", 0}}}});
    EXPECT_FALSE(IsTileExpansion(nobody));
    EXPECT_FALSE(IsEnemyTileExpansion(nobody));
    // ENEMY is also the answer for a tile with no expansion, so GetTileOwnership alone does not
    // show that there is an enemy.
    EXPECT_EQ(GetTileOwnership(Fields(Value::map())), TILE_OWNERSHIP::ENEMY);

    EXPECT_EQ(GetInfoRMLName(kCamp), "resource_building_info_popup.rml");
    EXPECT_EQ(GetInfoRMLName(kFort), "build_information_popup.rml");
    // An unknown uid falls back on the popup for resource buildings.
    EXPECT_EQ(GetInfoRMLName("nothing"), "resource_building_info_popup.rml");
    ASSERT_EQ(GetBuildingList().size(), 3u);
    EXPECT_EQ(GetBuildingList().front()->uid(), kCamp);

    using namespace TileFinderQuickSearchPopupVariant;
    EXPECT_EQ(getTabOrder(), (std::vector<std::string>{"creature", "pve_city", "rss_tile", "large_pve"}));
    EXPECT_EQ(getDefaultTabType(), "creature");
    // "ruins" is not among the four tabs in the order, yet it still has filters and tab data of
    // its own.
    EXPECT_EQ(getFilterOrder("ruins"), (std::vector<std::string>{"type", "name", "level"}));
    EXPECT_EQ(TAB_TYPE_DATA("ruins")->tip, TAB_TYPE_DATA("large_pve")->tip);
}

} // namespace
} // namespace veldrane
