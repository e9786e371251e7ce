/*
 * Checks the waiting time between plays of the empire minigame, the rules that tie treasure
 * journals to dig sites, and the lookup of treasure maps by quality. Records and constants are
 * pushed in first and then read through static calls, which see a change at the next call without
 * any reset. The journal tests share four records that differ in map, life and tile, so one set
 * covers the combinations that the filters have to separate.
 */
#include "../../city/CityFixture.h"
#include "game/modes/attractions/EmpireMinigame.h"
#include "game/modes/attractions/EmpireTreasureJournal.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "game/world/WorldUtils.h"

namespace veldrane {
namespace {

using MinigameGate = CityFixture;

TEST_F(MinigameGate, APlayWaitsOutTheCooldown) {
    EXPECT_EQ(EmpireMinigame::getRemainingTime(), 0) << "never played";
    EXPECT_TRUE(EmpireMinigame::canPlay());

    // 82800 seconds are 23 hours, so 86400 - 82800 = 3600 remain of the default cooldown.
    syncRecord("EmpireMinigame", "100", {{"last_played_time", kNow - 82800}});
    EXPECT_NEAR(EmpireMinigame::getRemainingTime(), 3600, 0.01) << "an hour of the day is left";
    EXPECT_FALSE(EmpireMinigame::canPlay());
    client.advance(3600);
    EXPECT_NEAR(EmpireMinigame::getRemainingTime(), 0, 0.01);
    EXPECT_TRUE(EmpireMinigame::canPlay());

    // The clock has moved on by an hour, so the time is taken from serverTime() and not from kNow.
    // The rest is not cut at zero: 86400 - 172800 = -86400. With the longer cooldown below, the
    // same record gives 259200 - 172800 = 86400 and blocks the play again.
    syncRecord("EmpireMinigame", "100", {{"last_played_time", serverTime() - 2 * 86400}});
    EXPECT_NEAR(EmpireMinigame::getRemainingTime(), -86400, 0.01);
    setConstant("MISC", "MINIGAME_RESET_SECONDS", "259200");
    EXPECT_NEAR(EmpireMinigame::getRemainingTime(), 86400, 0.01) << "the cooldown is read at each call";
    EXPECT_FALSE(EmpireMinigame::canPlay());
}

class TreasureJournal : public CityFixture {
protected:
    TreasureJournal() {
        defineSheet("TreasureMapItem", R"([
            {"id": 1, "uid": "dune_basic_map", "type": "dune", "quality": 1, "requires_building": true},
            {"id": 2, "uid": "reef_basic_map", "type": "reef", "quality": 1}])");
        // Journal 1 is alive with a building-bound map, 2 is alive with an unbound one, 3 is bound
        // but dead, and 4 is alive with map 99, which the sheet does not have.
        journal("1", 1, true, {5, 10, 20});
        journal("2", 2, true, {5, 10, 21});
        journal("3", 1, false, {5, 10, 22});
        journal("4", 99, true, {5, 10, 23});
    }

    // Pushing an existing key again rewrites that journal, which is how a test lets one die.
    void journal(std::string_view key, int map, bool alive, std::array<int, 3> at) {
        syncRecord("EmpireTreasureJournal", key,
                   {{"map_item_id", map},
                    {"is_alive", alive},
                    {"province_id", at[0]},
                    {"chunk_id", at[1]},
                    {"tile_id", at[2]}});
    }

    static std::vector<std::string> keys(const std::vector<Ref<EmpireTreasureJournal>>& journals) {
        std::vector<std::string> all;
        for (const Ref<EmpireTreasureJournal>& journal : journals)
            all.push_back(journal->key());
        return all;
    }
};

// GetAll includes dead journals and the active count does not: 1, 2 and 4 are alive, and of these
// only 1 is bound.
TEST_F(TreasureJournal, BuildingBoundJournalsAreThoseWhoseMapIsKnownAndBound) {
    EXPECT_EQ(keys(EmpireTreasureJournal::GetAll()), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(keys(EmpireTreasureJournal::GetAll(true)), (Texts{"1", "3"})) << "an unknown map is left out";
    EXPECT_EQ(EmpireTreasureJournal::GetActiveJournalsCount(), 3);
    EXPECT_EQ(EmpireTreasureJournal::GetActiveJournalsCount(true), 1);

    // The constant overrides the sheet's flag for known maps. Journal 4 stays out because its map
    // cannot be found, so the live bound ones are 1 and 2.
    setConstant("USER", "REQUIRE_DIG_SITE_SUMMONER", "1");
    EXPECT_EQ(keys(EmpireTreasureJournal::GetAll(true)), (Texts{"1", "2", "3"})) << "every known map is bound";
    EXPECT_EQ(EmpireTreasureJournal::GetActiveJournalsCount(true), 2);
}

// Being the summoner takes a live journal at the exact place, whatever its map. Speeding up a
// second-kind site also takes a bound map, so tiles 21 and 23 give a summoner who may not speed
// up.
TEST_F(TreasureJournal, OnlyALiveJournalMakesThePlayerTheSummonerAndLetsTheSiteBeSpedUp) {
    constexpr int kV1 = WorldUtils::kObjectDigSiteV1;
    constexpr int kV2 = WorldUtils::kObjectDigSiteV2;
    struct Case {
        int tile;
        bool summoner;
        bool speedUpV2;
    };
    const Case cases[] = {
        {20, true, true}, {21, true, false}, {22, false, false}, {23, true, false}, {30, false, false}};
    for (const Case& at : cases) {
        EXPECT_EQ(EmpireTreasureJournal::IsDigSiteSummoner(5, 10, at.tile), at.summoner) << at.tile;
        EXPECT_EQ(EmpireTreasureJournal::CanSpeedUp(kV2, 5, 10, at.tile), at.speedUpV2) << at.tile;
        EXPECT_TRUE(EmpireTreasureJournal::CanSpeedUp(kV1, 5, 10, at.tile)) << "a first-kind site always may";
    }
    EXPECT_FALSE(EmpireTreasureJournal::IsDigSiteSummoner(6, 10, 20)) << "another province";
    EXPECT_EQ(EmpireTreasureJournal::GetLiveByLocation(5, 10, 21)->key(), "2");
    // The last argument asks for bound maps only, and the live journal on tile 21 has an unbound
    // one.
    EXPECT_FALSE(EmpireTreasureJournal::GetLiveByLocation(5, 10, 21, true));
    journal("1", 1, false, {5, 10, 20});
    EXPECT_FALSE(EmpireTreasureJournal::CanSpeedUp(kV2, 5, 10, 20)) << "the site has fallen";
}

TEST_F(TreasureJournal, MapsAndPiecesOfAnotherQualityAreFoundByTheQualitysName) {
    defineSheet("TreasureMapItem", R"([{"id": 1, "uid": "dune_basic_map", "type": "dune", "quality": 1},
                                      {"id": 4, "uid": "dune_rare_map", "type": "dune", "quality": 4}])");
    const TreasureMapItem& basic = *TreasureMapItem::Get(1);
    EXPECT_EQ(basic.getQualityUid(4), "dune_rare_map");
    EXPECT_EQ(basic.getQuality(4), TreasureMapItem::Get(4));
    for (const Value& quality : {Value(0), Value(7), Value("x")})
        EXPECT_EQ(TreasureMapCombinable::GetNameForQuality(quality), "") << quality.toString();
    // Counted before the next line, which asks for an unknown quality once more.
    EXPECT_EQ(client.countLogged("Name not found for quality"), 3);
    // The uid is put together around the quality's name; an unknown quality has an empty name,
    // which leaves two underscores side by side.
    EXPECT_EQ(basic.getQualityUid(7), "dune__map");
    EXPECT_EQ(TreasureMapCombinable::GetNameForQuality("6"), "legendary");

    // Both records carry item 1 and differ in type, so the list of maps must go by type and leave
    // out the 5 pieces.
    syncRecord("EmpireTreasureMap", "1", {{"type", EmpireTreasureMap::MAP}, {"item_id", 1}, {"item_count", 2}});
    syncRecord("EmpireTreasureMap", "2", {{"type", EmpireTreasureMap::PIECE}, {"item_id", 1}, {"item_count", 5}});
    ASSERT_EQ(EmpireTreasureMap::GetAllMaps().size(), 1u);
    EXPECT_EQ(EmpireTreasureMap::GetAllMaps()[0]->item_count(), 2);
}

} // namespace
} // namespace veldrane
