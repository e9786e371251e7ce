/*
 * Covers the ordered list of city timers, in which placeholders stand for idle queues until a
 * running job takes their place. The tests sync building, training and healing records, which
 * CityTimerManager turns into timers, and then read the list, the timers' kinds or their help
 * state. A separate test drives NotificationTimerQueue, which keeps one scheduled callback per
 * key.
 */
#include "../buildings/BuildingFixture.h"
#include "base/Strings.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/city/timers/NotificationTimerQueue.h"
#include "game/city/timers/TroopCityTimers.h"
#include "game/military/troops/TroopOrders.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

class CityTimers : public BuildingFixture {
protected:
    CityTimers() { CityTimerManager::Init(); }

    // One set of fields serves buildings, healing and training alike. All jobs made without moving
    // the clock end at the same moment.
    static Value running() { return {{"starts", serverTime()}, {"ends", serverTime() + 1000}, {"count", 5}}; }
    static void startUpgrade(int slot) {
        Value fields = running();
        fields.set("action"_k, "upgrade");
        syncBuilding(slot, kFarm, 1, fields);
    }
    // The false values clear the action and its end, which is what makes the timer go away.
    static void finishUpgrade(int slot) { syncBuilding(slot, kFarm, 2, {{"action", false}, {"ends", false}}); }

    /// Running timers by key, and placeholders by the first letter of their kind.
    static std::string order() {
        std::vector<std::string> names;
        for (const auto& timer : CityTimerManager::GetEnabledSortedTimers()) {
            const auto fake = timer.as<FakeCityTimer>();
            names.emplace_back(fake ? fake->getCategory().substr(0, 1) : timer->key);
        }
        return strings::join(names, " ");
    }
};

TEST_F(CityTimers, RunningJobsTakeThePlacesOfThePlaceholders) {
    // The constructor has already called Init(), and a second call must not double the
    // placeholders.
    CityTimerManager::Init();
    EXPECT_EQ(order(), "B R T");
    setFeature("BuildQueueIconFeature");
    EXPECT_EQ(order(), "B B R T");

    std::vector<std::string> heard;
    // The listener is bound to one kind, so the healing job synced below never shows up in what it
    // heard. An empty timer marks a removal.
    const Connection listener =
        CityTimerManager::AddListener("BuildingCityTimer", [&](const std::string& key, const auto& timer) {
            heard.push_back(key + (timer ? "+" : "-"));
        });
    for (const int slot : {21, 22, 23})
        startUpgrade(slot);
    syncRecord(SyncedHealing::Class().serverKey(), "1", running());
    // Slots 21 and 22 fill the two building places; the third upgrade finds none left and goes in
    // front of them.
    EXPECT_EQ(order(), "1 1.23 1.21 1.22 R T");

    // A finished job gives its place back to a placeholder, and the jobs around it keep their
    // positions.
    finishUpgrade(21);
    EXPECT_EQ(order(), "1 1.23 B 1.22 R T");
    finishUpgrade(23);
    EXPECT_EQ(order(), "1 B B 1.22 R T");
    EXPECT_EQ(strings::join(heard, " "), "1.21+ 1.22+ 1.23+ 1.21- 1.23-");
}

TEST_F(CityTimers, AnOrderGoesToTheKindOfItsLocation) {
    const std::pair<const char*, const char*> cases[] = {{"1.0.4", "TrainingCityTimer"},
                                                         {"1.8.4", "TrainingCityTimer"},
                                                         {"1.1.4", "WallTrainingCityTimer"},
                                                         {"1.3.4", "MercBarracksTrainingCityTimer"}};
    const std::string training = SyncedTraining::Class().serverKey();
    // No timer belongs to location 4. This order stays in place throughout, so the count of 1 in
    // the loop also proves that it is ignored.
    syncRecord(training, "1.4.4", running());
    for (const auto& [key, kind] : cases) {
        syncRecord(training, key, running());
        // A fatal check, because front() on an empty list is undefined.
        ASSERT_EQ(CityTimerManager::GetActiveTimerCount(), 1);
        const auto timer = CityTimerManager::GetActiveTimers().front();
        EXPECT_EQ(timer->kindName(), kind);
        // The last part of the order's key, the 4 in 1.0.4, is handed to the store as the second
        // target.
        EXPECT_EQ(timer->getStoreParams()->speedup_target_2, 4);
        // Each order has to go before the next one arrives, or the count of 1 would fail.
        deleteRecord(training, key);
    }
    EXPECT_EQ(order(), "B R T");
}

// A notice has to match in both the help type and the item. The sent2 notice names slot 22 but is
// of the other type, so that timer stays unmarked; a failure resets the mark for type 1 but not
// for type 2. Item ids may be strings or numbers.
TEST_F(CityTimers, HelpNoticesReachOnlyTheirOwnJob) {
    startUpgrade(21);
    startUpgrade(22);
    const auto timers = CityTimerManager::GetActiveTimers();
    const auto sent = [&](int index) { return timers[index].as<HelpableCityTimerBase>()->help_req_sent; };
    auto& notifications = ZRNotificationCenter::GetInstance();

    notifications.post("alliancehelp_req_sent2", {{"item_id", 22}});
    notifications.post("alliancehelp_req_sent1", {{"item_id", "21"}});
    EXPECT_TRUE(sent(0));
    EXPECT_FALSE(sent(1));
    notifications.post("alliancehelp_req_failed", {{"item_id", 21}, {"help_type", 2}});
    EXPECT_TRUE(sent(0));
    notifications.post("alliancehelp_req_failed", {{"item_id", 21}, {"help_type", 1}});
    EXPECT_FALSE(sent(0));
}

TEST(NotificationTimerQueue, RunsOnlyTheNewestScheduleOfAKey) {
    TestClient client;
    std::string ran;
    const double now = serverTime();
    const auto schedule = [&](const char* key, double delay, char mark) {
        // The mark is captured by value because the callback runs long after schedule() has
        // returned.
        NotificationTimerQueue::AddOrUpdate(key, now + delay, [&ran, mark] { ran += mark; });
    };
    for (const char mark : {'x', 'y', 'z', 'a'})
        schedule("same time", 5, mark);
    schedule("moved", 2, 'x');
    schedule("moved", 8, 'b');
    schedule("cancelled", 3, 'x');
    NotificationTimerQueue::Cancel("cancelled");
    schedule("past", -1, '0');
    // A time already past runs its callback at once, without waiting for the clock to move.
    EXPECT_EQ(ran, "0");
    client.advance(6);
    // Of the four callbacks under one key just the last remains, and the first time of the moved
    // key, 2 s, no longer counts.
    EXPECT_EQ(ran, "0a");
    client.advance(3);
    EXPECT_EQ(ran, "0ab");
}

} // namespace
} // namespace veldrane
