/*
 * Drives solo events through a test client whose server answers are scripted, from the synced
 * record to what the lookups list. A new record stays hidden until the server says which category
 * the player falls in, and a look at the events is what raises that question. Getting an event
 * listed therefore takes a fixed order: sync the record, look, run a frame to send the question,
 * answer it, and run another frame to take the answer in. The other tests cover sorting and
 * filters, prize tiers, the status posted at each time boundary, and themes.
 */
#include "../city/CityFixture.h"
#include "game/events/EventCategory.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "support/LiveObjects.h"

namespace veldrane {
namespace {

using testing::Contains;

constexpr std::string_view kAskCategory = "gameevents/get_category_per_expert_event";

class SoloEventsTest : public CityFixture {
protected:
    // The defaults describe an event in province 1 that has been visible and running for ten
    // seconds and ends in an hour, with 3 of its 6 tiers public. The caller's fields are laid over
    // them by key, so giving only end_ts changes the end and leaves the rest alone.
    static void syncSolo(int id, const Value& fields = Value::map()) {
        Value all{{"event_id", id},
                  {"event_type", GameEvents::kIsSoloEvent},
                  {"province_ids", Value::list({1})},
                  {"visible_ts", kNow - 10},
                  {"start_ts", kNow - 10},
                  {"end_ts", kNow + 3600},
                  {"public_tiers", 3},
                  {"defined_tiers", 6}};
        for (const auto& [key, value] : fields.fields())
            all.set(key, value);
        syncRecord("GameEventSolo", std::to_string(id), all);
    }

    // Counts the category questions since the test began, answered or not, so the tests compare
    // running totals.
    int asked() { return client.server().count(kAskCategory); }

    /// A solo event that the server matches the player to.
    Ref<GameEventSolo> matched(int id, const Value& fields = Value::map()) {
        syncSolo(id, fields);
        // The look raises the question, the first frame sends it and the second delivers the
        // answer. Get returns nothing for an unmatched event, so skipping a step would hand the
        // caller an empty reference. Each call answers its own question before it returns, which
        // lets a test set up several events in a row.
        GameEventSolo::GetAllSorted();
        client.frame();
        client.server().next(kAskCategory).answer("kill_elite_3");
        client.frame();
        return GameEventSolo::Get(std::to_string(id));
    }

    // Keeps the order of the list, so comparing with a vector of ids checks the sorting as well as
    // the content.
    static std::vector<int> ids(const GameEventSolo::List& events) {
        std::vector<int> found;
        for (const Ref<GameEventSolo>& event : events)
            found.push_back(event->event_id());
        return found;
    }

    // Serves as the answer to both the details and the score request. Entry n of the prizes holds
    // n * 100 and n of one item, so the third holds 300 and 3. Only the second leaderboard prize
    // carries an owner's name.
    static Value details(double score, int highestTier, int tierCount = 6) {
        Value prizes = Value::list();
        for (int tier = 1; tier <= tierCount; ++tier)
            prizes.push(Value::list({tier * 100, Value::list({Value::list({"pi_food_1k", tier})}), Value::list()}));
        return {{"score", score},
                {"score_per_action", {{"kill_creature", score}}},
                {"highest_tier_unlocked", highestTier},
                {"actions", Value::list({{{"rule", "kill_creature"}, {"points", 50}}})},
                {"prizes", prizes},
                {"leaderboard_prizes", Value::list({Value::list({1, 1, "pi_settlers_chest"}),
                                                    Value::list({2, 100, "pi_food_1k", 3, "Wren"})})}};
    }
};

TEST_F(SoloEventsTest, AnUndecidedEventIsHiddenAskedOnceAndShownOnceFound) {
    observe({GameEvents::kGameEventsUpdatedNotification});
    syncSolo(7);
    // Get and GetVisibleEvents pass over the event while its category is unknown. GetAll still
    // returns the record, which shows that it arrived and is only held back.
    EXPECT_FALSE(GameEventSolo::Get("7"));
    EXPECT_TRUE(GameEventSolo::GetVisibleEvents().empty());
    EXPECT_EQ(GameEventSolo::GetAll().size(), 1u);
    client.frame();
    ASSERT_EQ(asked(), 1);
    EXPECT_EQ(client.server().last(kAskCategory).params["event_id"], "7");

    // Looks while the question is out ask nothing more.
    for (int look = 0; look < 3; ++look) {
        GameEventSolo::GetVisibleEvents();
        client.frame();
    }
    EXPECT_EQ(asked(), 1);

    // Cleared so that the notification checked below can only come from the answer, not from the
    // sync.
    posted.clear();
    // The answer comes in mixed case and the event keeps it in lower case.
    client.server().next(kAskCategory).answer("Kill_Elite_3");
    client.frame();
    const Ref<GameEventSolo> event = GameEventSolo::Get("7");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->category(), "kill_elite_3");
    EXPECT_THAT(posted, Contains(std::string(GameEvents::kGameEventsUpdatedNotification)));
    EXPECT_EQ(ids(GameEventSolo::GetVisibleEvents()), std::vector<int>{7});
    EXPECT_EQ(event->getCategory()->uid(), "event_category_kill");
    GameEventSolo::GetVisibleEvents();
    client.frames(2);
    EXPECT_EQ(asked(), 1);
}

TEST_F(SoloEventsTest, AFailedQuestionWaitsBeforeTheNextAndNoMatchIsNeverListed) {
    client.allowLog("error_request_failed");
    syncSolo(8);
    GameEventSolo::GetAllSorted();
    client.frame();
    client.server().next(kAskCategory).fail("error_request_failed");
    client.frame();
    // A look right after the failure asks nothing, even over two frames.
    GameEventSolo::GetAllSorted();
    client.frames(2);
    EXPECT_EQ(asked(), 1);

    // One second past the wait a look asks again, and the total becomes 2.
    client.advance(GameEventSolo::kCategoryRetrySeconds + 1);
    GameEventSolo::GetAllSorted();
    client.frame();
    ASSERT_EQ(asked(), 2);
    // Being told that nothing matches is an answer, not a failure, so it is final: a look after
    // another full wait leaves the total at 2.
    client.server().next(kAskCategory).answer(GameEventSolo::kCategoryNotFound);
    client.frame();
    // Taken from GetAll, because Get hides a record without a match.
    const Ref<GameEventSolo> record = GameEventSolo::GetAll().front();
    EXPECT_TRUE(record->hasNoMatchedProfile());
    EXPECT_FALSE(GameEventSolo::Get("8"));
    EXPECT_TRUE(GameEventSolo::GetAllSorted().empty());
    client.advance(GameEventSolo::kCategoryRetrySeconds + 1);
    GameEventSolo::GetAllSorted();
    client.frame();
    EXPECT_EQ(asked(), 2);
}

TEST_F(SoloEventsTest, ALongLatencyLeavesTheTimerAndNoneReplacesIt) {
    syncSolo(9);
    const LiveObjects objects;
    // Counts the live timers whose name mentions askCategoryLater. The number of questions asked
    // could not reveal a leftover timer, since one that is still queued has asked nothing yet.
    const auto categoryTimers = [&objects] {
        std::size_t count = 0;
        for (const auto& [name, each] : objects.census())
            count += name.find("ZRTimer of ") != std::string::npos && name.find("askCategoryLater") != std::string::npos
                         ? each
                         : 0;
        return count;
    };
    // Both looks allow 180 seconds of delay, so one frame later nothing has been asked.
    GameEventSolo::GetAllSorted({}, 180);
    GameEventSolo::GetAllSorted({}, 180);
    client.frame();
    EXPECT_EQ(asked(), 0);
    // A look that cannot wait brings the same timer forward: none is left queued for the rest of the three minutes.
    GameEventSolo::GetAllSorted();
    GameEventSolo::GetAllSorted();
    // Checked before the frame, while the timer still waits: a second timer beside the first would
    // make this 2.
    EXPECT_EQ(categoryTimers(), 1u);
    client.frame();
    EXPECT_EQ(asked(), 1);
}

TEST_F(SoloEventsTest, AnEventWithoutProvincesIsInNoneAndTheLogNamesIt) {
    // Synced directly, because syncSolo would fill in province_ids.
    syncRecord("GameEventSolo", "6",
               {{"event_type", GameEvents::kIsSoloEvent},
                {"visible_ts", kNow - 10},
                {"start_ts", kNow - 10},
                {"end_ts", kNow + 3600}});
    GameEventSolo::GetAllSorted();
    client.frame();
    client.server().next(kAskCategory).answer("kill_elite_3");
    client.frame();
    EXPECT_EQ(ids(GameEventSolo::GetAllSorted()), std::vector<int>{6});
    EXPECT_TRUE(GameEventSolo::GetAllSorted(1).empty());
    EXPECT_TRUE(client.logged("GameEventSolo.6 is missing province_ids"));
}

TEST_F(SoloEventsTest, LookupsSortByVisibleStartAndEndAndFilterByProvinceAndTime) {
    matched(1, {{"visible_ts", kNow - 5}, {"start_ts", kNow + 100}});
    matched(2, {{"visible_ts", kNow - 5}, {"start_ts", kNow - 5}, {"end_ts", kNow + 10}});
    matched(3, {{"visible_ts", kNow - 5}, {"start_ts", kNow - 5}, {"end_ts", kNow + 5}, {"client_visibility", 0}});
    matched(4, {{"province_ids", Value::list({"2"})}});
    // Event 4 became visible first, at kNow - 10. The others share kNow - 5, so their start
    // decides and puts 1 last; 2 and 3 also share a start, so the earlier end puts 3 before 2.
    EXPECT_EQ(ids(GameEventSolo::GetAllSorted()), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(ids(GameEventSolo::GetAllSorted(1)), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ids(GameEventSolo::GetRunningEvents(1)), (std::vector<int>{3, 2}));
    // A client_visibility of 0 hides event 3 here, though it counts as running above. Event 1 is
    // the reverse: visible already, but not started.
    EXPECT_EQ(ids(GameEventSolo::GetVisibleEvents(1)), (std::vector<int>{2, 1}));
    EXPECT_EQ(ids(GameEventSolo::GetVisibleEventsOfType(GameEvents::kIsSoloEvent)), (std::vector<int>{3, 2}));
    EXPECT_EQ(GameEventSolo::GetFirstEvent(GameEvents::kIsSoloEvent)->event_id(), 3);
    EXPECT_FALSE(GameEventSolo::GetFirstEvent(std::nullopt));
    EXPECT_EQ(GameEventSolo::GetNextVisibleEventCountdown(), std::nullopt);
    // Only matched events count, and those are visible already.
    syncSolo(5, {{"visible_ts", kNow + 40}});
    EXPECT_EQ(GameEventSolo::GetNextVisibleEventCountdown(), std::nullopt);
}

TEST_F(SoloEventsTest, DetailsComeOnceThenTheScoreOnlyWhenStale) {
    const Ref<GameEventSolo> event = matched(7);
    const Ref<UIDocument> page = screen.openMarkup("<body/>");
    int answered = 0;
    const auto fetch = [&] { event->fetchDetails(page.get(), [&] { ++answered; }, {}); };

    fetch();
    // Tiers 1 to 3 are public and unlocked, so 3 of the 6 prizes in the answer are shown.
    client.server().next("gameevents/get_solo_details").answer(details(120, 3));
    client.frame();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(event->getCurrentUserScore(), 120);
    EXPECT_EQ(event->getPrizes().size(), 3u);
    ASSERT_EQ(event->getTopLeaderboardPrizes().size(), 2u);
    EXPECT_FALSE(event->getTopLeaderboardPrizes().at(0)["title_uid"_k].isPresent());
    EXPECT_EQ(event->getTopLeaderboardPrizes().at(1)["title_owner"_k], "Wren");
    EXPECT_EQ(GameEvents::GetCurrentUserScoreForAction(*event, {{"rule", "kill_creature:1"}}), 120);

    // Three seconds after the answer the details are still fresh: the callback runs at once and no
    // request goes out.
    client.advance(3);
    fetch();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(client.server().count("gameevents/get_solo_score"), 0);

    // Six seconds after the answer the score is stale. Two fetches share one request: one callback
    // runs at once, making 3, and the other waits for the answer, making 4.
    client.advance(3);
    fetch();
    fetch();
    EXPECT_EQ(answered, 3);
    ASSERT_EQ(client.server().count("gameevents/get_solo_score"), 1);
    client.server().next("gameevents/get_solo_score").answer(details(300, 5));
    client.frame();
    EXPECT_EQ(answered, 4);
    // The score's answer raises the highest tier from 3 to 5, and the prizes follow without a
    // second request for details.
    EXPECT_EQ(event->getPrizes().size(), 5u);
    EXPECT_EQ(client.server().count("gameevents/get_solo_details"), 1);

    // A secret tier unlocked, then a lower one that changes nothing.
    client.server().pushEvent("EVENT_SECRET_TIER_N_UNLOCK", {{"event_id", 7}, {"tier", 6}});
    client.frame();
    EXPECT_EQ(event->getPrizes().size(), 6u);
    client.server().pushEvent("EVENT_SECRET_TIER_N_UNLOCK", {{"event_id", 7}, {"tier", 4}});
    client.frame();
    EXPECT_EQ(event->highestTierUnlocked(), 6);
}

TEST_F(SoloEventsTest, OnlyAnInfernoEventShowsEveryTierOnceTheLastIsUnlocked) {
    struct Case {
        int type;
        int highest;
        int publicTiers;
        std::size_t shown;
    };
    // Each answer lists 12 prizes while 10 tiers are defined. The larger of the highest and the
    // public tier is shown: 10 and 3 give 10, 2 and 4 give 4. The inferno event with tier 10
    // unlocked shows all 12 instead.
    const Case cases[] = {
        {GameEvents::kIsInfernoSoloEvent, 10, 3, 12},
        {GameEvents::kIsSoloEvent, 10, 3, 10},
        {GameEvents::kIsSoloEvent, 2, 4, 4},
        {GameEvents::kIsSoloEvent, 0, 0, 0},
    };
    int id = 20;
    for (const Case& each : cases) {
        const Ref<GameEventSolo> event =
            matched(++id, {{"event_type", each.type}, {"public_tiers", each.publicTiers}, {"defined_tiers", 10}});
        // Neither a page nor callbacks are given; the answer must still reach the event.
        event->fetchDetails(nullptr, {}, {});
        client.server().next("gameevents/get_solo_details").answer(details(0, each.highest, 12));
        client.frame();
        EXPECT_EQ(event->getPrizes().size(), each.shown) << each.type << " " << each.highest;
        EXPECT_EQ(event->isMaxTierUnlocked(), each.shown == 12);
    }
}

TEST_F(SoloEventsTest, TheStatusIsPostedAtEachBoundaryWithoutTheServer) {
    std::vector<int> statuses;
    const Connection listening = ZRNotificationCenter::GetInstance().addObserver(
        GameEvents::kGameEventsStatusNotification, [&](const Notification& notification) {
            EXPECT_TRUE(notification.userInfo["is_solo_event"_k].truthy());
            statuses.push_back(notification.userInfo["event_status"_k].integer());
        });
    // The event is never matched here, and its three boundaries still post 0, 1 and 2, one for
    // each step of ten seconds.
    syncSolo(3, {{"visible_ts", kNow + 10}, {"start_ts", kNow + 20}, {"end_ts", kNow + 30}});
    client.advance(10);
    client.advance(10);
    client.advance(10);
    EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2}));
    // A change that moves no time posts no status.
    syncRecord("GameEventSolo", "3", {{"difficulty", 2}});
    EXPECT_EQ(statuses.size(), 3u);
}

TEST_F(SoloEventsTest, ThemesAndFilterGroupsOfAnEvent) {
    const Ref<GameEventSolo> event = matched(4, {{"themes", Value::list({Value::list({{{"p", 11}}, 5, {{"h", 42}}})})},
                                                 {"filter_group_ids", Value::list()}});
    // The 42 sits in an inner list behind a bare 5, so the search goes into nested lists and
    // passes over entries that are not maps.
    EXPECT_EQ(event->getTheme(GameEventSolo::kThemeHeroSummon), 42);
    EXPECT_EQ(event->getTheme(GameEventSolo::kThemeProvinceMilestone), std::nullopt);
    // An empty list of groups falls back to the single group "1".
    EXPECT_TRUE(deepEqual(event->getFilterGroupIds(), Value::list({"1"})));
}

} // namespace
} // namespace veldrane
