/*
 * Moves a building to a tile whose id has 15 digits, then reads the id back from the city's record
 * as a number and as text, and builds a key from it.
 */
#include "framework/data/SyncedData.h"
#include "framework/net/NetController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Mail ids, tile keys and user ids reach past 10^14, where 14 significant digits no longer hold them.
TEST(LargeIdJourney, AnIdPast10To14GoesOutAndComesBackInARecordUnchanged) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    // Below 2^53 = 9007199254740992, so the cast to double keeps it exact; 14 significant digits
    // would lose its final 5.
    constexpr std::int64_t kTile = 123456789012345;
    // Looks the building up anew on each call, so the checks after the move read the current
    // record.
    const auto logCamp = [] { return City::current()->getBuildingAtSlot(22); };
    ASSERT_TRUE(logCamp());

    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "city",
                                             .action = "building_move",
                                             .params = {{"slot_id", 22}, {"tile_id", static_cast<double>(kTile)}},
                                             .callback = [&](const Value&) { answered = true; }});
    ASSERT_TRUE(client.runUntil([&] { return answered; }));
    ASSERT_TRUE(client.settle());

    EXPECT_EQ(logCamp()->tile_id(), kTile);
    EXPECT_EQ(logCamp()->field("tile_id"_k).text(), "123456789012345");
    EXPECT_EQ(SyncedData::MakeKey(1, kTile), "1.123456789012345");
}

} // namespace
} // namespace veldrane
