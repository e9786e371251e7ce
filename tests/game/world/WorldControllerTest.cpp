/*
 * Drives a live world controller against a scripted server and checks what it asks for, what it
 * stores and whom it tells. Chunks are first named as of interest and then requested; answers and
 * pushed events bring tiles that reach the store over later frames, so the tests run `settle`,
 * which pairs the client's frame with the controller's `update`, before they read them. Retries,
 * truces and private tiles depend on the clock, which the tests advance or write times against.
 * The load tests use the same controller for arithmetic over a small unit sheet.
 */
#include "WorldFixture.h"
#include "game/city/City.h"
#include "game/military/troops/Unit.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "game/world/WorldMapTile.h"
#include "game/world/model/UserPrivateTile.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

using WorldChunks = WorldFixture;

TEST_F(WorldChunks, OneQuietRequestGoesOutForEachSetOfChunks) {
    int loaded = 0;
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver(PublicWorldController::kLoadedNotification, [&] { ++loaded; });
    // No chunk has been named as of interest yet, so there is nothing to ask for and the call
    // refuses.
    EXPECT_FALSE(world->requestChunks({kProvince, kChunk}, {}));

    ScriptedRequest& request = requestHome();
    EXPECT_EQ(request.json("chunks").size(), 2u);
    EXPECT_EQ(request.json("center_chunk")["c"].integer(), kChunk);
    EXPECT_FALSE(world->requestChunks({kProvince, kChunk}, {}));
    // The notification is counted while the request is still unanswered, so it is no sign that the
    // tiles have arrived.
    EXPECT_EQ(loaded, 1);
    // The same two chunks in another order are still the same set. The request in flight has to
    // stay good, or a mere reordering would fetch the data twice.
    world->setChunksOfInterest({{kProvince, kChunk + 1}, {kProvince, kChunk}});
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 1);
    EXPECT_TRUE(world->hasPendingChunkUpdates());
}

TEST_F(WorldChunks, OnlyTheNewestAnswerCountsAndTheEventComesBeforeItsTiles) {
    ScriptedRequest& first = requestHome();
    // Going from two chunks to one makes a different set, so a new request may go out while the
    // first is still unanswered.
    world->setChunksOfInterest({{kProvince, kChunk}});
    ASSERT_TRUE(world->requestChunks({kProvince, kChunk}, {}));
    ScriptedRequest& second = client.server().last("map/get_overlay_info");

    std::vector<std::string> heard;
    // Noting the tile count at the moment of the call proves the order: `chunks:0` is heard only
    // if the listener runs before the answer's tiles are stored.
    const Connection chunks = world->addSyncChunksListener([&](const BaseWorldController::DroppedMarches&) {
        heard.push_back("chunks:" + std::to_string(world->cachedTileCount()));
    });
    const Connection tiles = world->addTileUpdateListener([&](WorldMapLocation::Id id, bool) {
        heard.push_back("tile:" + std::to_string(WorldMapLocation::PartsFromId(id).tile_id));
    });
    // The newer request is answered first and the older one late. Tile 5 comes only in the older
    // answer, so it must be neither announced nor stored.
    second.answer(answerOf({{4, {{"overlay", 1}, {"user_id", 7}, {"empire_id", 1}, {"last_updated", 10}}}}));
    first.answer(answerOf({{5, {{"overlay", 1}, {"user_id", 8}, {"empire_id", 1}}}}));
    settle();
    EXPECT_THAT(heard, testing::ElementsAre("chunks:0", "tile:4"));
    EXPECT_FALSE(world->hasPendingChunkUpdates());
    EXPECT_EQ(world->getTileData(at(4)).user_id(), 7);
    EXPECT_EQ(world->getTileData(at(5)).user_id(), 0);
}

TEST_F(WorldChunks, ThePlayersOwnTilesComeAtOnceAndTheRestWithinTheBudget) {
    Value tiles = Value::list();
    std::vector<std::pair<int, Value>> entries;
    Value answer = answerOf({{3, {{"overlay", 1}, {"user_id", 1}, {"empire_id", 1}}}});
    // `list` shares its data with `answer`, so the tiles pushed onto it below go out with the
    // answer.
    Value list = answer["chunks"].at(0)["tiles"];
    for (int tile = 10; tile <= 60; ++tile)
        list.push(Value{{"id", tile}, {"overlay", 3}, {"object_id", 1}});
    requestHome().answer(answer);
    // These frames run without the `world->update()` that `settle` would add. The player's own
    // tile 3 must be in place even so, while other tiles still wait in the queue.
    client.frame();
    client.frame();
    EXPECT_EQ(world->getTileData(at(3)).user_id(), 1);
    EXPECT_TRUE(world->hasQueuedTiles());
    // The 51 other tiles are worked off over several updates. Tile 60 was pushed last, so finding
    // it stored shows that the queue was drained to its end.
    settle(30);
    EXPECT_FALSE(world->hasQueuedTiles());
    EXPECT_EQ(world->getTileData(at(60)).overlay(), 3);
}

TEST_F(WorldChunks, APushedUpdateNeverReplacesANewerRecordNorTouchesChunksOutOfView) {
    requestHome().answer(answerOf({{4, {{"overlay", 1}, {"user_id", 7}, {"empire_id", 1}, {"last_updated", 50}}}}));
    settle();
    client.expectLog("discarded!");
    // Stamp 40 is older than the stored 50, so tile 4 keeps its overlay of 1. The event after it
    // names chunk 40, which is not among the chunks of interest, so its tile stays empty.
    client.server().pushEvent("EVENT_TILE_UPDATED", answerOf({{4, {{"overlay", 2}, {"last_updated", 40}}}}));
    client.server().pushEvent("EVENT_TILE_UPDATED", answerOf({{6, {{"overlay", 2}, {"last_updated", 40}}}}, 40));
    settle();
    EXPECT_EQ(world->getTileData(at(4)).overlay(), 1);
    EXPECT_EQ(world->getTileData(at(6, 40)).overlay(), 0);

    // An equal stamp is accepted; only a strictly older one is turned away. Otherwise the second
    // of two changes with the same stamp would be lost.
    client.server().pushEvent("EVENT_TILE_UPDATED", answerOf({{4, {{"overlay", 2}, {"last_updated", 50}}}}));
    settle();
    EXPECT_EQ(world->getTileData(at(4)).overlay(), 2);
}

TEST_F(WorldChunks, AFailedOrSpoiltAnswerIsAskedForAgainAfterAWhile) {
    std::optional<BaseWorldController::DroppedMarches> dropped;
    const Connection listening =
        world->addSyncChunksListener([&](const BaseWorldController::DroppedMarches& marches) { dropped = marches; });
    requestHome().fail("error_request_failed");
    client.allowLog("error_request_failed");
    client.frame();
    // The outer optional tells that the listener ran, and the inner test that it was handed a list
    // at all. After a failure that list is present but empty.
    ASSERT_TRUE(dropped && *dropped);
    EXPECT_TRUE((*dropped)->empty());
    EXPECT_FALSE(world->requestChunks({kProvince, kChunk}, {}));
    client.advance(PublicWorldController::kChunkRetryInterval);
    ASSERT_TRUE(world->requestChunks({kProvince, kChunk}, {}));

    // Each answer in a row that brings nothing doubles the wait, up to the longest: 10, 20, 40, 60 and 60 seconds in
    // the next 200, where a steady wait would have asked 40 times.
    client.server().on("map/get_overlay_info", [](ScriptedRequest& request) { request.answer({{"error", "busy"}}); });
    // This answers the request sent just before the handler was installed. It is the second in a
    // row to bring nothing, so the wait already stands at 10 seconds when the loop begins.
    client.server().last("map/get_overlay_info").answer({{"error", "busy"}});
    client.server().clear();
    for (int second = 0; second < 200; ++second) {
        client.advance(1);
        (void)world->requestChunks({kProvince, kChunk}, {});
    }
    // Asked once a second, the controller sends at about 10, 30, 70, 130 and 190 seconds. A sixth
    // request would be due at 250, after the loop's end.
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 5);
}

TEST_F(WorldChunks, ALivePrivateTileHoldsItsPlaceAgainstPublicUpdates) {
    syncRecord("UserPrivateTile", "9",
               {{"id", 9},
                {"province_id", kProvince},
                {"chunk_id", kChunk},
                {"tile_id", 4},
                {"expire_ts", serverTime() + 60}});
    requestHome().answer(answerOf({{4, {{"private_tile_id", 9}, {"last_updated", 1}}}}));
    settle();
    client.expectLog("discarded!");
    // Stamp 2 is newer than the stored 1, so age alone would let this update in; it is the live
    // private tile that keeps it out.
    client.server().pushEvent("EVENT_TILE_UPDATED", answerOf({{4, {{"overlay", 3}, {"last_updated", 2}}}}));
    settle();
    EXPECT_EQ(world->getTileData(at(4)).overlay(), 0);
    // This passes `expire_ts` by one second, after which the place is open to public updates
    // again.
    client.skip(61);
    client.server().pushEvent("EVENT_TILE_UPDATED", answerOf({{4, {{"overlay", 3}, {"last_updated", 3}}}}));
    settle();
    EXPECT_EQ(world->getTileData(at(4)).overlay(), 3);
}

TEST_F(WorldChunks, AnUnknownPlaceGetsAnEmptyRecordThatIsKept) {
    // The mark is set on a returned value and read back through another call, which works only if
    // the first call kept the empty record and both values share it.
    world->getTileData(at(77)).set("marked", true);
    EXPECT_TRUE(world->getTileData(at(77)).flag("marked"_k));
    EXPECT_EQ(world->getTileData(at(77)).user_id(), 0);
}

/// The land of every tile comes from the chunk's `terrain`, occupied or not, and stays when a later answer omits it:
/// a tile drawn as free land is one the server takes as free, and its water is drawn as water.
TEST_F(WorldChunks, TheServersLandDecidesEveryTilesKindAndOutlastsAnswersWithoutIt) {
    std::string land;
    // Character `tile - 1` holds the kind of `tile` as one digit. The remainder runs through seven
    // kinds in turn: tile 7 gets kWater itself, tile 8 the kind after it.
    for (int tile = 1; tile <= 256; ++tile)
        land += static_cast<char>('0' + WorldMapTile::kWater + tile % 7);
    // Only tile 4 is listed as occupied; the other 255 are known from the land alone.
    Value answer = answerOf({{4, {{"overlay", 3}, {"object_id", 1}}}});
    Value chunk = answer["chunks"].at(0);
    chunk.set("terrain", land);
    requestHome().answer(answer);
    settle();
    const auto kinds = [&] {
        std::vector<int> got;
        for (int tile = 1; tile <= 256; ++tile)
            got.push_back(world->getTileTerrain(at(tile)).kind);
        return got;
    };
    std::vector<int> wanted;
    for (const char digit : land)
        wanted.push_back(digit - '0');
    EXPECT_EQ(kinds(), wanted);

    world->setChunksOfInterest({{kProvince, kChunk}});
    ASSERT_TRUE(world->requestChunks({kProvince, kChunk}, {}));
    client.server().last("map/get_overlay_info").answer(answerOf({}));
    settle();
    EXPECT_EQ(kinds(), wanted);
}

TEST_F(WorldChunks, AFailedSpawnLetsTheNextCallerAskAgain) {
    // Ids count from one, so chunk 0 and tile 0 are no place, and the player's location has to be
    // obtained by a spawn.
    syncRecord("city", "1", {{"map", {{"province_id", 1}, {"chunk_id", 0}, {"tile_id", 0}}}});
    std::vector<int> calls;
    world->getCurrentPlayerLocation([&] { calls.push_back(1); });
    world->getCurrentPlayerLocation([&] { calls.push_back(2); });
    EXPECT_EQ(client.server().count("map/spawn_city"), 1);
    client.server().next("map/spawn_city").fail("error_request_failed");
    client.allowLog("error_request_failed");
    client.frame();
    // The failure drops the waiting callbacks without calling them. It must also end the pending
    // state, or callers 3 and 4 would join a request that is already over.
    EXPECT_TRUE(calls.empty());

    world->getCurrentPlayerLocation([&] { calls.push_back(3); });
    world->getCurrentPlayerLocation([&] { calls.push_back(4); });
    EXPECT_EQ(client.server().count("map/spawn_city"), 2);
    client.server().next("map/spawn_city").answer();
    client.frame();
    EXPECT_THAT(calls, testing::ElementsAre(3, 4));
}

using WorldTruce = WorldFixture;

TEST_F(WorldTruce, AShieldLastsUntilTheFarFutureAndALaterProvinceTruceWins) {
    requestHome().answer(answerOf({{4, {{"overlay", 1}, {"truce_type", 1}}}, {5, {{"overlay", 1}}}}));
    settle();
    const WorldController::Truce shield = world->hasRegularTruce(at(4));
    EXPECT_TRUE(shield.has);
    EXPECT_EQ(shield.type, WorldController::TRUCE_TYPE::REGULAR);
    EXPECT_EQ(shield.end, 2000000000);
    EXPECT_FALSE(world->hasRegularTruce(at(5)).has);

    // This truce ends after the shield's 2000000000, and the later end decides which type is
    // reported.
    syncRecord("Province", "1", {{"truce_ts", 2100000000}});
    EXPECT_EQ(world->hasRegularTruce(at(4)).type, WorldController::TRUCE_TYPE::PROVINCE);
}

TEST_F(WorldTruce, InsideAnAdaptiveWindowATileWithItsOwnLaterTimeWaitsForTheWindowToEnd) {
    const double now = serverTime();
    syncRecord("Province", "1", {{"adaptive_truce_start_ts", now - 100}, {"adaptive_truce_ts", now + 100}});
    // The window closes at now + 100. Tile 4's own time lies before that and tile 6 has none, so
    // the window covers both; tile 5's, at now + 500, lies beyond it, so tile 5 has no truce yet.
    requestHome().answer(
        answerOf({{4, {{"a_truce_ts", now - 200}}}, {5, {{"a_truce_ts", now + 500}}}, {6, Value::map()}}));
    settle();
    EXPECT_EQ(world->hasRegularTruce(at(4)).end, now + 100);
    EXPECT_EQ(world->hasRegularTruce(at(6)).type, WorldController::TRUCE_TYPE::ADAPTIVE);
    EXPECT_FALSE(world->hasRegularTruce(at(5)).has);
}

using WorldLoads = WorldFixture;

// A bonus source with a single figure, the load bonus as a fraction; a bonus of another uid is
// zero.
class NoBonus final : public BonusSource {
public:
    explicit NoBonus(double load = 0) : _load(load) {}
    double getBonusValue(std::string_view uid) const override { return uid == "troop_load" ? _load : 0; }

private:
    double _load;
};

TEST_F(WorldLoads, LoadsCountEachUnitsShareAndAllocationsFillTheWantedLoad) {
    defineSheet("Unit", R"([{"id": 1, "uid": "unit_a", "load": 10}, {"id": 2, "uid": "unit_b", "load": 20},
                            {"id": 3, "uid": "unit_none", "load": 0}])");
    const WorldMapTileData tile = world->getTileData(at(4));
    // 25 * 20 = 500, and the bonus of 0.1 raises it to 550.
    EXPECT_EQ(world->getMarchTotalLoad(tile, NoBonus(0.1), {"2"}, {{"2", 25}}), 550);
    // Unit 2 is listed but has no count, so it adds nothing: 3 * 10 = 30.
    EXPECT_EQ(world->getMarchTotalLoad(tile, NoBonus(), {"1", "2"}, {{"1", 3}}), 30);

    using Allocations = UnitAllocations;
    // Units are taken in order: all 50 of unit 1 carry 500, and the 500 left over needs 500 / 20 =
    // 25 of unit 2.
    EXPECT_EQ(world->allocateUnitsForLoad(tile, NoBonus(), {{"1", 50}, {"2", 100}}, 1000),
              (Allocations{{"1", 50}, {"2", 25}}));
    // With nothing to carry, the first unit still gets an entry of zero and the walk ends there,
    // so unit 2 has no entry.
    EXPECT_EQ(world->allocateUnitsForLoad(tile, NoBonus(), {{"1", 50}, {"2", 100}}, 0), (Allocations{{"1", 0}}));
    EXPECT_EQ(world->allocateUnitsForLoad(tile, NoBonus(), {{"1", 5}, {"2", 5}}, 1000),
              (Allocations{{"1", 5}, {"2", 5}}));
    // A unit that carries nothing is taken whole and leaves the wanted load as it was, so unit 1
    // still has to supply 100 / 10 = 10.
    EXPECT_EQ(world->allocateUnitsForLoad(tile, NoBonus(), {{"3", 7}, {"1", 50}}, 100),
              (Allocations{{"3", 7}, {"1", 10}}));
}

} // namespace
} // namespace veldrane
