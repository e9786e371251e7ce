/*
 * Follows alliance land from the encoded chunk texts to what the player sees and may do with it.
 * Texts are decoded into one owner per tile; from these come the borders, the highlight, the
 * ownership answers and the colour map. The later tests sync building, research and buff records
 * and ask what may be repaired, placed or donated. TerritoryTest only logs in, so a test that
 * depends on the player's own alliance joins one first. Rebuilds and requests need time to pass,
 * which is why frames or seconds are advanced before their results are read.
 */
#include "framework/ui/documents/UIDocument.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/screens/AllianceWonders.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"
#include "game/alliance/war/TerritoryCache.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "platform/app/ServerTime.h"
#include "platform/device/Digest.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using AllianceId = TerritoryCache::AllianceId;

/// A chunk's territory text: the record of tile id t at offset 8 t.
std::string territoryText(const std::map<int, AllianceId>& owners, int records = 257) {
    // Tiles that are not named keep the owner 0, which means free land. The default of 257 records
    // holds ids 0 to 256, and an owner's tile id must lie below the number of records, as the
    // writes below are not range checked.
    std::string bytes(static_cast<std::size_t>(records) * 8, '\0');
    for (const auto& [tile, owner] : owners)
        for (int byte = 0; byte < 8; ++byte)
            bytes[static_cast<std::size_t>(tile * 8 + byte)] = static_cast<char>((owner >> (8 * (7 - byte))) & 0xFF);
    // Each owner is written with its highest byte first. For 300, which is 0x012C, the record ends
    // in the bytes 0x01 and 0x2C.
    return platform::base64Encode(bytes);
}

class TerritoryTest : public testing::Test {
protected:
    TerritoryTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.frames(2);
    }

    // Sends the alliance message and lets two frames pass, so the membership is in place for the
    // calls that follow. The rank is 2, which is below the rank for building.
    void joinAlliance(int id) {
        client.server().pushMessage("alliance", {{"alliance_id", id}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        client.frames(2);
    }

    TestClient client{{.game = true}};
};

TEST_F(TerritoryTest, ChunkTextsDecodeIntoOwnersAndBorders) {
    EXPECT_EQ(TerritoryCache::DecodeTerritory(territoryText({{5, 300}})).at(5), 300U);
    // Every bit is set, so an id that went through a signed integer or a double on the way would
    // not come back the same.
    EXPECT_EQ(TerritoryCache::DecodeTerritory(territoryText({{1, 0xFFFFFFFFFFFFFFFFULL}})).at(1), 0xFFFFFFFFFFFFFFFFULL)
        << "owners are whole unsigned 64-bit ids";
    // Twelve bytes make two records, the second read as if its missing bytes were 0.
    const std::vector<AllianceId> short_ =
        TerritoryCache::DecodeTerritory(platform::base64Encode(std::string("\0\0\0\0\0\0\0\1\0\0\1\0", 12)));
    ASSERT_EQ(short_.size(), 2U);
    // The four bytes that are present, 0 0 1 0, form the upper half of the id. That half is 0x100,
    // and the absent lower half adds nothing.
    EXPECT_EQ(short_[1], 0x100ULL << 32);

    TerritoryCache& cache = TerritoryCache::GetInstance();
    // 2048 zero bytes are 256 records without an owner, and free land gets no border entries.
    cache.chunks[1][1] = std::string(platform::base64Encode(std::string(2048, '\0')));
    cache.rebuildBorderCache();
    EXPECT_TRUE(cache.getBorderCache().empty());

    // A lone tile has all four edges outside; surrounded on its edges, only the missing corner counts.
    const std::string middle = TerritoryCache::GetTileCacheKey(1, 10, 10);
    // Each open edge sets one of the four lowest bits, and 1 + 2 + 4 + 8 = 15. The missing corners
    // of a lone tile are not reported as well.
    EXPECT_EQ(TerritoryCache::GetBorderConfig(middle, {middle}), 15);
    TerritoryCache::KeySet block{middle};
    // Tiles that share an edge differ by one in both x and y, as the grid is staggered. Tiles that
    // touch only at a corner lie two steps away along one axis.
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        block.insert(TerritoryCache::GetTileCacheKey(1, 10 + dx, 10 + dy));
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{2, 0}, {0, 2}, {-2, 0}})
        block.insert(TerritoryCache::GetTileCacheKey(1, 10 + dx, 10 + dy));
    // The corner at (0, -2) is the one left out. Its bit of 16 appears only because the edges are
    // all closed, and it goes once that tile joins the block.
    EXPECT_EQ(TerritoryCache::GetBorderConfig(middle, block), 16);
    block.insert(TerritoryCache::GetTileCacheKey(1, 10, 8));
    EXPECT_EQ(TerritoryCache::GetBorderConfig(middle, block), 0);
}

TEST_F(TerritoryTest, AHighlightClaimsFreeLandWithinReachAndClearsWhenItGoes) {
    joinAlliance(7);
    TerritoryCache& cache = TerritoryCache::GetInstance();
    // Visual coordinates of tile 45, so that the keys built here name the same tile that the chunk
    // text below gives to another alliance.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(1, 45);
    const std::string start = TerritoryCache::GetTileCacheKey(1, x, y);
    TerritoryCache::KeySet reach{start};
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        reach.insert(TerritoryCache::GetTileCacheKey(1, x + dx, y + dy));
    cache.chunks[1][1] = territoryText({});
    cache.addHighlight({.group_id = 7, .neighbors = reach, .tile_key = start, .adjacent = true});
    cache.rebuildBorderCache();
    // The start and its four edge neighbours, all free and within reach. Claiming them does not
    // make the highlight valid, since adjacent was passed as true but no tile of alliance 7
    // exists.
    EXPECT_EQ(cache.highlighted_tiles.size(), 5U);
    EXPECT_FALSE(cache.highlighting_valid) << "nothing of the alliance's own touches it";

    // Another alliance's tile is a wall; with it gone again the highlight's tiles are cleared.
    cache.chunks[1][1] = territoryText({{45, 9}});
    cache.rebuildBorderCache();
    EXPECT_TRUE(cache.highlighted_tiles.empty());
    // The start now belongs to alliance 9, so it shows that owner, while the other tiles of the
    // former highlight are free again.
    EXPECT_EQ(cache.getTileConfigCache(start)->group_id, 9U);
    const std::string neighbour = TerritoryCache::GetTileCacheKey(1, x + 1, y + 1);
    ASSERT_TRUE(cache.getTileConfigCache(neighbour));
    // Group 0 is kept as an entry of its own, so that whoever draws the tiles is told to wipe the
    // old highlight. After clearHighlight the next rebuild drops it.
    EXPECT_EQ(cache.getTileConfigCache(neighbour)->group_id, 0U) << "a clearing entry";
    cache.clearHighlight();
    cache.rebuildBorderCache();
    EXPECT_FALSE(cache.getTileConfigCache(neighbour));
}

TEST_F(TerritoryTest, FiftyChunkUpdatesRebuildOnceAndOwnershipFollows) {
    joinAlliance(300);
    TerritoryManager& territory = TerritoryManager::GetInstance();
    // The manager is a singleton with a running counter, so the checks compare against its value
    // at the start.
    const int before = territory.rebuilds();
    for (int chunk = 1; chunk <= 50; ++chunk) {
        territory.updateChunk({{"p_id", 1}, {"c_id", chunk}, {"territory", territoryText({{3, 300}, {4, 12}})}});
        // The fifty updates span 2.5 seconds with gaps of 0.05, and each one puts the rebuild off
        // again. Only the quiet 0.2 seconds after the last let it run, once.
        client.advance(0.05);
    }
    EXPECT_EQ(territory.rebuilds(), before);
    client.advance(0.2);
    EXPECT_EQ(territory.rebuilds(), before + 1);
    // isOwner asks for the player's alliance, 300, and isOwned for any owner. Tile 4 belongs to
    // alliance 12, so it is owned but not the player's; tile 5 is free.
    EXPECT_TRUE(territory.isOwner(1, 7, 3));
    EXPECT_FALSE(territory.isOwner(1, 7, 4));
    EXPECT_TRUE(territory.isOwned(1, 7, 4));
    EXPECT_FALSE(territory.isOwned(1, 7, 5));
    EXPECT_FALSE(territory.isOwner(0, 7, 3));

    // A chunk without territory keeps its text but still puts the rebuild off.
    territory.updateChunk({{"p_id", 1}, {"c_id", 7}});
    client.advance(0.2);
    EXPECT_EQ(territory.rebuilds(), before + 2);
    EXPECT_TRUE(territory.isOwner(1, 7, 3));
}

TEST_F(TerritoryTest, TheColourMapWritesEveryTileFromTheTopRowOnAndColoursFriendsApart) {
    joinAlliance(300);
    TerritoryVISMap& map = TerritoryVISMap::GetInstance();
    map.setProvinceSize(3, 3);
    // The first call only starts the work. The map reports ready on a later call, after a frame
    // has passed.
    map.initializeMap(1, std::nullopt);
    client.frames(1);
    ASSERT_TRUE(map.initializeMap(1, std::nullopt));
    const auto width = static_cast<std::size_t>(map.allianceWidth());
    // Staggered rows need two columns for each tile of a chunk's width, across the three chunks of
    // the province.
    ASSERT_EQ(width, 2U * 3 * WorldUtils::CHUNK_TILES_WIDTH);
    // The top row and the first column have texels; rows 2 r and 2 r + 1 share one.
    EXPECT_EQ(map.texelIndex(0, 0), 0U);
    // Row 3 halves to texel row 1, so the index is 1 * width + 5. Row 2 halves to the same texel
    // row.
    EXPECT_EQ(map.texelIndex(5, 3), 5U + width);
    EXPECT_EQ(map.texelIndex(5, 2), map.texelIndex(5, 3));
    // Columns run from 0 to width - 1, and one past the end has no index instead of running over
    // into the next row.
    EXPECT_FALSE(map.texelIndex(static_cast<int>(width), 0));

    map.setTextureEntry(TerritoryCache::GetTileCacheKey(1, 0, 0), 300, std::nullopt);
    // Tile (1, 1) shares texel row 0 with tile (0, 0) and lands in column 1, so the two entries
    // are read back as texels 0 and 1.
    map.setTextureEntry(TerritoryCache::GetTileCacheKey(1, 1, 1), 301, 1);
    EXPECT_EQ(map.colorTexels()[0], (TerritoryVISMap::Texel{0x00, 0xF9, 0xD2, 0})) << "the player's own alliance";
    // The id texture holds small numbers handed out in order of use, not alliance ids: 300 becomes
    // 1 and 301 becomes 2.
    EXPECT_EQ(map.idTexels()[0], (TerritoryVISMap::Texel{0, 1, 0, 0}));
    EXPECT_EQ(map.colorTexels()[1], TerritoryVISMap::colorForEnemyAlliance(301));
    EXPECT_EQ(map.idTexels()[1], (TerritoryVISMap::Texel{0, 2, 255, 0}));
    // The first two channels hold the high and low byte: 257 = 1 * 256 + 1. The third is 255 when
    // the second argument is 1, and 0 above where none was given.
    EXPECT_EQ(TerritoryVISMap::idToColor(257, 1), (TerritoryVISMap::Texel{1, 1, 255, 0}));
    EXPECT_TRUE(map.needsUpdate());
    // Group 0 clears the tile in both textures, so neither a colour nor an id is left from the
    // former owner.
    map.setTextureEntry(TerritoryCache::GetTileCacheKey(1, 0, 0), 0, std::nullopt);
    EXPECT_EQ(map.colorTexels()[0], (TerritoryVISMap::Texel{0, 0, 0, 0}));
    EXPECT_EQ(map.idTexels()[0], (TerritoryVISMap::Texel{0, 0, 0, 0}));
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(TerritoryTest, PrivateTilesEndAtTheirTimeAndWonderBannersTakeTheirParts) {
    const double now = serverTime();
    // A complete_time of 0 means that the tile has no end, not one that lies long past. The other
    // tile is expired as soon as its time is reached.
    syncRecord("LocatePveAlliancePrivateTile", "41.7", {{"complete_time", 0}});
    syncRecord("LocatePveAlliancePrivateTile", "41.8", {{"complete_time", now}});
    EXPECT_FALSE(LocatePveAlliancePrivateTile::Get(41, 7)->isExpired());
    EXPECT_TRUE(LocatePveAlliancePrivateTile::Get(41, 8)->isExpired());
    // The request names the tile by the two parts of its record key, alliance 41 and tile 7.
    LocatePveAlliancePrivateTile::Get(41, 7)->despawn();
    client.frames(1);
    const ScriptedRequest& despawn = client.server().next("locate_pve/despawn");
    EXPECT_EQ(despawn.params["alliance_id"].integer(), 41);
    EXPECT_EQ(despawn.params["locate_pve_alliance_private_tile_id"].integer(), 7);

    EXPECT_EQ(SuperWonderPopupVariant::GetSuperWonderInformation().size(), 4U);
    setFeature("RegionalProvinceTitleFeature");
    client.frames(1);
    EXPECT_EQ(SuperWonderPopupVariant::GetSuperWonderInformation().size(), 5U);

    Screen screen{client};
    const Ref<UIDocument> page =
        screen.openMarkup("<div id='bar'><div id='alliance_wonder_banner'/><img id='alliance_wonder_banner_image'/>"
                          "<div id='alliance_wonder_banner_title'/><div id='alliance_wonder_banner_kingdom'/>"
                          "<div id='alliance_wonder_banner_text'/></div>");
    int clicks = 0;
    AllianceWonderBar::Configure(
        screen.find("bar"), "wonder_north", "North Spire", "wm_city_1.svg", "Held", [&clicks] { ++clicks; }, "Ashmark");
    EXPECT_EQ(screen.text("alliance_wonder_banner_title"), "North Spire");
    EXPECT_EQ(screen.text("alliance_wonder_banner_kingdom"), "Ashmark");
    // The tap goes to the id handed to Configure, which shows that the bar answers to it and that
    // its click reaches the callback once.
    screen.tap("wonder_north");
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(TerritoryTest, ABuildingsDrainRunsOnAndDecidesItsRepair) {
    joinAlliance(7);
    defineSheet("TerritoryBuilding", R"([{"id": 3, "uid": "territory_tower", "category": "defense",
        "levels": [{"durability": 100, "repair_cooldown": 600}]}])");
    const double now = serverTime();
    const Value drain = {{"start_amount", 100}, {"updated_amount", 80}, {"updated_ts", now - 10}, {"drain_rate", 2}};
    // The stored amount is as old as updated_ts, so the drain since then is taken off: 80 - 2 * 10
    // = 60. The tolerance allows for the clock moving on during the test.
    EXPECT_NEAR(TerritoryBuildingUtils::GetDrainInfo(drain).amount, 60, 0.5);
    // Changes a deep copy, because the record synced below needs the drain with its first values.
    Value refilling = deepCopy(drain);
    refilling.set("drain_rate"_k, -2);
    refilling.set("updated_ts"_k, now - 30);
    // A negative rate refills: 80 + 2 * 30 would be 140, which start_amount cuts to 100.
    EXPECT_EQ(TerritoryBuildingUtils::GetDrainInfo(refilling).amount, 100) << "never above the total";

    syncRecord("AllianceTerritoryBuilding", "7.1",
               {{"alliance_id", 7},
                {"definition_id", 3},
                {"province_id", 1},
                {"chunk_id", 2},
                {"tile_id", 3},
                {"completed_ts", now - 1000},
                {"repaired_ts", now - 100},
                {"drain", drain}});
    // The same kind of building in the same chunk, but owned by alliance 9, so a count by
    // definition alone would give 2.
    syncRecord("AllianceTerritoryBuilding", "9.1",
               {{"alliance_id", 9}, {"definition_id", 3}, {"province_id", 1}, {"chunk_id", 2}, {"tile_id", 4}});
    EXPECT_EQ(AllianceTerritoryBuilding::CountForBuilding("territory_tower"), 1) << "only the player's alliance's";
    const Ref<AllianceTerritoryBuilding> tower = AllianceTerritoryBuilding::GetByTile({1, 2, 3});
    ASSERT_TRUE(tower);
    // Repaired 100 seconds ago with a cooldown of 600, which leaves 500.
    EXPECT_NEAR(tower->getRepairCooldown(), 500, 1);
    EXPECT_FALSE(tower->canRepair()) << "while the cooldown runs";
    // 700 seconds exceed the cooldown of 600. Only drain_rate is sent for the drain, and the
    // amounts of 80 out of 100 stay stored.
    syncRecord("AllianceTerritoryBuilding", "7.1", {{"repaired_ts", now - 700}, {"drain", {{"drain_rate", 0}}}});
    EXPECT_EQ(tower->getDrainInfo().rate, 0) << "drain fields are laid over the stored drain";
    EXPECT_TRUE(tower->canRepair());

    // Its tile offers the repair, which names the tile.
    const auto tile = make<WorldMapTile>(WorldMapLocation::IdFromParts(1, 2, 3), Weak<WorldSceneBase>());
    tile->data = WorldMapTileData::Create(WorldMapLocation::IdFromParts(1, 2, 3), {{"overlay", 9}});
    // Builds the tile's menu anew on each call, so the check at the end sees the repair that has
    // started in the meantime.
    const auto offers = [&] {
        for (RadialMenuItem& item : WorldRadialMenu::ItemsForTile(tile))
            if (item.text == "radial_repair")
                return std::optional(item);
        return std::optional<RadialMenuItem>();
    };
    ASSERT_TRUE(offers());
    // The tile key joins province, chunk and tile, the same three parts under which the building
    // was found.
    offers()->on_click();
    EXPECT_EQ(client.server().next("allianceterritory/repair").params["tile_key"].text(), "1.2.3");
    syncRecord("AllianceTerritoryBuilding", "7.1", {{"repairing", 1}});
    EXPECT_FALSE(offers()) << "not while a repair runs";
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

/// Two kinds of one category, each allowed by the levels of its own alliance research, and a second category whose
/// research is not yet researched but may take donations under the same limit as the first's.
class TerritoryAllowanceTest : public TerritoryTest {
protected:
    // Runs after the base fixture has logged in, which joining needs. Definitions come before the
    // records that refer to them, and the closing frame lets both settle before a test asks.
    TerritoryAllowanceTest() {
        joinAlliance(7);
        defineSheet("Research", R"([
            {"id": 501, "uid": "ar_camp", "research_category": "rc_camp", "scope": "alliance",
             "levels": [{"level": 1, "bonus_reqs": {"territory_unlock": 1}}]},
            {"id": 502, "uid": "ar_watch", "research_category": "rc_watch", "scope": "alliance",
             "levels": [{"level": 1}]},
            {"id": 503, "uid": "ar_locked", "research_category": "rc_watch", "scope": "alliance",
             "levels": [{"level": 1, "bonus_reqs": {"territory_unlock": 5}}]},
            {"id": 504, "uid": "ar_mill", "research_category": "rc_mill", "scope": "alliance",
             "levels": [{"level": 1}]}])");
        defineSheet("TerritoryBuilding", R"([
            {"id": 1, "uid": "t_camp", "category": "hub", "donation_category": "rc_camp", "donation_limit": "camp_limit",
             "levels": [{}]},
            {"id": 2, "uid": "t_watch", "category": "hub", "donation_category": "rc_watch",
             "donation_limit": "camp_limit", "levels": [{}]},
            {"id": 3, "uid": "t_mill", "category": "gather", "donation_category": "rc_mill",
             "donation_limit": "camp_limit", "levels": [{}]}])");
        defineSheet("TerritoryCategory", R"([{"id": 1, "uid": "hub", "place_limit": ""},
            {"id": 2, "uid": "gather", "place_limit": "mill_places"}])");
        defineSheet("AllianceResearchCategoryLimit", R"([{"id": 1, "category": "rc_watch", "limit": "daily"},
            {"id": 2, "category": "rc_mill", "limit": "daily"}])");
        // Both research categories point to this one limit, so they share four donations a day,
        // counted by the "donated" buff.
        defineRow("AllianceResearchLimit",
                  {{"id", 9}, {"uid", "daily"}, {"max_limit", 4}, {"duration_secs", 86400}, {"buff_uid", "donated"}});
        syncRecord("alliancebonus", "7", {{"camp_limit", 1}, {"mill_places", 1}});
        // Only the camp's research has a level. The watch's and the mill's have none, which keeps
        // them open for donations and allows no building of their kind.
        syncRecord("AllianceResearch", "7.501", {{"level", 3}});
        syncRecord("AllianceTerritoryBuilding", "7.1",
                   {{"alliance_id", 7}, {"definition_id", 1}, {"province_id", 1}, {"chunk_id", 2}, {"tile_id", 3}});
        client.frames(1);
    }
};

TEST_F(TerritoryAllowanceTest, ResearchLevelsAllowBuildingsAndUnresearchedResearchesAskForDonations) {
    const TerritoryBuildingUtils::CategoryInfo hub = TerritoryBuildingUtils::GetCategoryInfo("hub");
    // The camp gives 3 levels - 1 standing = 2. The watch's research has no level and adds
    // nothing.
    EXPECT_EQ(hub.placeable, 2) << "three levels allow three camps, one stands";
    EXPECT_EQ(hub.count, 1);
    // camp_limit is 1 and applies to each kind by itself, so the camp and the watch make 1 + 1 =
    // 2.
    EXPECT_EQ(hub.limit, 2) << "the researches within the limit bonus, one per kind";
    // Keyed by the buff that counts the donations, which lets categories with a shared limit be
    // recognised as one.
    ASSERT_EQ(hub.donatable.size(), 1U);
    EXPECT_EQ(hub.donatable.at("donated"), 4) << "the watch's research may take donations, the locked one not";
    const TerritoryBuildingUtils::CategoryInfo gather = TerritoryBuildingUtils::GetCategoryInfo("gather");
    // The alliance bonus mill_places sets this limit to 1. Nothing can be placed all the same, as
    // the mill's research has no level yet.
    EXPECT_EQ(gather.limit, 1) << "named by the category's bonus";
    EXPECT_EQ(gather.placeable, 0);
}

TEST_F(TerritoryAllowanceTest, DonationsLeftAreTheDaysOnly) {
    // Defined only here, as the other tests record no uses. Its uid ties the limit row to the
    // city's buff record.
    defineRow("Buff", {{"id", 9902}, {"uid", "donated"}, {"scope", "city"}});
    const std::string key = SyncedData::MakeKey(City::current()->id(), 9902);
    const double now = serverTime();
    syncRecord("citybuff", key, {{"status", 1}, {"start_time", now - 100}, {"end_time", now + 600}, {"used", 3}});
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("hub").donatable.at("donated"), 1) << "three of four given today";
    // Hub and gather both offer this last donation, and the badge still shows 1.
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 1);
    // The day is over; the kingdom sends the spent counter again until the next donation.
    syncRecord("citybuff", key, {{"status", 1}, {"start_time", now - 86500}, {"end_time", now - 1}, {"used", 3}});
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("hub").donatable.at("donated"), 4) << "a new day opens all four";
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 4);
}

TEST_F(TerritoryAllowanceTest, TheBadgeCountsPlacesOnlyForRanksThatMayBuildAndSharedDonationsOnce) {
    // The rank is looked up instead of written down, and the check after it makes sure that the
    // rank 2 given by the fixture lies below it.
    const int builder = AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_TERRITORY_BUILD);
    ASSERT_GT(builder, 2);
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 4) << "rank 2 sees the donations alone, counted once";
    client.server().pushMessage("alliance", {{"alliance_id", 7}, {"name", "Iron Wardens"}, {"member_rank", builder}});
    client.frames(2);
    // The research would allow two more camps, but the hub's limit of 2 with one standing leaves
    // room for one. The gather category adds no place, so the donations' 4 becomes 5.
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 4 + 1) << "one more camp fits under the hub's limit of 2";
}

} // namespace
} // namespace veldrane
