/*
 * Plays alliance commands against a sandbox server and checks the answer, the stored records and
 * the events that other players receive. The tests rely on the sessions "one" and "two" standing
 * for users 1 and 2; a test that needs more players starts them itself, and "three" becomes user
 * 3. A command goes out through call, errorOf turns its answer into an error key that is empty on
 * success, and dataOf opens the payload, while records and events read back what was stored and
 * what was pushed. The steps within a test build on one another, so a refusal often depends on the
 * joins, ranks or leaves before it.
 */
#include "support/AllianceRules.h"

// The alliance's rules for its members: founding, joining, statistics, ranks, invitations, the charter and the map.

namespace veldrane::sandbox {
namespace {

// The steps run through one membership from founding to rejoining. Player one stays the leader
// throughout, and player two supplies the joins, the rank changes and the leave.
TEST_F(AllianceRulesTest, FoundingChargesBelowTheFreeLevelAndAnotherJoinsByTag) {
    // The balance is read before founding, so that the check below measures the price alone and
    // does not depend on the favor a new player starts with.
    const double favor = records(1, "user")["1"]["favor"].number();
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor - 300);
    const std::vector<Value> created = events("one", "EVENT_ALLIANCE_CREATED");
    ASSERT_EQ(created.size(), 1u);
    // The tag was sent as "owl" and is kept in capitals. The later lookups with "OWL" and "Owl"
    // both rest on this.
    EXPECT_EQ(created[0]["tag"], "OWL");
    EXPECT_EQ(created[0]["member_rank"], 5);

    // The name and the tag are both new here, so the refusal can come only from the caller's
    // membership.
    EXPECT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Again"}, {"tag", "AGN"}})),
              "alliance_error_already_member");
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Other"}, {"tag", "OWL"}})),
              "alliance_error_tag_taken");
    EXPECT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "XYZ"}})),
              "alliance_error_tag_not_found");
    // Read after two's refused calls and just before the join, so the difference is the join's
    // reward and nothing else.
    const double joinersFavor = records(2, "user")["2"]["favor"].number();
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "Owl"}})), "");
    const std::vector<Value> joined = events("two", "EVENT_ALLIANCE_JOINED");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]["first_alliance"], 1);
    EXPECT_EQ(records(2, "user")["2"]["favor"].number(), joinersFavor + 200) << "the first alliance's reward is paid";
    EXPECT_EQ(joined[0]["size"], 2);
    const std::vector<Value> seen = events("one", "EVENT_ALLIANCE_MEMBER_UPDATE");
    ASSERT_FALSE(seen.empty());
    // The founder hears of the join through the last member update, which names the event and the
    // member it concerns.
    EXPECT_EQ(seen.back()["event"], "join");
    EXPECT_EQ(seen.back()["member_id"], 2);

    // Two has only just joined and tries to lower the leader, so the refusal is about rank and not
    // about membership.
    EXPECT_EQ(errorOf(call("two", "alliance/change_rank", {{"member_id", 1}, {"rank", 1}})),
              "alliance_error_rank_not_allowed");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    // at(0) fails the test if no promotion was sent, so the event needs no size check of its own.
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_PROMOTED").at(0)["rank_index"], 3);

    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_LEFT").size(), 1u);
    EXPECT_EQ(errorOf(call("two", "alliance/leave_alliance")), "alliance_error_not_member");
    // The same player joins the same alliance again. The balance below must still be the starting
    // favor plus 200, not plus 400.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "Owl"}})), "");
    EXPECT_EQ(records(2, "user")["2"]["favor"].number(), joinersFavor + 200) << "only the first alliance pays";
}

// The alliance's total is compared with the sum of the members' own stored powers, so the test
// holds whatever power a fresh empire has.
TEST_F(AllianceRulesTest, EachMembersCopyOfTheAlliancesStatisticsFollowsTheMembersPowerAndGoesWithALeave) {
    const auto power = [this](int userId) { return records(userId, "empire")["1"]["power"].number(); };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Two joined after one's last call, so one gets a turn here before its copy of the statistics
    // is read.
    call("one", "test/noop");
    const Value stats = records(1, "AllianceStats");
    std::vector<std::string> held;
    for (const auto& [key, record] : stats.fields())
        held.emplace_back(key);
    // One belongs to a single alliance and must hold a single record. Its key is the alliance's
    // id, which the rest of the test uses to look the copy up for both players.
    ASSERT_EQ(held.size(), 1u);
    const std::string allianceId = held[0];
    EXPECT_EQ(stats[Key(allianceId)]["power"].number(), power(1) + power(2));
    EXPECT_EQ(stats[Key(allianceId)]["vassal_owned"], 0);

    // A member whose power grows, by a hundred swordsmen more, shares the alliance's new power on its next turns.
    const double troops = records(2, "city_unit")["1.1"]["unit_count"].number();
    // Writes the unit count straight into the city's record, which leaves the empire's stored
    // power as it was until the player's next turns.
    call("two", "test/set",
         {{"table", "city_unit"}, {"key", "1.1"}, {"record", json::encode({{"unit_count", troops + 100}})}});
    // Taken after the troops were added but before a turn has counted them. That is why a rise is
    // still expected below: 100 more swordsmen at 2 power each make 200.
    const double before = power(2);
    call("two", "test/noop");
    call("two", "test/noop");
    ASSERT_EQ(power(2), before + 200) << "a swordsman's power is 2";
    // One has sent no command since two's power grew, yet its copy must already show the new sum.
    EXPECT_EQ(records(1, "AllianceStats")[Key(allianceId)]["power"].number(), power(1) + power(2));

    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    // Both players get a turn after the leave: two's drops the copy it held, and one's brings the
    // total down to its own power.
    call("two", "test/noop");
    call("one", "test/noop");
    EXPECT_FALSE(records(2, "AllianceStats")[Key(allianceId)].isPresent()) << "a leaver keeps no copy of it";
    EXPECT_EQ(records(1, "AllianceStats")[Key(allianceId)]["power"].number(), power(1));
}

/// Time played counts from each player's own start: the one who came first leads, whatever its id.
TEST_F(AllianceRulesTest, TimePlayedCountsFromEachPlayersOwnStart) {
    // The clock moves before the third player starts, so one and two already have 600 seconds when
    // three begins at zero. The 60 seconds after that go to all three, which gives 660, 660 and
    // 60.
    clock += 600;
    // call finds a player's session key by this name, so it has to be stored before "three" can
    // send anything.
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    clock += 60;
    const Value board = dataOf(call("three", "leaderboard/get_leaderboard", {{"leaderboard_key", "online_time"}}));
    ASSERT_EQ(board["rows"].size(), 3u);
    EXPECT_EQ(board["rows"].at(2)["user_id"], board["me"]["user_id"]) << "the newest player comes last";
    EXPECT_EQ(board["me"]["value"], 60);
    // One and two are level at 660, so the test checks their values and leaves open which of them
    // comes first.
    EXPECT_EQ(board["rows"].at(0)["value"], 660);
    EXPECT_EQ(board["rows"].at(1)["value"], 660);
}

/// The alliances are ranked by what their members add up to, in the two categories that add up; a player's row names
/// the place the player holds in its alliance.
TEST_F(AllianceRulesTest, TheAlliancesLeaderboardAddsUpItsMembersAndNamesTheCallersAlliance) {
    // Two rival alliances with one member each, so at first an alliance's total is simply its
    // founder's count.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Grey Wolves"}, {"tag", "wolf"}})), "");
    // As the profile counts the units that their battles killed.
    for (const auto& [userId, count] : {std::pair(1, 30), std::pair(2, 50)})
        server->change(userId, [userId, count](Call& call) {
            // Equal losses of 10 keep the later ratios easy to follow: 30 / 10 = 3 for user 1 and
            // 50 / 10 = 5 for user 2.
            call.kingdom.set("player_stats", std::to_string(userId), {{"troops_killed", count}, {"troops_lost", 10}});
        });

    // With group_id 1 the board ranks alliances; the same key without a group, further down, ranks
    // players.
    const Value board =
        dataOf(call("one", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}, {"group_id", 1}}));
    // Pairs of tag and value in the board's own order, so one comparison checks both who holds a
    // place and with how much.
    std::vector<std::pair<std::string, double>> ranked;
    for (const Value& row : board["rows"].items())
        ranked.emplace_back(row["tag"].text(), row["value"].number());
    // The kingdom's own alliances follow with nothing to count.
    ASSERT_GE(ranked.size(), 2u);
    // Starts at 2 because the first two places belong to the alliances founded above, which are
    // the ones with kills.
    for (std::size_t index = 2; index < ranked.size(); ++index)
        EXPECT_EQ(ranked[index].second, 0) << ranked[index].first;
    EXPECT_EQ(ranked[0], (std::pair<std::string, double>("WOLF", 50)));
    EXPECT_EQ(ranked[1], (std::pair<std::string, double>("OWL", 30)));
    EXPECT_EQ(board["rows"].at(1)["name"], "Night Owls");
    EXPECT_EQ(board["me"]["tag"], "OWL");
    // Ranks count from one while rows are indexed from zero, so the row at index 1 has rank 2.
    EXPECT_EQ(board["me"]["rank"], 2);

    // The second joins the first's alliance, which now holds both members' kills.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    // Two has to leave its own alliance first, as a member of one cannot join another.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    const Value joined =
        dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}, {"group_id", 1}}));
    ASSERT_GE(joined["rows"].size(), 1u);
    EXPECT_EQ(joined["rows"].at(0)["tag"], "OWL");
    // 30 from the founder and 50 brought by the new member. Kills move with the player and are not
    // left behind in the old alliance.
    EXPECT_EQ(joined["rows"].at(0)["value"], 80);
    EXPECT_EQ(joined["me"]["tag"], "OWL");

    const Value players = dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}}));
    const Value ratios = dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "kill_ratio"}}));
    ASSERT_GE(ratios["rows"].size(), 2u);
    EXPECT_EQ(ratios["rows"].at(0)["value"], 5) << "50 killed for 10 lost";
    EXPECT_EQ(ratios["rows"].at(1)["value"], 3);
    ASSERT_GE(players["rows"].size(), 2u);
    // Row 0 is user 2 with 50 kills, who has just joined at rank 1; row 1 is user 1 with 30, the
    // founder at rank 5. The order of the board is by kills and says nothing about rank.
    EXPECT_EQ(players["rows"].at(0)["alliance_rank"], 1) << "the newest member holds the lowest place";
    EXPECT_EQ(players["rows"].at(1)["alliance_rank"], 5) << "the founder leads";

    struct Refused {
        const char* key;
        Value group;
    };
    // The first two keys are valid for players and are refused because of group 1, as a ratio or a
    // time played is not added up over members. The third asks for group 2 and the last for the
    // category "wealth". All four get the same error.
    for (const Refused& refused :
         {Refused{"kill_ratio", 1}, Refused{"online_time", 1}, Refused{"power", 2}, Refused{"wealth", 0}}) {
        SCOPED_TRACE(refused.key);
        EXPECT_EQ(errorOf(call("one", "leaderboard/get_leaderboard",
                               {{"leaderboard_key", refused.key}, {"group_id", refused.group}})),
                  "leaderboard_error_unknown");
    }
}

/// Only a rank that may kick sends a member out, and only one of a lower rank; the member is told, and the others hear
/// of it.
TEST_F(AllianceRulesTest, AMemberOfALowerRankIsKickedOnlyByARankThatMayKick) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Two still has the lowest rank here, and the target outranks it. The answer is the one about
    // rank, not the one about permission, so the comparison of ranks decides first.
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_rank_not_allowed");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    // Rank 3 gets the same answer as rank 1, since the leader at rank 5 still stands above it.
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_rank_not_allowed");
    // Naming oneself is answered like naming an unknown id, as the next check with 99 shows.
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_member_not_found")
        << "the leader leaves by the page's own button";
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 99}})), "alliance_error_member_not_found");

    ASSERT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 2}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_KICKED").size(), 1u);
    // A kick and a leave are told apart: the member who is sent out gets the kicked event and no
    // left event besides.
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_LEFT").size(), 0u);
    const std::vector<Value> seen = events("one", "EVENT_ALLIANCE_MEMBER_UPDATE");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back()["event"], "kick");
    EXPECT_EQ(seen.back()["member_id"], 2);
    EXPECT_EQ(dataOf(call("one", "alliance/get_members"))["members"].size(), 1u);
    EXPECT_EQ(errorOf(call("two", "alliance/get_members")), "alliance_error_not_member");
    // Kicking the same player again finds no such member, because the first kick has already taken
    // the player out.
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 2}})), "alliance_error_member_not_found");
    // A rank below the kick's may not send anyone out.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Two is raised to 4 and later set back to 3, so change_rank is also seen to lower a rank.
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 4}})), "");
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    // Three has just joined at rank 1, below two's 3, so the comparison of ranks passes this time
    // and the refusal comes from the missing kick permission.
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 3}})), "alliance_error_no_permission");
}

/// Only the leader's rank may disband: every member is taken out and told, the one who disbanded too, and the tag is
/// free for a new alliance.
TEST_F(AllianceRulesTest, OnlyTheLeaderDisbandsAndEveryMemberIsToldAndLeftWithoutIt) {
    // Without an alliance the caller is told that it is no member, before any question of rank.
    EXPECT_EQ(errorOf(call("one", "alliance/disband_alliance")), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Rank 4 is the highest below the leader's, so the refusal that follows covers the closest
    // case.
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 4}})), "");
    EXPECT_EQ(errorOf(call("two", "alliance/disband_alliance")), "alliance_error_no_permission");
    EXPECT_EQ(dataOf(call("two", "alliance/get_members"))["members"].size(), 3u) << "a refused disband keeps all";

    ASSERT_EQ(errorOf(call("one", "alliance/disband_alliance")), "");
    // The same checks run for the leader and both members, because the one who disbands must be
    // told in the same way as the rest.
    for (const char* who : {"one", "two", "three"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_DISBANDED").size(), 1u);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_LEFT").size(), 0u);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_RECEIVED_OWNERSHIP").size(), 0u) << "nobody inherits it";
        EXPECT_EQ(errorOf(call(who, "alliance/get_members")), "alliance_error_not_member");
    }
    // A second disband meets a caller who no longer belongs to any alliance, and gets the same
    // answer as before the founding.
    EXPECT_EQ(errorOf(call("one", "alliance/disband_alliance")), "alliance_error_not_member");
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Grey Owls"}, {"tag", "OWL"}})), "")
        << "the tag is free again";
}

/// Who may invite is the rank sheet's to say: from the lowest rank with the invite permission upwards.
TEST_F(AllianceRulesTest, AMemberMayInviteFromTheLowestRankThatTheSheetLetsInvite) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    // Three joins no alliance in this test, so a refused invitation can be put down to the
    // inviter's rank.
    const std::string threeName = records(3, "empire")["1"]["name"].text();
    // Each pair is a rank and the error expected for an invitation sent from it. The permission
    // begins at 2, and the same player is invited again from 3 and 4 without an error.
    for (const auto& [rank, error] : std::initializer_list<std::pair<int, std::string>>{
             {1, "alliance_error_no_permission"}, {2, ""}, {3, ""}, {4, ""}}) {
        // A new member already holds rank 1, so setting it to 1 again is refused. The first round
        // therefore invites from the rank that the join gave.
        ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", rank}})),
                  rank == 1 ? "alliance_error_rank_not_allowed" : "")
            << "rank " << rank;
        EXPECT_EQ(errorOf(call("two", "alliance/invite", {{"name", threeName}})), error) << "rank " << rank;
    }
}

/// An officer invites a player of no alliance by name; the invited player's badge counts what it holds, it turns one
/// down and takes up another, which drops the rest, and the inviting alliance hears each answer.
TEST_F(AllianceRulesTest, AnInvitationIsCountedTurnedDownTakenUpAndDroppedWithAJoin) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const std::string oneName = records(1, "empire")["1"]["name"].text();
    const std::string twoName = records(2, "empire")["1"]["name"].text();
    // Reads the counter in the invited player's badge record: it goes up with an invitation that
    // two receives, and down when two declines or joins.
    const auto held = [&] { return records(2, "BadgeCounts")["1"]["alliance_outgoing_invites"].number(); };
    // Gives the name of the latest admin update that the player received, or an empty string if
    // there was none, so back() is never called on an empty list.
    const auto heard = [&](const std::string& who) {
        const std::vector<Value> updates = events(who, "EVENT_ALLIANCE_ADMIN_UPDATE");
        return updates.empty() ? std::string() : updates.back()["event"].text();
    };

    struct Refused {
        std::string who;
        std::string name;
        std::string error;
    };
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Covers a caller outside any alliance, a member at the lowest rank, an unknown name, the
    // caller's own name and a player who is already in the alliance. One's own name is answered as
    // not found, not as already a member.
    for (const Refused& refused : std::initializer_list<Refused>{
             {"two", oneName, "alliance_error_not_member"},
             {"three", twoName, "alliance_error_no_permission"},
             {"one", "nobody by that name", "alliance_error_player_not_found"},
             {"one", oneName, "alliance_error_player_not_found"},
             {"one", records(3, "empire")["1"]["name"].text(), "alliance_error_already_member"},
         })
        EXPECT_EQ(errorOf(call(refused.who, "alliance/invite", {{"name", refused.name}})), refused.error)
            << refused.who << " inviting " << refused.name;
    // None of the refused invitations may have raised two's badge; two was itself named in the
    // second case.
    EXPECT_EQ(held(), 0);

    std::string upper = twoName;
    // Sends the name in capitals to show that the lookup ignores case. The parameter is an
    // unsigned char because std::toupper is undefined for negative values other than EOF.
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Value sent = call("one", "alliance/invite", {{"name", upper}});
    ASSERT_EQ(errorOf(sent), "");
    EXPECT_EQ(dataOf(sent)["name"], twoName) << "the invited player's own name";
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(heard("one"), "invite_sent");
    const Value invites = dataOf(call("two", "alliance/get_invites"))["invites"];
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites.at(0)["tag"], "OWL");
    EXPECT_EQ(invites.at(0)["from_name"], oneName);
    // The alliance has two members at this point: its founder and three, who joined for the
    // refusals above.
    EXPECT_EQ(invites.at(0)["size"], 2);

    // Turned down, it is gone, and the alliance hears of it.
    ASSERT_EQ(errorOf(call("two", "alliance/decline_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})), "");
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(heard("one"), "invite_declined");
    // An invitation can be answered once. After the decline, declining it again and accepting it
    // both find nothing.
    EXPECT_EQ(errorOf(call("two", "alliance/decline_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})),
              "alliance_error_invite_not_found");
    EXPECT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})),
              "alliance_error_invite_not_found");

    // Two alliances invite; taking up one drops the other.
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("four", "alliance/create_alliance", {{"name", "Larks"}, {"tag", "LRK"}})), "");
    // A decline does not bar the alliance from inviting the same player again.
    ASSERT_EQ(errorOf(call("one", "alliance/invite", {{"name", twoName}})), "");
    ASSERT_EQ(errorOf(call("four", "alliance/invite", {{"name", twoName}})), "");
    EXPECT_EQ(held(), 2);
    const Value both = dataOf(call("two", "alliance/get_invites"))["invites"];
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.at(0)["tag"], "OWL") << "in the order they came";
    // Takes up the older of the two, from one's alliance. The list in "both" was fetched before
    // this and keeps the other alliance's id for the check below.
    ASSERT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", both.at(0)["alliance_id"]}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_JOINED").size(), 1u);
    EXPECT_EQ(heard("one"), "invite_accepted");
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(dataOf(call("two", "alliance/get_invites"))["invites"].size(), 0u);
    // The second invitation was dropped by the join, so it is reported as not found even though
    // two never answered it.
    EXPECT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", both.at(1)["alliance_id"]}})),
              "alliance_error_invite_not_found");
    EXPECT_EQ(errorOf(call("four", "alliance/invite", {{"name", twoName}})), "alliance_error_already_member");
}

// The renaming comes first, so the profile read later must show the new tag and description. The
// handover comes last, as it takes the leader's rights away from one.
TEST_F(AllianceRulesTest, TheLeaderRenamesForACharterDescribesAndHandsOverWhileOthersSeeTheProfile) {
    const Value founded = call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}});
    ASSERT_EQ(errorOf(founded), "");
    const Value allianceId = dataOf(founded)["alliance_id"];
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/create_alliance", {{"name", "Red Fangs"}, {"tag", "RED"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The charter's id, from the item sheet, as the client sends it.
    const Value itemId = 4152;
    // Read after the founding has been paid for, so the checks below see the cost of renaming
    // alone.
    const double favor = records(1, "user")["1"]["favor"].number();

    struct Refused {
        const char* who;
        Value params;
        const char* error;
    };
    // Each case breaks one condition: the caller is not the leader; there is no charter in stock
    // and no "buy"; the tag belongs to three's alliance; the tag has a character that is not
    // allowed; the name and tag are the current ones; the item is not the charter. The fifth shows
    // that an alliance's own tag counts as unchanged and not as taken.
    const Refused refusals[] = {
        {"two",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "GRY"}},
         "alliance_error_no_permission"},
        {"one",
         {{"item_id", itemId}, {"name", "Grey Owls"}, {"tag", "GRY"}},
         "userinventorycontroller_not_enough_items"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "RED"}},
         "alliance_error_tag_taken"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "G!"}},
         "alliance_error_tag_invalid"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Night Owls"}, {"tag", "OWL"}},
         "alliance_error_name_unchanged"},
        {"one", {{"item_id", 4150}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "GRY"}}, "store_invalid_item"},
    };
    for (const Refused& refused : refusals)
        EXPECT_EQ(errorOf(call(refused.who, "alliance/rename_alliance", refused.params)), refused.error)
            << refused.params["tag"].text();
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor) << "a refused renaming costs nothing";

    // With "buy" set the charter is paid for in favor, 500 here, and used at once. The tag is sent
    // as "gry" and must come back in capitals, as at the founding.
    ASSERT_EQ(errorOf(call("one", "alliance/rename_alliance",
                           {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "gry"}})),
              "");
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor - 500);
    // Read from two's events, because the members have to learn the new name and not just the
    // leader who changed it.
    const std::vector<Value> renamed = events("two", "EVENT_ALLIANCE_UPDATE");
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(renamed.back()["tag"], "GRY");
    EXPECT_EQ(renamed.back()["name"], "Grey Owls");
    EXPECT_EQ(errorOf(call("two", "alliance/edit_description", {{"description", "We hunt at night."}})),
              "alliance_error_no_permission");
    ASSERT_EQ(errorOf(call("one", "alliance/edit_description", {{"description", "We hunt at night."}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_UPDATE").back()["description"], "We hunt at night.");

    // Anyone sees the profile, with its members; an unknown alliance has none.
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    const Value profile = dataOf(call("four", "alliance/get_alliance_profile", {{"alliance_id", allianceId}}));
    EXPECT_EQ(profile["alliance"]["tag"], "GRY");
    EXPECT_EQ(profile["alliance"]["member_count"], 2);
    EXPECT_EQ(profile["alliance"]["description"], "We hunt at night.");
    // The caller, four, belongs to no alliance and still gets both members; the statistics further
    // down are refused to the same player.
    EXPECT_EQ(profile["members"].size(), 2u);
    EXPECT_EQ(errorOf(call("four", "alliance/get_alliance_profile", {{"alliance_id", 99}})),
              "alliance_error_not_found");
    EXPECT_EQ(errorOf(call("four", "alliance/get_alliance_stats")), "alliance_error_not_member");
    EXPECT_EQ(dataOf(call("two", "alliance/get_alliance_stats"))["stats"]["alliance_stats_member_count"], 2);

    // Only the leader hands over, and only to a member; the heir leads, and the old leader takes the heir's rank.
    EXPECT_EQ(errorOf(call("two", "alliance/transfer_leadership", {{"member_id", 1}})), "alliance_error_no_permission");
    // User 3 exists but leads another alliance, so a real player who is no member is answered like
    // an unknown one.
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 3}})),
              "alliance_error_member_not_found");
    // The leader cannot hand the alliance to itself; as with a kick, its own id is not found among
    // the candidates.
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 1}})),
              "alliance_error_member_not_found");
    ASSERT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 2}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_RECEIVED_OWNERSHIP").size(), 1u);
    // Keyed by user id, so the comparison does not depend on the order in which the members are
    // listed.
    std::map<int, int> ranks;
    for (const Value& member : dataOf(call("two", "alliance/get_members"))["members"].items())
        ranks[member["user_id"].integer()] = member["rank"].integer();
    // The two ranks change places: two goes from 1 to 5, and one from 5 to 1.
    EXPECT_EQ(ranks, (std::map<int, int>{{1, 1}, {2, 5}}));
    // The target is still a member, so this refusal shows that one has lost the leader's right.
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 2}})), "alliance_error_no_permission");
}

/// A city's tile names its lord's alliance: a map that shows it hears when the lord joins one and when he leaves it.
TEST_F(AllianceRulesTest, TheMapsThatShowACityHearWhenItsLordJoinsOrLeavesAnAlliance) {
    // The place of two's city on the map: its province, chunk and tile ids are used both to ask
    // for the chunk and to find the tile in the updates.
    const Value home = records(2, "city")["1"]["map"];
    // One asks for the chunk that holds two's city, which makes it part of the map that one is
    // shown. This has to come before the join, or one would have no reason to be sent the tile.
    // The chunks go as a JSON text of province and chunk ids.
    call("one", "map/get_overlay_info",
         {{"chunks", json::encode(Value::list({Value{{"p", home["province_id"]}, {"c", home["chunk_id"]}}}))}});
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const std::vector<Value> created = events("one", "EVENT_ALLIANCE_CREATED");
    ASSERT_EQ(created.size(), 1u);
    // The alliance that the second's city shows in the latest update of its tile.
    const auto shown = [&]() -> std::optional<std::int64_t> {
        // Stays empty if no update ever named the tile, which keeps "nothing was heard" apart from
        // an alliance id of 0.
        std::optional<std::int64_t> alliance;
        // Every matching tile overwrites the one before, so the value left at the end is from the
        // latest update. The chunk is compared as well as the tile id.
        for (const Value& update : events("one", "EVENT_TILE_UPDATED"))
            for (const Value chunk : update["chunks"].items())
                for (const Value tile : chunk["tiles"].items())
                    if (tile["tile_id"] == home["tile_id"] && chunk["c_id"] == home["chunk_id"])
                        alliance = tile["alliance_id"].integer();
        return alliance;
    };
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(shown(), std::optional(created[0]["alliance_id"].integer())) << "the join is heard on the map";
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    // An id of 0 stands for no alliance, so the leave must arrive as an update of its own that
    // replaces the id seen after the join.
    EXPECT_EQ(shown(), std::optional<std::int64_t>(0)) << "and so is the leave";
}

} // namespace
} // namespace veldrane::sandbox
