/*
 * Drives event lookups, timing, team rules and detail requests through a simulated client and
 * checks what the static queries return. Each test syncs records into the client, moves its clock
 * where time matters, and then queries; times are offsets from kNow, so a test reads as distances
 * from the present. Requests follow a fixed path: the call is made, the fake server answers or
 * fails it, and a client frame runs before the callbacks are checked. The event lists are shared
 * between lookups, so results are copied to plain ids before they are compared.
 */
#include "game/events/GameEvents.h"
#include "../city/CityFixture.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/world/provinces/Province.h"

namespace veldrane {
namespace {

// GoogleTest builds a new fixture for each test, so the collected statuses and their observer
// start fresh each time.
class GameEventsTest : public CityFixture {
protected:
    /// An event of province 1 (the city's), on team 0 unless told.
    static void syncEvent(int id, const Value& fields) {
        // The defaults describe an event that became visible and started ten seconds ago and has
        // an hour left, so a test names just the fields it is about.
        Value all{{"event_id", id},
                  {"event_type", GameEvents::kIsSoloEvent},
                  {"province_teams", {{"1", 0}}},
                  {"first_visible", kNow - 10},
                  {"start_time", kNow - 10},
                  {"end_time", kNow + 3600}};
        // An override replaces the whole value under its key. Passing province_teams as {"2": 1}
        // therefore leaves no entry for province 1 instead of adding a second one.
        for (const auto& [key, value] : fields.fields())
            all.set(key, value);
        syncRecord("gameevents", std::to_string(id), all);
    }

    // Keeps the list's order, so comparing the result checks sorting as well as membership. The
    // copy also stays valid when a later lookup refills the shared lists.
    static std::vector<int> ids(const GameEvents::List& list) {
        std::vector<int> found;
        for (const Ref<GameEvents>& event : list)
            found.push_back(event->event_id());
        return found;
    }

    std::vector<Value> statuses;
    // Declared after statuses on purpose: members are destroyed in reverse order, so the
    // connection goes before the vector its callback writes to.
    Connection statusObserver = ZRNotificationCenter::GetInstance().addObserver(
        GameEvents::kGameEventsStatusNotification,
        [this](const Notification& notification) { statuses.push_back(notification.userInfo["event_status"_k]); });
};

// Active here does not mean started: event 1 begins in 50 seconds and is still listed. Event 3 is
// dropped for status 0, event 4 for having no team for province 1, and event 5 because an end time
// equal to now counts as ended. Events 2 and 9 start together and come out as 2, 9, ahead of the
// later event 1.
TEST_F(GameEventsTest, ActiveEventsAreEnabledUnendedAndInTheProvinceInStartOrder) {
    syncEvent(1, {{"start_time", kNow + 50}});
    syncEvent(2, {{"start_time", kNow - 5}});
    syncEvent(3, {{"status", 0}});
    syncEvent(4, {{"province_teams", {{"2", 1}}}});
    syncEvent(5, {{"end_time", kNow}});
    syncEvent(6, {{"event_type", 14}});
    syncEvent(7, {{"event_type", GameEvents::kIsMultiplierChestEvent}});
    // With an empty team map this event would fail the province check that drops event 4, yet it
    // is listed, so this type does not need a team for the city's province.
    syncEvent(8, {{"event_type", GameEvents::kIsTreasureKingdomSoloEvent}, {"province_teams", Value::map()}});
    syncEvent(9, {{"start_time", kNow - 5}});

    EXPECT_EQ(ids(GameEvents::getActiveEvents("solo")), (std::vector<int>{2, 9, 1}));
    EXPECT_EQ(ids(GameEvents::getActiveEvents("treasure_kingdom_solo")), std::vector<int>{8});
    // Must stay a reference: the checks further down watch these same lists being emptied by
    // another lookup, which a copy would not show.
    const GameEvents::ActiveEvents& all = GameEvents::getActiveEvents();
    ASSERT_NE(all.byName("multiplier_chest"), nullptr);
    EXPECT_EQ(ids(*all.byName("multiplier_chest")), std::vector<int>{7});
    EXPECT_EQ(GameEvents::Get("7")->text("icon"_k), "event_multiplier_chest_icon.png");
    // A type without a name gives an empty string, both from the static lookup and from the event
    // itself.
    EXPECT_EQ(GameEvents::getTypeName(14), "");
    EXPECT_EQ(GameEvents::Get("6")->getEventTypeName(), "");

    // The lists are shared: a lookup of one type empties the others.
    EXPECT_EQ(all.byName("solo")->size(), 3u);
    GameEvents::getActiveEvents("market");
    EXPECT_TRUE(all.byName("solo")->empty());
    EXPECT_TRUE(GameEvents::getActiveEvents("no_such_type").empty());
}

// Two boundaries differ at the exact start second: isRunning already accepts it, while
// getFirstActiveEventByType needs the clock to be past it. getFirstEventByType ignores the start
// altogether.
TEST_F(GameEventsTest, TheFirstActiveEventRunsStrictlyBetweenItsTimes) {
    syncEvent(1, {{"start_time", kNow}});
    syncEvent(2, {{"start_time", kNow + 30}});
    EXPECT_TRUE(GameEvents::Get("1")->isRunning());
    EXPECT_EQ(GameEvents::getFirstEventByType("solo")->event_id(), 1);
    EXPECT_FALSE(GameEvents::getFirstActiveEventByType("solo"));
    client.advance(1);
    EXPECT_EQ(GameEvents::getFirstActiveEventByType("solo")->event_id(), 1);
    // Syncs one field of an existing record. Ending event 1 at the current second is enough to end
    // it, and the first event becomes 2, although that one has not started.
    syncRecord("gameevents", "1", {{"end_time", serverTime()}});
    EXPECT_TRUE(GameEvents::Get("1")->isEnded());
    EXPECT_EQ(GameEvents::getFirstEventByType("solo")->event_id(), 2);
}

TEST_F(GameEventsTest, VisibleEventsAndTheShortestCountdown) {
    syncEvent(1, {});
    syncEvent(2, {{"first_visible", kNow + 300}});
    syncEvent(3, {{"first_visible", kNow + 120}, {"event_type", GameEvents::kIsAllianceEvent}});
    syncEvent(4, {{"first_visible", kNow + 600}});
    syncEvent(5, {{"first_visible", kNow + 60}, {"client_visibility", 0}});
    syncEvent(6, {{"client_visibility", 0}});
    // Candidates for the countdown are 300, 120 and 600 seconds. Event 5 would give 60 but is
    // hidden by client_visibility, so 120 wins; restricting the type to solo drops the alliance
    // event and leaves 300.
    GameEvents::Visible visible = GameEvents::GetVisibleEventOrCountdown();
    EXPECT_EQ(ids(visible.events), std::vector<int>{1});
    EXPECT_EQ(visible.countdown, 120);
    EXPECT_EQ(GameEvents::GetVisibleEventOrCountdown("solo").countdown, 300);

    // A battle arena shows only arena events, and still counts down to the others.
    syncRecord("Province", "1", {{"status", Province::kStatusBattleArena}});
    visible = GameEvents::GetVisibleEventOrCountdown();
    EXPECT_TRUE(visible.events.empty());
    EXPECT_EQ(visible.countdown, 120);
}

TEST_F(GameEventsTest, TheCountdownRunsToTheStartThenToTheEndAndStopsAtNought) {
    syncEvent(1, {{"start_time", kNow + 90}, {"end_time", kNow + 3600}});
    const Ref<GameEvents> event = GameEvents::getFirstEventByType("solo");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getCountdownTime(), 90);
    EXPECT_EQ(event->getCountdownText(), "Starts in");
    // The clock is now at kNow + 100, past the start at 90, so the countdown switches to the end:
    // 3600 - 100 = 3500. The next skip reaches 4100, beyond the end, and the result is held at 0
    // instead of going to -500.
    client.skip(100);
    EXPECT_EQ(event->getCountdownTime(), 3500);
    EXPECT_EQ(event->getCountdownText(), "Ends in");
    client.skip(4000);
    EXPECT_EQ(event->getCountdownTime(), 0);
}

TEST_F(GameEventsTest, AStatusIsPostedAtEachBoundaryAndAfterEveryUpdate) {
    syncEvent(1, {{"first_visible", kNow + 10}, {"start_time", kNow + 20}, {"end_time", kNow + 30}});
    // The first boundary is still ten seconds away, so nothing may be posted yet. Each advance
    // below then lands exactly on one boundary, in the order visible, start, end.
    EXPECT_TRUE(statuses.empty());
    client.advance(10);
    client.advance(10);
    client.advance(10);
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].integer(), GameEvents::kGameEventsVisible);
    EXPECT_EQ(statuses[1].integer(), GameEvents::kGameEventsActive);
    EXPECT_EQ(statuses[2].integer(), GameEvents::kGameEventsEnd);

    statuses.clear();
    // The second sync repeats the first unchanged and still posts. Both posts carry -1 in place of
    // a boundary status.
    syncRecord("gameevents", "2", {{"event_id", 2}});
    syncRecord("gameevents", "2", {{"event_id", 2}});
    EXPECT_EQ(statuses, (std::vector<Value>{-1, -1}));
}

TEST_F(GameEventsTest, AKingdomTeamOfTheCitysProvinceMakesAnArenaEvent) {
    syncEvent(1, {{"event_type", GameEvents::kIsProvinceEvent}, {"province_teams", {{"1", 2}}}, {"difficulty", 3}});
    syncEvent(2, {{"event_type", GameEvents::kIsProvinceEvent}, {"province_teams", {{"1", 2}}}});
    syncEvent(3, {{"event_type", GameEvents::kIsAllianceEvent}, {"is_global_event", 1}});
    EXPECT_TRUE(GameEvents::Get("1")->isArenaEvent());
    // The icon name ends in the difficulty, 3 here. Event 2 differs just in having no difficulty
    // and gets an empty name.
    EXPECT_EQ(GameEvents::Get("1")->getIconWithEventType(), "event_battle_icon_3.png");
    EXPECT_EQ(GameEvents::Get("2")->getIconWithEventType(), "");
    EXPECT_EQ(GameEvents::Get("3")->getIconWithEventType(), "alliance_events_global_icon.png");
    EXPECT_EQ(GameEvents::getComponentFromType(6), GameEvents::kProvinceEventComponent);
    EXPECT_TRUE(GameEvents::isSoloComponent(GameEvents::kIsCityMarketEvent));
    // Only the leading battlearena_ is cut, so the later underscore in inferno_solo survives; a
    // name without that prefix comes back unchanged.
    EXPECT_EQ(GameEvents::getIDFromType("battlearena_inferno_solo"), "inferno_solo");
    EXPECT_EQ(GameEvents::getIDFromType("battlearena_3"), "3");
    EXPECT_EQ(GameEvents::getIDFromType("solo"), "solo");
}

TEST_F(GameEventsTest, TeamsDecideEnemiesAndTeleports) {
    struct Case {
        const char* name;
        bool oneWay;
        Value teams;
        bool against;
        bool fromFirst;
        bool fromSecond;
    };
    // The three flags are the expected isAgainst(1, 2), canTeleport(1, 2) and canTeleport(2, 1).
    // Two-way travel needs a side for both provinces, and the same side will do. One-way travel
    // runs from side 1 to side 2 and never back. Provinces are enemies when both have sides and
    // the sides differ.
    const Case cases[] = {
        {"two-way, sides 1 and 2", false, {{"1", 1}, {"2", 2}}, true, true, true},
        {"two-way, one side", false, {{"1", 2}, {"2", 2}}, false, true, true},
        {"two-way, no side for 2", false, {{"1", 2}}, false, false, false},
        {"one-way, invaders and defenders", true, {{"1", 1}, {"2", 2}}, true, true, false},
        {"one-way, both invaders", true, {{"1", 1}, {"2", 1}}, false, false, false},
        {"one-way, into no side", true, {{"1", 1}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        syncEvent(1, {{"event_type", GameEvents::kIsProvinceEvent},
                      {"is_one_way_teleport", c.oneWay ? 1 : 0},
                      {"province_teams", c.teams}});
        EXPECT_EQ(GameEvents::isAgainst(1, 2), c.against);
        EXPECT_EQ(GameEvents::canTeleport(1, 2), c.fromFirst);
        EXPECT_EQ(GameEvents::canTeleport(2, 1), c.fromSecond);
        // Removes the event so that the next case starts from a new record and not from an update
        // of this one.
        deleteRecord("gameevents", "1");
    }

    // Turning teleports off leaves the enmity in place, so the two answers are decided separately.
    // The cases above leave this field out and still allow travel.
    syncEvent(1, {{"event_type", GameEvents::kIsProvinceEvent},
                  {"is_teleport_event", 0},
                  {"province_teams", {{"1", 1}, {"2", 2}}}});
    EXPECT_TRUE(GameEvents::isAgainst(1, 2));
    EXPECT_FALSE(GameEvents::canTeleport(1, 2));
    EXPECT_TRUE(GameEvents::DoesProvinceHaveActiveEvent(2, "province"));
    EXPECT_FALSE(GameEvents::DoesProvinceHaveActiveEvent(3, "province"));

    // The teams are unchanged; moving the start into the future is enough to end the enmity until
    // the event begins.
    syncRecord("gameevents", "1", {{"start_time", kNow + 10}});
    EXPECT_FALSE(GameEvents::isAgainst(1, 2));
}

TEST_F(GameEventsTest, KingshipMovesOnlyDuringTheFirstEventOfAType) {
    syncEvent(1, {{"start_time", kNow - 20}});
    syncEvent(2, {{"start_time", kNow - 10}, {"addition_value", {{"kingship", 1}}}});
    // Event 2 allows the transfer and is running, but event 1 started earlier and is the one
    // asked. Once event 1 gets the flag, the answer changes.
    EXPECT_FALSE(GameEvents::canTransferKingship());
    syncRecord("gameevents", "1", {{"addition_value", {{"kingship", 1}}}});
    EXPECT_TRUE(GameEvents::canTransferKingship());
}

TEST_F(GameEventsTest, AnAnnouncedTeamEventTypeOverridesTheLoginValue) {
    defineSheet("EmpireTeamEventType", R"([{"id": 5, "uid": "team_5"}, {"id": 7, "uid": "team_7"}])");
    syncRecord("empire", "1", {{"team_event_type_id", 5}});
    EXPECT_TRUE(EmpireTeamEventType::IsActiveEventId(5));
    // An announced 0 means no event: it replaces the login value 5 and does not fall back to it.
    client.server().pushEvent("EVENT_TEAMTYPE_ANNOUNCEMENT", {{"id", 0}});
    client.advance(0);
    EXPECT_EQ(EmpireTeamEventType::GetActiveEvent(), nullptr);
    client.server().pushEvent("EVENT_TEAMTYPE_ANNOUNCEMENT", {{"id", 7}});
    client.advance(0);
    EXPECT_TRUE(EmpireTeamEventType::IsActiveEventId(7));
    // Id 9 has no row in the sheet defined above, so announcing it does not make it active.
    client.server().pushEvent("EVENT_TEAMTYPE_ANNOUNCEMENT", {{"id", 9}});
    client.advance(0);
    EXPECT_FALSE(EmpireTeamEventType::IsActiveEventId(9));
}

TEST_F(GameEventsTest, DetailsComeOnceThenOnlyTheScoresAndPayoutsAreKeptPerComponent) {
    syncEvent(3, {{"event_type", GameEvents::kIsAllianceEvent}});
    const Ref<GameEvents> event = GameEvents::Get("3");
    ASSERT_TRUE(event);
    const Ref<UIDocument> page = screen.openMarkup("<body/>");
    int answered = 0;
    int refused = 0;
    int told = 0;
    const Connection listening = event->onTopMemberParticipants([&](const GameEvents&) { ++told; });
    // The same call is used throughout; which request it sends depends on whether the event
    // already holds its details.
    const auto fetch = [&] { event->fetchDetails(page.get(), [&] { ++answered; }, [&] { ++refused; }); };

    // A refused first fetch keeps nothing, so the next one asks for the details again.
    fetch();
    client.server().next("gameevents/get_event_info").fail("error_request_failed");
    client.frame();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(answered, 0);
    fetch();
    client.server()
        .next("gameevents/get_event_info")
        .answer({{"payouts", Value::list({{{"points", 10}}, {{"points", 50}}})},
                 {"alliance_score", 40},
                 {"battle_provinces", Value::list({1, 2})},
                 {"top_members", Value::list({"a"})}});
    client.frame();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(event->getPrizes().size(), 2u);
    EXPECT_EQ(event->getCurrentUserScoreWithMap(), 40);
    // The first full answer also contains top_members but does not notify the listener; the later
    // refresh does.
    EXPECT_EQ(told, 0);

    // Later fetches refresh the scores and top members only, and keep the battle provinces the reply lacks.
    fetch();
    // Still two, the refused request and the answered one: the third fetch went to the other
    // endpoint.
    EXPECT_EQ(client.server().count("gameevents/get_event_info"), 2);
    client.server()
        .next("gameevents/get_top_member_participants")
        .answer({{"alliance_score", 75}, {"top_members", Value::list({"a", "b"})}});
    client.frame();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(event->getCurrentUserScoreWithMap(), 75);
    EXPECT_EQ(event->details()["top_members"_k].size(), 2u);
    EXPECT_EQ(event->details()["battle_provinces"_k].size(), 2u);
    EXPECT_EQ(event->getPrizes().size(), 2u);

    // Leaderboard payouts are kept for the component asked last only.
    std::vector<Value> payouts;
    int asked = 0;
    const auto payoutsOf = [&](int component) {
        GameEvents::getAllEventLBPayouts(page.get(), 3, component,
                                         [&](const Value& reply) { payouts.push_back(reply); }, {});
        // This frame comes before the count is read, so that a new request, if there is one, shows
        // up. The server is answered only when the count has grown, because a kept reply sends
        // nothing to answer. The last frame delivers the answer.
        client.frame();
        if (client.server().count("gameevents/get_all_event_lb_payouts") > asked) {
            ++asked;
            client.server().next("gameevents/get_all_event_lb_payouts").answer({{"component", component}});
        }
        client.frame();
    };
    // The second call for 0 reuses the kept reply. Asking for 1 replaces it, so the last call for
    // 0 has to ask again: four replies delivered from three requests.
    payoutsOf(0);
    payoutsOf(0);
    payoutsOf(1);
    payoutsOf(0);
    ASSERT_EQ(payouts.size(), 4u);
    EXPECT_EQ(payouts[1]["component"_k].integer(), 0);
    EXPECT_EQ(payouts[2]["component"_k].integer(), 1);
    EXPECT_EQ(payouts[3]["component"_k].integer(), 0);
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace veldrane
