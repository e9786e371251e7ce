/*
 * Checks how the remaining room for reinforcements is tracked per tile, from direct settings and
 * from server events. An event with a newer timestamp replaces the tile's counts and posts a
 * notification, which the fixture collects in a list. The tests compare the stored counts with
 * that list to see which inputs were accepted.
 */
#include "game/alliance/war/AllianceWar.h"
#include "game/military/marches/rallies/ReinforcementEvents.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class Reinforcements : public testing::Test {
protected:
    Reinforcements() {
        syncPlainPlayer();
        // Fetching the instance here makes sure it exists before the first event is pushed.
        ReinforcementEvents::getInstance();
        _heard = ZRNotificationCenter::GetInstance().addObserver(
            AllianceWar::kAllianceWarReinforcedNotification,
            [this](const Notification& note) { heard.push_back(note.userInfo); });
    }
    // Sends the tile id as text, while lookups use the number 40. The two frames let the event be
    // delivered before the caller checks.
    void push(double timestamp, const Value& counts) {
        client.server().pushEvent(std::string(ReinforcementEvents::kReinforcedEvent), {{"timestamp", timestamp},
                                                                                       {"province_id", 1},
                                                                                       {"chunk_id", 2},
                                                                                       {"tile_id", "40"},
                                                                                       {"remaining_counts", counts}});
        client.frames(2);
    }

    TestClient client{{.game = true}};
    std::vector<Value> heard;
    Connection _heard;
};

TEST_F(Reinforcements, CountsFollowTheLatestEventOfEachTile) {
    ReinforcementEvents& events = ReinforcementEvents::getInstance();
    // Nothing is returned for a tile never heard of, in contrast to the empty map below.
    EXPECT_FALSE(events.getRemainingCount(1, 2, 40));
    events.setRemainingCount(1, 2, 40, Value::map());
    ASSERT_TRUE(events.getRemainingCount(1, 2, 40));
    EXPECT_TRUE(events.getRemainingCount(1, 2, 40)->empty()) << "an empty map, not nothing";

    push(100, {{"troop", 300}});
    // The stored map names just the group in the event; the zero for traps is filled in for the
    // notification alone.
    EXPECT_EQ(events.getRemainingCount(1, 2, 40), (std::map<std::string, double>{{"troop", 300}}));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["tile_id"_k], Value(40));
    EXPECT_EQ(heard[0]["remaining_counts"_k]["troop"_k].number(), 300);
    EXPECT_EQ(heard[0]["remaining_counts"_k]["trap"_k], Value(0.0)) << "a group the event does not name counts 0";

    // Timestamp 100 equals the last one and 90 is older, so both are dropped: the count stays at
    // 300 and no notification is added.
    push(100, {{"troop", 5}});
    push(90, {{"troop", 5}});
    EXPECT_EQ(heard.size(), 1u) << "a repeated or older event changes nothing";
    EXPECT_EQ(events.getRemainingCount(1, 2, 40)->at("troop"), 300);

    // A direct setting needs no timestamp and turns the text 7 into a number. It posts nothing:
    // the list holds one entry before it and two after the next event.
    events.setRemainingCount(1, 2, 40, {{"troop", "7"}});
    EXPECT_EQ(events.getRemainingCount(1, 2, 40)->at("troop"), 7);
    // The newer timestamp is accepted even with null counts, which empties the map and still
    // notifies.
    push(101, Value());
    EXPECT_TRUE(events.getRemainingCount(1, 2, 40)->empty());
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
} // namespace veldrane
