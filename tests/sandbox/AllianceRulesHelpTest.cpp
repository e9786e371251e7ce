/*
 * Plays requests from several players against one sandbox server and checks the error, the answer,
 * the stored records and the events that each step leaves behind. The tests own the time: they set
 * the shared clock by hand, and timed endings such as a finished job, a march's arrival or a
 * rally's departure are brought about by a server tick after the clock has passed them. Reading
 * events also uses them up, so a test reads and drops the old ones before the step it wants to
 * observe. Setup that play would take long to reach is written straight into the records through
 * test/set or a server change, and test/move has a player act on its own.
 */
#include "sandbox/rules/TutorialSteps.h"
#include "support/AllianceRules.h"

// The alliance's rules for help with running jobs, rallies on rivals and reinforcements.

namespace veldrane::sandbox {
namespace {

// Follows one help from its request to its reward. The order matters: the refusals before joining
// and for an idle building come first, then one help by the second player, and the loyalty which
// that help earned pays for the store checks at the end.
TEST_F(AllianceRulesTest, AHelpIsAskedOnceForARunningJobAndMembersShortenIt) {
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", 1}})),
              "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const int slot = startUpgrade("one", 1);
    int idle = 0;
    // Looks for a building that stands but has no end time, to ask help for a job that is not
    // running. Keys have the form of city, dot, slot, so dropping the first two characters of 1.12
    // leaves slot 12. The last match wins, and idle stays 0 if there is none.
    for (const auto& [key, building] : records(1, "building").fields())
        if (!building["ends"] && building["building_id"].integer() > 0)
            idle = Value(std::string_view(key).substr(2)).integer();
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", idle}})),
              "alliance_help_error_not_running");

    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})), "");
    // The first request still stands, so a second one for the same slot is refused instead of
    // opening another help that the members could answer again.
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})),
              "alliance_help_error_already_requested");
    const std::vector<Value> asked = events("two", "EVENT_ALLIANCE_HELP_REQUESTED");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["item_id"], slot);
    // The two lists differ by who asks: the ally sees the request, while the player who made it
    // gets an empty list, since nobody can help its own job.
    EXPECT_FALSE(dataOf(call("two", "alliance/get_alliance_help_list"))["help_requests"].empty());
    EXPECT_TRUE(dataOf(call("one", "alliance/get_alliance_help_list"))["help_requests"].empty());

    const std::string key = "1." + std::to_string(slot);
    // The end is read before the help so that the next check measures the help alone: one help
    // takes exactly 60 seconds off.
    const double ends = records(1, "building")[Key(key)]["ends"].number();
    ASSERT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 1);
    EXPECT_EQ(records(1, "building")[Key(key)]["ends"].number(), ends - 60);
    const std::vector<Value> helped = events("one", "EVENT_ALLIANCE_HELPED");
    ASSERT_EQ(helped.size(), 1u);
    // The help data is keyed by the help's id, which the ally learned from the request event; the
    // owner hears under the same id who helped.
    EXPECT_EQ(helped[0]["help_data"][Key(asked[0]["help_id"].text())]["helper_user_id"], 2);
    // A member helps a given request once, so the second sweep finds nothing left to do although
    // the job still runs.
    EXPECT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 0);

    // The help earned the helper loyalty, which the alliance's store takes and no more.
    const auto loyalty = [this] { return records(2, "empire")["1"]["loyalty"].number(); };
    ASSERT_EQ(loyalty(), 10);
    const Value storeItem = 4160;
    // Two of the item cost more than the 10 loyalty held. The single purchase that follows brings
    // 10 down to 0, so one item costs 10 and two would need 20.
    EXPECT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}, {"item_count", 2}})),
              "not_enough_resources");
    ASSERT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}})), "");
    EXPECT_EQ(loyalty(), 0);

    // Loyalty kept after leaving the alliance buys nothing there, neither bought outright nor bought to be used;
    // what the player bought as a member stays its own to use.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    // The balance was 0 after the purchase, so loyalty is written by hand. At 10 for an item, 50
    // would pay for five, which leaves the lost membership as the ground for the refusals below
    // and not the price.
    call("two", "test/set", {{"table", "empire"}, {"key", "1"}, {"record", json::encode({{"loyalty", 50}})}});
    ASSERT_EQ(loyalty(), 50);
    EXPECT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}})), "alliance_error_not_member");
    const std::string use = "inventory/use_resource_item_validate_bonus";
    // The one item bought as a member is used here, so the same request right after fails for want
    // of an item, and asking to buy it on use fails for want of an alliance. The untouched 50 at
    // the end shows that neither refusal took payment.
    ASSERT_EQ(errorOf(call("two", use, {{"item_id", storeItem}})), "");
    EXPECT_EQ(errorOf(call("two", use, {{"item_id", storeItem}})), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(errorOf(call("two", use, {{"item_id", storeItem}, {"buy", "1"}})), "alliance_error_not_member");
    EXPECT_EQ(loyalty(), 50);
}

// Six players share the alliance, one asking and five helping, because five helps are what uses a
// help up. Research and healing run side by side, so each member's turn has to serve both.
TEST_F(AllianceRulesTest, MembersHelpingOnTheirTurnShortenAResearchAndHealingUntilTheirHelpIsUsedUp) {
    const std::vector<std::string> members = {"two", "three", "four", "five", "six"};
    // Players that already have a session keep it. Opening another for them would replace the key
    // that their calls are made with.
    for (const std::string& name : members)
        if (!sessions.contains(name))
            sessions[name] = server->startSession(name)["session"]["key"].text();
    for (const std::string& name : std::vector<std::string>{"one", "two", "three", "four", "five", "six"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // An hour leaves ample room for the five helps, which together take 300 seconds, so neither
    // job ends early and takes its help away before the count is reached.
    const double ends = clock + 3600;
    // The research holds its end twice, as ends and as completion_time. Both are written with the
    // same value because a help has to move both, which is checked below.
    call("one", "test/set",
         {{"table", "research"},
          {"key", "40"},
          {"record",
           json::encode(
               {{"level", 2}, {"starts", clock}, {"ends", ends}, {"start_time", clock}, {"completion_time", ends}})}});
    // The healing is stored under key 1 but takes place at location 2. A help for healing names
    // the location, so item 3 is refused and item 2 is accepted.
    call("one", "test/set",
         {{"table", "healing"},
          {"key", "1"},
          {"record", json::encode({{"location", 2}, {"count", 5}, {"starts", clock}, {"ends", ends}})}});
    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 2}, {"item_id", 40}})), "");
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 4}, {"item_id", 3}})),
              "alliance_help_error_not_running")
        << "the city heals at another place";
    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 4}, {"item_id", 2}})), "");
    // Drops what the owner has heard so far, so that the counts gathered below come from the
    // second player's turn alone.
    events("one", "EVENT_ALLIANCE_HELPED");

    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "help_members"}})), "");
    EXPECT_EQ(records(1, "research")["40"]["ends"].number(), ends - 60);
    EXPECT_EQ(records(1, "research")["40"]["completion_time"].number(), ends - 60);
    EXPECT_EQ(records(1, "healing")["1"]["ends"].number(), ends - 60);
    // Gathers the counts by help id over all events, so the checks hold whether the two helps were
    // reported together or one by one. An id joins owner, help type and item: 1_2_40 is user 1's
    // help of type 2 for item 40.
    Value counts = Value::map();
    for (const Value& helped : events("one", "EVENT_ALLIANCE_HELPED"))
        for (const auto& [helpId, count] : helped["help_data"].fields())
            counts.set(Key(helpId), count);
    EXPECT_EQ(counts["1_2_40"]["help_count"], 1);
    EXPECT_EQ(counts["1_2_40"]["helper_user_id"], 2);
    EXPECT_EQ(counts["1_4_2"]["help_count"], 1);

    // Starts at 1 because the member at index 0, player two, has already helped. The four
    // remaining turns bring each help to five.
    for (std::size_t turn = 1; turn < members.size(); ++turn)
        ASSERT_EQ(errorOf(call(members[turn], "test/move", {{"move", "help_members"}})), "");
    EXPECT_EQ(records(1, "research")["40"]["ends"].number(), ends - 5 * 60);
    const std::vector<Value> complete = events("one", "EVENT_ALLIANCE_HELP_OWNER_COMPLETE");
    ASSERT_EQ(complete.size(), 2u) << "five helps use each help up";
    // A set, since the two completions may come in either order; it also shows that they belong to
    // different helps and not to one reported twice.
    std::set<int> types;
    for (const Value& done : complete)
        types.insert(done["help_type"].integer());
    EXPECT_EQ(types, (std::set<int>{2, 4}));
    // The members hear of the end as well as the owner, one event for each of the two helps.
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_HELP_FINISHED").size(), 2u);
}

/// A job of each kind that allies may help with, and how the test ends it and begins the next one in its place.
struct HelpedJob {
    // Names the row in a failure's trace and decides nothing.
    const char* kind;
    // Picks the branch in the begin, cancel and ends helpers: 1 is a building, 2 a research, and
    // anything else is taken as healing, for which the rows use 4. It is also the middle part of
    // the help's id.
    int helpType;
    // The text by which the speed-up request names the same kind of job.
    const char* speedupType;
};

// Guards the tie between a help and the one job it was asked for. A help is identified by owner,
// type and item, so two jobs in a row at the same place share an id, and nothing but the end of
// the first help keeps it from being taken for the second job's.
TEST_F(AllianceRulesTest, AJobIsHelpedOnceHoweverItIsSpedUpAndItsHelpEndsWithIt) {
    for (const char* name : {"one", "two"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Starting and cancelling an upgrade yields a slot that can be upgraded and leaves it idle, so
    // that the first row can begin its own job there like the others.
    const int slot = startUpgrade("one", 1);
    ASSERT_EQ(errorOf(call("one", "city/cancel", {{"slot_id", slot}})), "");
    // Writes one record of player one. The helper returns nothing, as the ASSERT macros require of
    // the function they stand in.
    const auto set = [&](const char* table, const char* key, const Value& record) {
        ASSERT_EQ(errorOf(call("one", "test/set", {{"table", table}, {"key", key}, {"record", json::encode(record)}})),
                  "");
    };
    // The next job in the same place, begun at once, before anything lists the alliance's helps.
    const auto begin = [&](const HelpedJob& job) {
        if (job.helpType == 1) {
            ASSERT_EQ(errorOf(call("one", "city/upgrade", {{"slot_id", slot}})), "");
            // Long enough to outlast a speed-up.
            set("building", ("1." + std::to_string(slot)).c_str(), {{"ends", clock + 3600}});
        } else if (job.helpType == 2) {
            set("research", "1001",
                {{"level", 2},
                 {"starts", clock},
                 {"ends", clock + 3600},
                 {"start_time", clock},
                 {"completion_time", clock + 3600},
                 {"city", "1"}});
        } else {
            set("healing", "1", {{"location", 2}, {"count", 5}, {"starts", clock}, {"ends", clock + 3600}});
        }
    };
    // Returns the error text instead of asserting, so the caller can assert on it and the test
    // itself stops when a job cannot be cancelled.
    const auto cancel = [&](const HelpedJob& job) {
        if (job.helpType == 1)
            return errorOf(call("one", "city/cancel", {{"slot_id", slot}}));
        if (job.helpType == 2)
            return errorOf(call("one", "city/cancel_research", {{"research_id", 1001}}));
        return errorOf(call("one", "city/cancel_healing"));
    };
    // Reads the end from the stored record. The keys differ from the item ids used in requests: a
    // building is found under city and slot, and the healing under 1 although its help names
    // location 2.
    const auto ends = [&](const HelpedJob& job) {
        if (job.helpType == 1)
            return records(1, "building")[Key("1." + std::to_string(slot))]["ends"].number();
        return records(1, job.helpType == 2 ? "research" : "healing")[job.helpType == 2 ? "1001" : "1"]["ends"]
            .number();
    };
    set("EmpireInventory", "101", {{"item_id", 101}, {"item_count", 10}});
    events("two", "EVENT_ALLIANCE_HELP_FINISHED");

    for (const HelpedJob& job : {HelpedJob{"building", 1, "Building"}, HelpedJob{"research", 2, "Research"},
                                 HelpedJob{"healing", 4, "Healing"}}) {
        SCOPED_TRACE(job.kind);
        // The item is the slot for a building, the research's id for a research and the location
        // for healing, which gives ids such as 1_2_1001 and 1_4_2.
        const int item = job.helpType == 1 ? slot : job.helpType == 2 ? 1001 : 2;
        const std::string helpId = "1_" + std::to_string(job.helpType) + "_" + std::to_string(item);
        const Value ask = {{"help_type", job.helpType}, {"item_id", item}};
        begin(job);
        ASSERT_EQ(errorOf(call("one", "alliance/help_request", ask)), "");
        ASSERT_EQ(errorOf(call("one", "speedup_inventory/use_speedup_item",
                               {{"item_id", 101}, {"speedup_type", job.speedupType}, {"speedup_target", item}})),
                  "");
        // The speed-up changed the job's end, so a help tied to the end time would look like
        // another job's here. The refusal shows that the help still belongs to the running job.
        EXPECT_EQ(errorOf(call("one", "alliance/help_request", ask)), "alliance_help_error_already_requested")
            << "a speed-up leaves the job the one that asked";

        ASSERT_EQ(cancel(job), "");
        // The next job begins with no listing and no tick in between, so nothing but the
        // cancelling and the new start can have removed the old help.
        begin(job);
        bool finished = false;
        // Matches by id because this read may also return the end of the previous row's second
        // help, which was cancelled at the bottom of the loop.
        for (const Value& done : events("two", "EVENT_ALLIANCE_HELP_FINISHED"))
            finished = finished || done["help_id"] == helpId;
        EXPECT_TRUE(finished) << "the help ended with its job";
        // Taken before the sweep, so the two checks after it show both that no help was counted
        // and that the new job's end did not move.
        const double next = ends(job);
        EXPECT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 0) << "the old help is not the next job's";
        EXPECT_EQ(ends(job), next);

        // The same request that was refused a moment ago now passes, since it opens a help for the
        // new job; one sweep then takes 60 seconds off that job.
        ASSERT_EQ(errorOf(call("one", "alliance/help_request", ask)), "") << "the next job asks for itself";
        EXPECT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 1);
        EXPECT_EQ(ends(job), next - 60);
        ASSERT_EQ(cancel(job), "");
    }

    // Training asks for no help, whatever it names.
    set("training", "1.0.9", {{"unit_id", 1}, {"count", 5}, {"location", 0}, {"starts", clock}, {"ends", clock + 600}});
    // The training is stored with location 0 and the requests name item 0, so a match is there to
    // be found; the help type alone must lead to the refusal, whichever of the three is tried.
    for (const int type : {0, 3, 5})
        EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", type}, {"item_id", 0}})),
                  "alliance_help_error_not_running")
            << type;
}

// Covers a help whose owner goes quiet: the tick must end it, at the job's current end. The help
// received first moves that end by a minute, so a timer left at the end known when help was asked
// would show up as a wrong time.
TEST_F(AllianceRulesTest, AHelpLeavesTheListsWhenItsJobEndsWhileItsOwnerIsAway) {
    for (const char* name : {"one", "two"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const int slot = startUpgrade("one", 1);
    const std::string building = "1." + std::to_string(slot);
    ASSERT_EQ(
        errorOf(call("one", "test/set",
                     {{"table", "building"}, {"key", building}, {"record", json::encode({{"ends", clock + 3600}})}})),
        "");
    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})), "");
    ASSERT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 1);
    // The help shortened the job: it ends by the shortened time, not by the one it had when it asked.
    const double ends = records(1, "building")[Key(building)]["ends"].number();
    // With 3600 seconds set and 60 taken off, 3540 remain.
    ASSERT_EQ(ends, clock + 3600 - 60);

    // From here the owner makes no call, and nobody lists the alliance's helps.
    const auto finishedTimes = [&] {
        server->tick();
        int times = 0;
        for (const Value& done : events("two", "EVENT_ALLIANCE_HELP_FINISHED"))
            times += done["help_id"] == "1_1_" + std::to_string(slot);
        return times;
    };
    clock = ends - 1;
    EXPECT_EQ(finishedTimes(), 0) << "the job still runs";
    clock = ends + 1;
    EXPECT_EQ(finishedTimes(), 1) << "the job's timer ended it";
    // The end known when help was asked lies 60 seconds after the current one. Going 120 past it
    // crosses both, so a second timer still waiting there would report the help again.
    clock = ends + 120;
    EXPECT_EQ(finishedTimes(), 0) << "a help ends once";
    // Listing comes last: had it come earlier, the list request could have been what removed the
    // help, and the tick would have proved nothing.
    EXPECT_TRUE(dataOf(call("two", "alliance/get_alliance_help_list"))["help_requests"].empty());
}

// Does for the owner's own actions what the previous test does for a helper's: cancelling or
// speeding up moves the end, and the help has to follow it without a later call from the owner.
TEST_F(AllianceRulesTest, AHelpEndsWithAJobThatItsOwnerSpedUpOrCancelledBeforeGoingAway) {
    for (const char* name : {"one", "two"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("one", "test/set",
                           {{"table", "EmpireInventory"},
                            {"key", "101"},
                            {"record", json::encode({{"item_id", 101}, {"item_count", 10}})}})),
              "");
    const int slot = startUpgrade("one", 1);
    const std::string building = "1." + std::to_string(slot);
    const std::string helpId = "1_1_" + std::to_string(slot);
    const auto finishedTimes = [&] {
        server->tick();
        int times = 0;
        for (const Value& done : events("two", "EVENT_ALLIANCE_HELP_FINISHED"))
            times += done["help_id"] == helpId;
        return times;
    };
    // Each way the owner may bring the job's end forward, then make no further call.
    for (const bool cancels : {true, false}) {
        SCOPED_TRACE(cancels ? "cancelled" : "sped up");
        if (!cancels)
            ASSERT_EQ(errorOf(call("one", "city/upgrade", {{"slot_id", slot}})), "");
        // The speed-up of a minute brings the end well before the old one, which the clock then never reaches.
        const double oldEnd = clock + 150;
        ASSERT_EQ(
            errorOf(call("one", "test/set",
                         {{"table", "building"}, {"key", building}, {"record", json::encode({{"ends", oldEnd}})}})),
            "");
        ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})), "");
        // Drops ends reported earlier. The second pass uses the same help id as the first, so a
        // leftover event would be counted as its own.
        events("two", "EVENT_ALLIANCE_HELP_FINISHED");
        ASSERT_EQ(
            errorOf(call("one", cancels ? "city/cancel" : "speedup_inventory/use_speedup_item",
                         cancels ? Value{{"slot_id", slot}}
                                 : Value{{"item_id", 101}, {"speedup_type", "Building"}, {"speedup_target", slot}})),
            "");
        // A cancelled job has no end left to read, so the current time stands in for it. The two
        // assertions that follow keep the end between now and a minute before the old one, which
        // the timing of the check relies on.
        const double ends = cancels ? clock : records(1, "building")[Key(building)]["ends"].number();
        ASSERT_LE(ends, oldEnd - 60);
        ASSERT_GE(ends, clock);
        clock = ends + 1;
        EXPECT_EQ(finishedTimes(), 1) << "the help ended once, with the job and not at its old end";
        EXPECT_TRUE(dataOf(call("two", "alliance/get_alliance_help_list"))["help_requests"].empty());
    }
}

/// The allies' lesson gives a help of its own to the job that the player asked help for: the job's end comes forward,
/// and the asked help leaves every list with the job, once, while its owner is away; a job that the free help ends
/// takes its help along at once.
TEST_F(AllianceRulesTest, TheLessonsFreeHelpBringsTheJobsEndForwardAndItsAskedHelpEndsWithIt) {
    for (const char* name : {"one", "two"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    struct Case {
        const char* owner;
        // The id under which the owner's records are read, and the first part of the help's id.
        int userId;
        // The ally whose events and list are watched, since the owner is to stay silent after the
        // lesson.
        const char* member;
        // Seconds the job has left when help is asked. The lesson takes off 60, so 150 leaves 90
        // and the job runs on, while 30 is used up and the job ends within the request.
        double left;
    };
    // The lesson gives its help once a player, so each case is another player's.
    for (const Case& each : {Case{"one", 1, "two", 150}, Case{"two", 2, "one", 30}}) {
        SCOPED_TRACE(each.owner);
        const int slot = startUpgrade(each.owner, each.userId);
        const std::string building = "1." + std::to_string(slot);
        const std::string helpId = std::to_string(each.userId) + "_1_" + std::to_string(slot);
        // Unlike its namesakes in the tests above it does not tick, because the short job must
        // lose its help through the lesson's request alone.
        const auto finishedTimes = [&] {
            int times = 0;
            for (const Value& done : events(each.member, "EVENT_ALLIANCE_HELP_FINISHED"))
                times += done["help_id"] == helpId;
            return times;
        };
        const double oldEnd = clock + each.left;
        ASSERT_EQ(
            errorOf(call(each.owner, "test/set",
                         {{"table", "building"}, {"key", building}, {"record", json::encode({{"ends", oldEnd}})}})),
            "");
        ASSERT_EQ(errorOf(call(each.owner, "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})), "");
        // Called for its side effect: it uses up the ends already reported, and the count is of no
        // interest.
        finishedTimes();
        ASSERT_EQ(errorOf(call(each.owner, "tutorial/free_alliance_help",
                               {{"slice_id", tutorial::kAlliesHelpSlice},
                                {"step_id", tutorial::kFreeHelpStep},
                                {"help_type", 1},
                                {"item_id", slot}})),
                  "");
        // Only the long job needs time to pass. For the short one the clock stays where it is, so
        // the single end counted below can have come from nothing but the free help.
        if (each.left > 60) {
            const double ends = records(each.userId, "building")[Key(building)]["ends"].number();
            ASSERT_EQ(ends, oldEnd - 60);
            EXPECT_EQ(finishedTimes(), 0) << "the job still runs";
            clock = ends + 1;
            server->tick();
        }
        EXPECT_EQ(finishedTimes(), 1) << "the help ended once, with the job and not at its old end";
        EXPECT_TRUE(dataOf(call(each.member, "alliance/get_alliance_help_list"))["help_requests"].empty());
        // Moves past the old end, so that the next player's case starts after everything this one
        // had scheduled.
        clock = oldEnd + 1;
    }
}

// An upgrade made as a move asks for help by itself when there is an alliance to ask. Player two
// goes first without one, which shows that the upgrade itself does not depend on the request.
TEST_F(AllianceRulesTest, AMemberThatBeginsAnUpgradeAsksItsAllianceForHelpAndAPlayerWithoutOneDoesNot) {
    // Each city has its stronghold alone to raise, which the move then chooses.
    for (const int userId : {1, 2})
        server->change(userId, [](Call& change) {
            // Marks each building except the one with building id 1 as already upgrading, so the
            // move has a single choice left and both players raise the same kind of building.
            for (const auto& [key, building] : change.player.records("building").fields())
                if (building["building_id"].integer() != 1)
                    change.player.set("building", key, {{"action", "upgrade"}});
        });
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "upgrade"}})), "");
    EXPECT_TRUE(events("two", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP").empty()) << "no alliance to ask";

    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "upgrade"}})), "");
    const std::vector<Value> asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(asked.size(), 1u) << "the upgrade asked for no help";
    EXPECT_EQ(asked[0]["help_type"], 1);
    // The event shows that the owner was told; asking again for the same item shows that the help
    // was entered too, since the request is refused as a repeat.
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", asked[0]["item_id"]}})),
              "alliance_help_error_already_requested");
}

// Takes three rallies in a row through their three ways to go: sent off early by the leader, sent
// off by the tick when the gathering is over, and called off. Each must be gone before the next
// can begin, as a player leads one at a time.
TEST_F(AllianceRulesTest, ARallyOnARivalReachesBothSidesMarchesAtOnceOnAttackNowAndEnds) {
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Player two founds an alliance of its own, which makes it a rival that can be rallied on and
    // gives the defending side members to inform.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    events("two", "EVENT_ALLIANCE_CREATED");
    // No rally falls on a new player under its shield.
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "alliancewar_error_no_target");
    clock += kNewPlayerShield + 1;
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    const std::vector<Value> began = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    // The role is told from the receiver's side: the attacker reads 1 and the defender 2 for the
    // same rally. The war list uses the same numbers as its keys.
    EXPECT_EQ(began[0]["role"], 1);
    EXPECT_EQ(began[0]["defender"]["user_id"], 2);
    EXPECT_EQ(began[0]["attacker"]["home_province_id"], records(1, "empire")["1"]["home_province_id"])
        << "a member of the same home province may join";
    EXPECT_EQ(began[0]["shared_counts"]["alliance_war_attack"], 1);
    const std::vector<Value> defended = events("two", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(defended.size(), 1u);
    EXPECT_EQ(defended[0]["role"], 2);
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_list"))["2"].size(), 1u);
    const Value warId = began[0]["war_id"];
    const Value info =
        dataOf(call("one", "alliancewar/get_war_info", {{"war_id", warId}, {"attacker_id", began[0]["alliance_id"]}}));
    EXPECT_EQ(info["war_key"], began[0]["war_key"]);
    const Value asked = {{"war_id", warId}, {"attacker_id", began[0]["alliance_id"]}};
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["role"], 2);
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    EXPECT_EQ(errorOf(call("three", "alliancewar/get_war_info", asked)), "alliancewar_error_war_not_found")
        << "a player on neither side learns nothing of the rally";

    // The defender can look at the rally but not command it, and the answer is the same as for a
    // rally that does not exist.
    EXPECT_EQ(errorOf(call("two", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_error_war_not_found");
    // Without a bonus that shortens the gathering the rally waits for its time; with too small a one, too.
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_attack_now_too_early");
    // The bonus takes off half of the gathering, and none of it has passed yet, so the other half
    // is still missing and the order is refused again.
    shortenRallies("one", 0.5);
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_attack_now_too_early");
    EXPECT_TRUE(events("one", "EVENT_WAR_RALLY_UPDATE").empty()) << "a refused request sends no rally on its way";
    // The length comes from the rally's own timer, so the test holds for whatever time it gathers.
    // For 300 seconds, 150 pass here and the bonus covers the other 150, which is just enough.
    const double gathering = info["timer_end"].number() - info["timer_start"].number();
    clock += gathering / 2;
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "")
        << "half the gathering is over, and the bonus takes off the other half";
    const std::vector<Value> marched = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(marched.size(), 1u);
    EXPECT_EQ(marched[0]["state"], 2);
    EXPECT_GT(marched[0]["timer_length"].number(), 0) << "the rally takes its march's time to the target";
    // The rally has left its gathering, so a second order gets an error of its own and not the one
    // for being too early.
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})),
              "alliancewar_attack_now_rally_started");

    // The kingdom's tick fights and ends it, whoever calls.
    clock += marched[0]["timer_length"].number() + 1;
    server->tick();
    EXPECT_EQ(events("two", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());

    // A player leads one rally at a time, and may lead another once it has ended. A rally whose gathering ends marches
    // on the tick.
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "alliancewar_error_already_rallying");
    const std::size_t updates = events("one", "EVENT_WAR_RALLY_UPDATE").size();
    // Passes the end of the gathering with no order from the leader. The tick alone must send the
    // rally off, and it goes by its full time, since the bonus counts only when the leader asks.
    clock += 301;
    server->tick();
    const std::vector<Value> setOut = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(setOut.size(), updates + 1);
    // The march's time is counted from the tick that sent the rally off, and the clock has not
    // moved since, so one second more than its length is past the arrival.
    clock += setOut.back()["timer_length"].number() + 1;
    server->tick();
    EXPECT_EQ(events("two", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());

    // The leader calls off a gathering rally, which no one else may do, and both sides hear that it was called off.
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    const std::vector<Value> third = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_FALSE(third.empty());
    // Takes the last event because the second rally's beginning was not read before and comes back
    // in the same list.
    const Value calledOff = {{"alliance_id", third.back()["alliance_id"]}, {"war_id", third.back()["war_id"]}};
    EXPECT_EQ(errorOf(call("two", "alliancewar/cancel_war", calledOff)), "alliancewar_error_war_not_found");
    ASSERT_EQ(errorOf(call("one", "alliancewar/cancel_war", calledOff)), "");
    const std::vector<Value> ended = events("two", "EVENT_WAR_RALLY_ENDED");
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.back()["war_id"], calledOff["war_id"]);
    // State 6 tells the defenders that the rally was called off; a marching one was reported with
    // state 2 above.
    EXPECT_EQ(ended.back()["state"], 6);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());
    EXPECT_EQ(errorOf(call("one", "alliancewar/cancel_war", calledOff)), "alliancewar_error_war_not_found");
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "") << "and may lead another at once";
}

// Follows one declared rally as its places fill up. The places are counted in order from the
// leader's first, so each step relies on the number taken before it, and the later joiners meet a
// full rally, a price and finally the upper limit.
TEST_F(AllianceRulesTest, ADeclaredRallyGathersForItsOptionAndMembersJoinOnce) {
    // The target's shield as a new player is over.
    clock += kNewPlayerShield + 1;
    // The sessions are opened in the order of the names, here and below, so that each name agrees
    // with the user id under which its records are read, three with 3 and seven with 7.
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const Value map = records(2, "city")["1"]["map"];
    const Value target{{"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}};

    // The same request aimed at a member of the declarer's own alliance, to show that the target's
    // alliance is checked. Troops travel as encoded text that maps a unit's id to its count, here
    // ten of unit 1.
    Value onAlly = records(3, "city")["1"]["map"];
    onAlly.set("troops", json::encode(Value{{"1", 10}}));
    EXPECT_EQ(errorOf(call("one", "alliancewar/declare_war", onAlly)), "marchcontroller_invalid_target");
    Value declare = target;
    declare.set("rally_time_option", 6);
    declare.set("troops", json::encode(Value{{"1", 10}}));
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const std::vector<Value> began = events("three", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0]["timer_length"], 60) << "option 6 gathers for a minute";
    EXPECT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "alliancewar_error_already_rallying");

    // An empty set of troops names the right rally but brings nobody, so it is refused without
    // taking a place, and the real attempt still gets place 2.
    const Value join{{"war_id", began[0]["war_id"]}, {"alliance_id", began[0]["alliance_id"]}, {"troops", "{}"}};
    EXPECT_EQ(errorOf(call("three", "alliancewar/join_war", join)), "marchcontroller_not_enough_troops");
    Value withTroops = join;
    withTroops.set("troops", json::encode(Value{{"1", 5}}));
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war", withTroops)), "");
    const std::vector<Value> slots = events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0]["user_id"], 3);
    EXPECT_EQ(slots[0]["slot_id"], 2) << "the leader holds the first place";
    EXPECT_EQ(slots[0]["status"], 1) << "on its way to the rally point";
    EXPECT_EQ(errorOf(call("three", "alliancewar/join_war", withTroops)), "alliancewar_error_already_joined");
    EXPECT_EQ(errorOf(call("two", "alliancewar/join_war", withTroops)), "alliancewar_error_war_not_found");
    EXPECT_EQ(records(3, "army")["1.1"]["type"], "rally");
    // Five of the unit went with the march and 55 stayed behind. The refused attempts took none.
    EXPECT_EQ(records(3, "city_unit")["1.1"]["unit_count"], 55);

    // Once the five open places are taken, a member is turned away unless it pays for the next place what its cost row
    // asks; past the rally's tenth place there is none to claim, paid or free.
    const std::string warKey = began[0]["alliance_id"].text() + "." + began[0]["war_id"].text();
    // Fills places directly in the war's record up to the given one, without a session for each.
    // It goes on from the number already taken: with two places held, a call with 4 adds places 3
    // and 4 for users 103 and 104. Ids above 100 match none of the test's players. If enough
    // places are taken it adds nothing.
    const auto fillUpTo = [&](int last) {
        server->change(1, [&](Call& call) {
            Value war = call.kingdom.record("war", Key(warKey));
            Value slots = war["slots"];
            for (int id = static_cast<int>(slots.table()->fieldCount()) + 1; id <= last; ++id)
                slots.set(Key(std::to_string(id)), {{"slot_id", id}, {"user_id", 100 + id}});
            war.set("slots", slots);
        });
    };
    const auto commissions = [&](int userId, const std::string& item) {
        return records(userId, "EmpireInventory")[Key(item)]["item_count"].integer(0);
    };
    fillUpTo(4);
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("four", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(dataOf(call("four", "alliancewar/join_war", withTroops))["slot_id"], 5) << "the last open place";
    sessions["five"] = server->startSession("five")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("five", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // A full rally is reported inside the answer's data, unlike the other refusals here, which
    // come as the call's own error.
    EXPECT_EQ(dataOf(call("five", "alliancewar/join_war", withTroops))["error"],
              "alliancewarcontrollerpopup_slot_already_claimed");
    // The same request with consent to pay for a place beyond the open ones.
    Value reserved = withTroops;
    reserved.set("use_reserved_slot", "1");
    ASSERT_EQ(commissions(5, "3305"), 1) << "a new player holds one rally commission";
    EXPECT_EQ(errorOf(call("five", "alliancewar/join_war", reserved)), "userinventorycontroller_not_enough_items")
        << "the sixth place asks for two";
    EXPECT_FALSE(records(5, "army")["1.1"].isPresent()) << "no march set out";
    // One more commission joins the one a new player starts with, which makes the two that the
    // sixth place costs.
    server->change(5, [](Call& call) { giveItems(call, "pi_rally_commission", 1); });
    const Value claimed = dataOf(call("five", "alliancewar/join_war", reserved));
    ASSERT_EQ(claimed["slot_id"], 6) << json::encode(claimed);
    EXPECT_EQ(commissions(5, "3305"), 0) << "both commissions are spent";
    EXPECT_EQ(records(5, "army")["1.1"]["type"], "rally");
    // The seventh place asks for what the store does not sell.
    sessions["six"] = server->startSession("six")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("six", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Five are given and the place costs three, so the two left over show the exact price and not
    // merely that something was taken.
    server->change(6, [](Call& call) { giveItems(call, "pi_mega_rally_commission", 5); });
    ASSERT_EQ(dataOf(call("six", "alliancewar/join_war", reserved))["slot_id"], 7);
    EXPECT_EQ(commissions(6, "3325"), 2) << "the seventh place takes three mega commissions";
    EXPECT_EQ(commissions(6, "3305"), 1) << "and no rally commission";

    // Seven places are held by now, so this adds the eighth, ninth and tenth.
    fillUpTo(10);
    sessions["seven"] = server->startSession("seven")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("seven", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Ten are more than any price met so far, so the refusal comes from the missing place and not
    // from a lack of means.
    server->change(7, [](Call& call) { giveItems(call, "pi_mega_rally_commission", 10); });
    EXPECT_EQ(dataOf(call("seven", "alliancewar/join_war", reserved))["error"],
              "alliancewarcontrollerpopup_slot_already_claimed");
    EXPECT_EQ(commissions(7, "3325"), 10) << "nothing is taken for a place that is not there";
    EXPECT_FALSE(records(7, "army")["1.1"].isPresent()) << "no march set out";
}

/// A reinforcement marches to an ally's city, stands there while the city has room for it, and comes home when it
/// is called back.
TEST_F(AllianceRulesTest, AReinforcementMarchesToAnAllysCityStandsThereAndIsCalledHome) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The city's place on the map doubles as the request: it already holds the fields that name
    // the tile, and only the troops are added.
    Value reinforce = records(2, "city")["1"]["map"];
    reinforce.set("troops", json::encode(Value{{"1", 10}}));
    // A city without an embassy takes no reinforcements, and a player's own city is no ally's.
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_reinforcements", reinforce)), "alliancewar_reinforce_full");
    Value home = records(1, "city")["1"]["map"];
    home.set("troops", json::encode(Value{{"1", 10}}));
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_reinforcements", home)), "marchcontroller_invalid_target");

    // An embassy of the kind that the city builds gives the city room.
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 1000);
    events("two", "EVENT_ALLIANCE_MARCH_REINFORCED");
    // Counted before the march so that both the departure, ten fewer, and the return, the same
    // number again, can be checked against it.
    const double idle = records(1, "city_unit")["1.1"]["unit_count"].number();
    const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
    ASSERT_EQ(errorOf(sent), "");
    // The request answers with the march's number, and the army's record is found under the city,
    // a dot and that number.
    const std::string key = "1." + dataOf(sent).text();
    EXPECT_EQ(records(1, "army")[key]["type"], "reinforce");
    EXPECT_EQ(records(1, "army")[key]["state"], "advancing");
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].number(), idle - 10) << "the troops have left";
    EXPECT_TRUE(events("two", "EVENT_ALLIANCE_MARCH_REINFORCED").empty()) << "nothing stands there yet";
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 990)
        << "the troops on their way count against the room";

    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    const std::vector<Value> heard = events("two", "EVENT_ALLIANCE_MARCH_REINFORCED");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["remaining_counts"]["troop"].number(), 990);
    // Still 990 after the arrival: the ten were counted while under way and must not be counted a
    // second time when they stand in the city.
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 990);
    // An hour and another tick with nothing due, to show that a standing reinforcement has no end
    // of its own.
    clock += 3600;
    server->tick();
    EXPECT_EQ(records(1, "army")[key]["state"], "busy") << "it stands until it is called home";

    // The city's lord and the lord's alliance-mates are told what stands there; a stranger is not.
    Value city = records(2, "city")["1"]["map"];
    const auto standing = [&](const std::string& who) {
        return call(who, "alliance/get_tile_reinforcement_troops", city);
    };
    for (const char* who : {"two", "one"}) {
        const Value answer = dataOf(standing(who));
        EXPECT_EQ(answer["troops"]["1"].number(), 10) << who;
        // The march was sent without a hero, so the name is empty.
        EXPECT_EQ(answer["hero_name"], "") << who;
    }
    // The third player joins no alliance, which makes it a stranger to the city's lord.
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    EXPECT_EQ(errorOf(standing("three")), "marchcontroller_invalid_target");

    // The recall uses an item that the player does not hold yet and asks to buy it in the same
    // request. It names the army by its full key, not by the march's number alone.
    ASSERT_EQ(errorOf(call("one", "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", "true"}})),
              "");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    EXPECT_TRUE(dataOf(standing("two"))["troops"].empty()) << "the troops called home stand there no longer";
    // The arrival time is read again because it now means the way home. After it the army's record
    // is gone and its ten troops are back in the city's count.
    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].number(), idle);
}

/// A reinforcement whose city is no ally's by the time it arrives turns back.
TEST_F(AllianceRulesTest, AReinforcementTurnsBackFromACityThatIsNoLongerAnAllys) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The embassy is needed for the march to set out at all, since a city without room refuses it
    // at once.
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    Value reinforce = records(2, "city")["1"]["map"];
    reinforce.set("troops", json::encode(Value{{"1", 10}}));
    const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    // The ally leaves between departure and arrival, so the check at sending has already passed
    // and the one on arrival has to notice the change.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    // The troops are on their way back and not standing in the city or lost, though the embassy
    // still has room for them.
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
}

} // namespace
} // namespace veldrane::sandbox
