/*
 * Checks alliance groups at two levels: controller calls whose promises are watched while a
 * scripted server answers, and the group page driven by taps and typed text. The player's own
 * group comes from synced member and group records, while groups that arrive in answers to lookups
 * and searches belong to others. On the page some requests wait for earlier answers, so the tests
 * answer them in sequence and run frames in between. The fixture starts as the leader of alliance
 * 4, outside any group.
 */
#include "game/alliance/AllianceGroup.h"
#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/ViewModel.h"
#include "game/alliance/Alliance.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Record keys join the group's id and the alliance's id, so the player's membership of group 3 is
// stored under "3.4".
constexpr int kAlliance = 4;

class AllianceGroupTest : public testing::Test {
protected:
    AllianceGroupTest() {
        client.server().logIn();
        syncPlainPlayer();
        joinAs(5);
    }

    // Can be called again in a test to change the rank within the same alliance: 5 is the leader,
    // and a later 2 takes away the right to accept invitations.
    void joinAs(int rank) {
        client.server().pushMessage("alliance",
                                    {{"alliance_id", kAlliance}, {"name", "Iron Wardens"}, {"member_rank", rank}});
        client.frames(2);
    }

    /// The player's alliance in group 3, owned by `owner`, at that group rank.
    void joinGroup(int owner = kAlliance, std::string_view rankUid = "alliancegroup_rank_owner") {
        // Both records are needed: the member record ties the alliance to group 3 and carries its
        // rank, the group record carries the name and the owner. Callers read the current group
        // straight afterwards, without running a frame.
        syncRecord("AllianceGroupMember", "3." + std::to_string(kAlliance),
                   {{"group_id", 3}, {"member_id", kAlliance}, {"member_rank_uid", rankUid}, {"_status", 1}});
        syncRecord("AllianceGroup", "3", {{"group_id", 3}, {"name", "Twin Crowns"}, {"owner_member_id", owner}});
    }

    /// What a promise settled with.
    struct Outcome {
        // Both flags stay false while the promise is pending, so a test can tell an unanswered
        // request from a settled one.
        bool fulfilled = false;
        bool rejected = false;
        Value value;
    };
    // The handlers write through the reference, so the outcome passed in must live until the
    // promise settles. Read that variable and not the returned value, which is a copy taken before
    // later answers arrive.
    static Outcome watch(const Promise<>& promise, Outcome& outcome) {
        promise.next(
            [&outcome](const Value& value) {
                outcome.fulfilled = true;
                outcome.value = value;
            },
            [&outcome](const Value& reason) {
                outcome.rejected = true;
                outcome.value = reason;
            });
        return outcome;
    }

    TestClient client{{.game = true}};
};

TEST_F(AllianceGroupTest, RequestsCarryTheirParametersAndAnswersBecomeOthersGroups) {
    AllianceGroupController::Create("Twin Crowns", "TWC", 7, "en");
    auto& create = client.server().next("alliancegroup/create");
    // The emblem travels as JSON text inside one parameter, so it is decoded before its fields are
    // compared. The plain number 7 given to Create becomes the id of an emblem of type "static".
    const std::optional<Value> emblem = json::decode(create.params["emblem"_k].text());
    ASSERT_TRUE(emblem);
    EXPECT_EQ((*emblem)["type"_k], "static");
    EXPECT_EQ((*emblem)["id"_k], 7);
    EXPECT_EQ(create.params["tag"_k], "TWC");
    EXPECT_EQ(create.params["lang"_k], "en");
    create.answer({});
    client.frame();

    Outcome looked;
    watch(AllianceGroupController::Lookup(3), looked);
    client.server()
        .next("alliancegroup/lookup")
        .answer(
            {{"group_id", 3},
             {"name", "Twin Crowns"},
             {"members", Value::list({Value{{"alliance_id", 4}, {"name", "Iron Wardens"}, {"primary_language", "de"}},
                                      Value{{"alliance_id", 9}, {"name", "Red Hand"}, {"isFull", 1}}})}});
    client.frame();
    ASSERT_TRUE(looked.fulfilled);
    // The lookup answer is a plain table, but the promise is fulfilled with an AllianceGroup
    // object whose members have been turned into Alliance objects as well.
    const Ref<AllianceGroup> group = looked.value.as<AllianceGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), "Twin Crowns");
    EXPECT_FALSE(AllianceGroup::Current()) << "somebody's group never becomes the player's";
    const Ref<Alliance> second = group->members().at(1).as<Alliance>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getName(), "Red Hand");
    EXPECT_TRUE(second->isFull());
    const Ref<Alliance> first = group->members().at(0).as<Alliance>();
    // The answer gave a primary language and no separate language, and both getters must agree on
    // it. Kills were not sent either, and must stay absent instead of turning into a made-up
    // value.
    EXPECT_EQ(first->getLanguage(), first->getPrimaryLanguage());
    EXPECT_FALSE(first->getKills()) << "no defaults";

    Outcome found;
    // The search answer is a bare list, not a table with a list inside. Its entries become groups,
    // but their members remain plain tables, so casting one to Alliance gives null; a caller who
    // needs member objects has to use the lookup.
    watch(AllianceGroupController::Search("crown"), found);
    client.server()
        .next("alliancegroup/search")
        .answer(Value::list({Value{{"group_id", 5}, {"members", Value::list({Value{{"alliance_id", 1}}})}},
                             Value{{"group_id", 6}}, Value{{"group_id", 7}}}));
    client.frame();
    ASSERT_EQ(found.value.size(), 3U);
    EXPECT_EQ(found.value.at(2).as<AllianceGroup>()->group_id(), 7);
    EXPECT_FALSE(found.value.at(0).as<AllianceGroup>()->members().at(0).as<Alliance>())
        << "a search leaves the members as sent";

    Outcome listed;
    // Without an argument the first page, 0, is asked for. An answer that has no list still yields
    // an empty table, so callers can loop over it without checking for its presence.
    watch(AllianceGroupController::ListInSameProvince(), listed);
    auto& list = client.server().next("alliancegroup/list_in_same_province");
    EXPECT_EQ(list.params["page"_k].integer(), 0);
    list.answer({{"total", 0}});
    client.frame();
    EXPECT_TRUE(listed.value["list"_k].isTable());
    EXPECT_EQ(listed.value["list"_k].size(), 0U);

    Outcome candidates;
    watch(AllianceGroupController::SearchForCandidates("red"), candidates);
    client.server()
        .next("alliancegroup/search_for_candidates")
        .answer({{"page", 1}, {"candidates", Value::list({Value{{"alliance_id", 9}}, Value{{"alliance_id", 12}}})}});
    client.frame();
    EXPECT_EQ(candidates.value["page"_k], 1);
    // The server sends alliance_id, and the candidate object offers it as candidate_id: the second
    // entry gives 12.
    EXPECT_EQ(candidates.value["candidates"_k].at(1).as<GroupCandidate>()->candidate_id, 12);
}

TEST_F(AllianceGroupTest, AvailabilityTellsATakenNameFromAFailedRequest) {
    Outcome taken;
    watch(AllianceGroupController::CheckNameAvailability("Old", "New"), taken);
    client.server().next("alliancegroup/check_name_availability").answer({{"result", false}});
    client.frame();
    // A taken name is a successful answer with a false result, yet it rejects the promise. It does
    // so without a reason, and that missing value is what callers can go by.
    EXPECT_TRUE(taken.rejected);
    EXPECT_FALSE(taken.value.isPresent());

    Outcome free;
    watch(AllianceGroupController::CheckTagAvailability("OLD", "NEW"), free);
    client.server().next("alliancegroup/check_tag_availability").answer({{"result", true}});
    client.frame();
    EXPECT_TRUE(free.fulfilled);

    Outcome failed;
    // Here the request itself fails, and the rejection comes from the server's error instead of
    // from a result in an answer.
    client.allowLog("group_error_lookup");
    watch(AllianceGroupController::LookupByAlliance(9), failed);
    client.server().next("alliancegroup/lookup_by_alliance").fail("group_error_lookup");
    client.frame();
    EXPECT_TRUE(failed.rejected);
}

TEST_F(AllianceGroupTest, TheGroupBadgeCountsWhatTheRankMayManage) {
    joinGroup(kAlliance, "alliancegroup_rank_member");
    ASSERT_TRUE(AllianceGroup::Current());
    ASSERT_TRUE(AllianceGroupMember::current());
    // Three requests, from alliances 20, 21 and 22, wait for an answer from group 3. They are
    // synced while the player's alliance has the plain member rank.
    for (int alliance = 20; alliance < 23; ++alliance)
        syncRecord("AllianceGroupRequest", "3." + std::to_string(alliance),
                   {{"group_id", 3}, {"candidate_id", alliance}});
    // Gifts and war attacks reach the badge by different routes, one through a synced record and
    // the other through the shared counts. With the requests left out, the total is 2 + 1 = 3.
    syncRecord("BadgeCounts", "1", {{"alliance_group_gifts", 2}});
    AllianceController::GetInstance().syncSharedCounts({{"alliance_group_war_attack", 1}});
    // A member alliance's rank may not manage invitations, so the requests are left out.
    AllianceGroup::BadgeCounts counts = AllianceGroup::GetBadgeCounts();
    EXPECT_EQ(counts.requests, 0);
    EXPECT_EQ(counts.gifts, 2);
    EXPECT_EQ(counts.group_war_attack, 1);
    EXPECT_EQ(counts.total, 3);

    // Sends the rank alone and relies on the sync to keep the record's other fields. As owner the
    // alliance may handle the three requests, so the total becomes 3 + 2 + 1 = 6.
    syncRecord("AllianceGroupMember", "3." + std::to_string(kAlliance),
               {{"member_rank_uid", "alliancegroup_rank_owner"}});
    counts = AllianceGroup::GetBadgeCounts();
    EXPECT_EQ(counts.requests, 3);
    EXPECT_EQ(counts.total, 6);
}

TEST_F(AllianceGroupTest, OutsideAGroupTheInvitationsCountForThoseWhoMayAcceptThem) {
    // Groups 5 and 6 invite the player's alliance, while the invitation from group 8 is addressed
    // to alliance 77. The badge must filter by candidate, which gives 2 and not 3.
    for (int group = 5; group < 7; ++group)
        syncRecord("AllianceGroupInvite", std::to_string(group) + "." + std::to_string(kAlliance),
                   {{"group_id", group}, {"candidate_id", kAlliance}});
    syncRecord("AllianceGroupInvite", "8.77", {{"group_id", 8}, {"candidate_id", 77}});
    const AllianceGroup::BadgeCounts counts = AllianceGroup::GetBadgeCounts();
    EXPECT_EQ(counts.invites, 2);
    EXPECT_EQ(counts.gifts, 0);
    EXPECT_EQ(counts.total, 2);

    // The invitation records are still there; the lower rank alone brings the total down to 0.
    joinAs(2);
    EXPECT_EQ(AllianceGroup::GetBadgeCounts().total, 0) << "only the leader accepts for the alliance";
}

TEST_F(AllianceGroupTest, MembershipOwnershipAndRanksFollowTheGroupRecords) {
    EXPECT_FALSE(AllianceGroupController::IsCurrentOwner());
    EXPECT_FALSE(AllianceGroupMember::IsSameAllianceGroup(9, 0));
    // One id is text and the other a number, as ids can arrive in either form; they must still
    // compare as equal.
    EXPECT_TRUE(AllianceGroupMember::IsSameAllianceGroup("4", kAlliance)) << "the player's own, even without a group";
    // Alliance 9 is now a member of group 3 while the player's alliance has no group, so the two
    // do not match yet. The same comparison turns true after joinGroup.
    syncRecord("AllianceGroupMember", "3.9", {{"group_id", 3}, {"member_id", 9}, {"_status", 1}});
    EXPECT_FALSE(AllianceGroupMember::IsSameAllianceGroup(9, kAlliance)) << "outside any group";

    std::vector<std::string> order;
    Connections observers;
    for (const std::string_view name : {"AllianceGroupJoined", "AllianceGroupLeft", "AllianceGroupDisbanded"})
        observers += ZRNotificationCenter::GetInstance().addObserver(name, [&order, name](const Notification&) {
            order.push_back(std::string(name) + (AllianceGroup::Current() ? " in" : " out"));
        });
    joinGroup();
    EXPECT_TRUE(AllianceGroupController::IsCurrentOwner());
    EXPECT_TRUE(AllianceGroupMember::IsSameAllianceGroup(9, kAlliance));
    // Alliance 9 from above and the player's alliance 4 are now both in group 3.
    EXPECT_EQ(AllianceGroupMember::GetByGroupId().size(), 2U);
    const AllianceGroupMemberRank* member = AllianceGroupMemberRank::GetByUID("alliancegroup_rank_member");
    ASSERT_TRUE(member);
    const RequirementAnswer answer = member->meetsRequirement(1);
    EXPECT_TRUE(answer.met);
    EXPECT_EQ(answer.value, 2);

    // The answer to the leave request is enough to clear the current group; no removal record is
    // synced. That also allows joinGroup to be used again below and to announce a second joining.
    AllianceGroupController::Leave(3);
    client.server().next("alliancegroup/leave").answer({});
    client.frames(2);
    EXPECT_FALSE(AllianceGroup::Current());
    joinGroup();
    AllianceGroupController::Disband(3);
    client.server().next("alliancegroup/disband").answer({});
    client.frames(2);
    // An observer of "AllianceGroupLeft" can still read the group it is leaving, while one of
    // "AllianceGroupDisbanded" finds it gone. Moving the clean-up in either path would change what
    // observers can read.
    EXPECT_EQ(order, (std::vector<std::string>{"AllianceGroupJoined in", "AllianceGroupLeft in",
                                               "AllianceGroupJoined in", "AllianceGroupDisbanded out"}));
}

TEST_F(AllianceGroupTest, TextSlotsAndEmblemsOfTheGroupKind) {
    // The group's symbol slots borrow the alliance's texts; a slot without such a counterpart
    // gives back its own name.
    EXPECT_EQ(AllianceGroupController::GetTextKey("group_symbols_instructions"), "alliancesymbols_instructions");
    EXPECT_EQ(AllianceGroupController::GetTextKey("group_other_slot"), "group_other_slot");
    const auto model = make<ViewModel>();
    // The model has just one of the known slots. It is filled in, and the slots it lacks are
    // skipped rather than created.
    model->addChild("group_symbols_accept_button_text", make<ViewModel>());
    AllianceGroupController::LocalizeAll(*model);
    EXPECT_EQ(model->child("group_symbols_accept_button_text").get("text"_k), "alliancesymbols_accept_button");
    EXPECT_FALSE(model->findChild("group_symbols_instructions"));

    // The id is random, so no single value can be expected; twenty draws sample the range, whose
    // ends 1 and 5 are both allowed.
    for (int draw = 0; draw < 20; ++draw) {
        const int id = AllianceGroupStaticEmblem::GetRandomStaticEmblemID();
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 5);
    }
}

TEST_F(AllianceGroupTest, TheGroupPageShowsTheOwnersToolsAndAnswersRequests) {
    // The membership has to be there before the page opens, so that it comes up with the group's
    // view and the owner's tools.
    joinGroup();
    syncRecord("AllianceGroupRequest", "3.8",
               {{"group_id", 3}, {"candidate_id", 8}, {"alliance_name", "Red Fangs"}, {"alliance_tag", "RED"}});
    Screen screen(client);
    screen.open("alliance_group.rml");
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("in_group"));
    EXPECT_EQ(screen.text("group_name"), "Twin Crowns");
    EXPECT_TRUE(screen.isVisible("disband_button")) << "the owner disbands";
    EXPECT_FALSE(screen.isVisible("leave_button")) << "and cannot leave";
    // The lookup gives the member's name, tag and size, but no power; that comes with a later
    // request.
    client.server()
        .next("alliancegroup/lookup")
        .answer({{"group_id", 3},
                 {"name", "Twin Crowns"},
                 {"members",
                  Value::list(
                      {Value{{"alliance_id", kAlliance}, {"name", "Iron Wardens"}, {"tag", "IRN"}, {"size", 9}}})}});
    client.server()
        .next("alliancegroup/get_alliance_group_stats")
        .answer({{"power", 12000}, {"member_count", 9}, {"alliance_count", 1}});
    client.frames(2);
    // Queued behind the lookup, the blocks are asked for once it is answered: the alliances, then the players.
    client.server().next("alliancegroup/get_blocked_alliances").answer({{"alliances", Value::list()}});
    client.frames(2);
    client.server().next("alliancegroup/get_blocked_empires").answer({{"empires", Value::list()}});
    client.frames(2);
    // Each member alliance's own record tells its power.
    auto& individuals = client.server().next("alliance/get_alliances");
    EXPECT_EQ(individuals.params["alliance_ids"].text(), "[" + std::to_string(kAlliance) + "]");
    individuals.answer(
        {{"alliances", Value::list({Value{{"alliance_id", kAlliance}, {"member_count", 9}, {"power", 8000}}})}});
    client.frames(2);
    ASSERT_EQ(screen.childTexts("member_list").size(), 1u);
    // The 8,000 is the alliance's own power and belongs in its row, while the 12,000 from the
    // group statistics is shown separately. The different numbers would reveal a mix-up.
    EXPECT_NE(screen.childTexts("member_list").front().find("9 members · Power 8,000"), std::string::npos)
        << screen.childTexts("member_list").front();
    EXPECT_NE(screen.text("group_stats").find("12,000"), std::string::npos);
    EXPECT_TRUE(screen.isVisible("blocks_empty"));

    // The one synced request is from alliance 8, so the tapped row must send that id.
    screen.tap("accept");
    auto& accepted = client.server().next("alliancegroup/accept_request");
    EXPECT_EQ(accepted.params["alliance_id"].integer(), 8);
    accepted.answer();
    client.frames(2);

    screen.type("mail_subject", "Muster");
    screen.type("mail_body", "At dawn");
    screen.tap("mail_button");
    auto& mailed = client.server().next("alliancegroup/email_all");
    // Subject and body go out as a single JSON text, hence the search inside the text instead of a
    // comparison of separate parameters.
    EXPECT_NE(mailed.params["email_json"].text().find("Muster"), std::string::npos);
    mailed.answer();
    client.frames(2);

    // A name that no alliance bears blocks the first player of that name, whose row then lets the player go.
    screen.type("block_field", "Brann");
    screen.tap("block_button");
    // Alliances are searched first. The search for players goes out after this one has come back
    // empty, so a name borne by both would not reach the second search.
    auto& alliances = client.server().next("alliancegroup/search_alliance_block");
    EXPECT_EQ(alliances.params["name"].text(), "Brann");
    alliances.answer({{"alliances", Value::list()}});
    client.frames(2);
    client.server()
        .next("alliancegroup/search_empire_block")
        .answer({{"empires", Value::list({Value{{"user_id", 44}, {"empire_id", 2}, {"name", "Brann"}}})}});
    client.frames(2);
    auto& blocking = client.server().next("alliancegroup/block_empire");
    // A player is named by two ids, the user's and the empire's, and both must come from the
    // search result.
    EXPECT_EQ(blocking.params["blocked_user_id"].integer(), 44);
    EXPECT_EQ(blocking.params["blocked_empire_id"].integer(), 2);
    blocking.answer();
    client.frames(2);
    // After a successful block the field is emptied and both block lists are fetched again, in the
    // same order as when the page opened. The new row comes from that fresh answer.
    EXPECT_EQ(screen.text("block_field"), "");
    client.server().next("alliancegroup/get_blocked_alliances").answer({{"alliances", Value::list()}});
    client.frames(2);
    client.server()
        .next("alliancegroup/get_blocked_empires")
        .answer({{"empires", Value::list({Value{{"user_id", 44}, {"empire_id", 2}, {"name", "Brann"}}})}});
    client.frames(2);
    EXPECT_EQ(screen.text("empire_block_list/name"), "Brann");
    EXPECT_FALSE(screen.isVisible("blocks_empty"));
    // The row has to keep both ids from the fetched list, since unblocking needs the same pair, 44
    // and 2, as blocking did.
    screen.tap("empire_block_list/action");
    auto& unblocking = client.server().next("alliancegroup/unblock_empire");
    EXPECT_EQ(unblocking.params["blocked_user_id"].integer(), 44);
    EXPECT_EQ(unblocking.params["blocked_empire_id"].integer(), 2);
}

TEST_F(AllianceGroupTest, AMemberAllianceOfOnePlayerIsCountedInTheSingular) {
    joinGroup();
    Screen screen(client);
    screen.open("alliance_group.rml");
    client.frames(2);
    client.server()
        .next("alliancegroup/lookup")
        .answer({{"group_id", 3},
                 {"name", "Twin Crowns"},
                 {"members",
                  Value::list({Value{{"alliance_id", kAlliance}, {"name", "Iron Wardens"}, {"tag", "IRN"}, {"size", 1}},
                               Value{{"alliance_id", 5}, {"name", "Red Fangs"}, {"tag", "RED"}, {"size", 2}}})}});
    client.server()
        .next("alliancegroup/get_alliance_group_stats")
        .answer({{"power", 900}, {"member_count", 3}, {"alliance_count", 2}});
    client.frames(2);
    // At this point the rows are built from the sizes in the lookup, as the alliances' own records
    // have not been answered yet.
    auto rows = screen.childTexts("member_list");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("1 member"), std::string::npos) << rows[0];
    // The check above would also pass for "1 members", because that text contains "1 member"; this
    // one rules the plural out.
    EXPECT_EQ(rows[0].find("1 members"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("2 members"), std::string::npos) << rows[1];

    // The block lists are answered before the alliances' records are taken up, following the same
    // sequence as on the owner's page.
    client.server().next("alliancegroup/get_blocked_alliances").answer({{"alliances", Value::list()}});
    client.frames(2);
    client.server().next("alliancegroup/get_blocked_empires").answer({{"empires", Value::list()}});
    client.frames(2);
    client.server()
        .next("alliance/get_alliances")
        .answer({{"alliances", Value::list({Value{{"alliance_id", kAlliance}, {"member_count", 1}, {"power", 300}},
                                            Value{{"alliance_id", 5}, {"member_count", 2}, {"power", 600}}})}});
    client.frames(2);
    // The rows are read again because the earlier texts were taken before the power was known. The
    // singular must survive this second filling.
    rows = screen.childTexts("member_list");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("1 member · Power 300"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("2 members · Power 600"), std::string::npos) << rows[1];
}

TEST_F(AllianceGroupTest, OutsideAGroupThePageFoundsOneOrAsksToJoinOneWithRoom) {
    Screen screen(client);
    screen.open("alliance_group.rml");
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("no_group"));
    EXPECT_TRUE(screen.isVisible("create_section")) << "a leader may found one";
    // Two member alliances leave no room in a group and one does. Group 6 is therefore listed
    // without a button to ask, and group 7 with one.
    const Value full{{"group_id", 6},
                     {"name", "Full House"},
                     {"tag", "FUL"},
                     {"members", Value::list({Value{{"alliance_id", 1}}, Value{{"alliance_id", 2}}})}};
    const Value open{
        {"group_id", 7}, {"name", "Open Door"}, {"tag", "OPN"}, {"members", Value::list({Value{{"alliance_id", 3}}})}};
    client.server().next("alliancegroup/list_in_same_province").answer({{"list", Value::list({full, open})}});
    client.frames(2);
    // Other buttons on the page share this class, so the ones to ask with are picked out by their
    // text.
    const std::vector<Ref<rml::Element>> asks = screen.visibleWithClass("button");
    int askButtons = 0;
    for (const Ref<rml::Element>& button : asks)
        askButtons += button->GetInnerText() == "Ask to join" ? 1 : 0;
    EXPECT_EQ(askButtons, 1) << "only the group with room";
    for (const Ref<rml::Element>& button : asks)
        if (button->GetInnerText() == "Ask to join")
            screen.tap(button);
    auto& asked = client.server().next("alliancegroup/request");
    EXPECT_EQ(asked.params["group_id"].integer(), 7);
    asked.answer();
    client.frames(2);

    // Leaving the name's field asks whether the name is free; a taken name founds nothing.
    screen.type("group_name_field", "Sky Pact");
    // Typing here moves the focus out of the name's field, and that is what sends the name's
    // check.
    screen.type("group_tag_field", "SKY");
    auto& leftName = client.server().next("alliancegroup/check_name_availability");
    EXPECT_EQ(leftName.params["new_name"].text(), "Sky Pact");
    leftName.answer({{"result", false}});
    client.frames(2);
    EXPECT_EQ(screen.text("group_name_note"), localize("alliancegroup_name_taken"));
    EXPECT_TRUE(screen.hasClass("group_name_note", "bad"));
    // The tap leaves the tag's field, so the tag is checked first. Then the founding runs its own
    // check of the name, and since the name is taken it stops there.
    screen.tap("create_button");
    client.server().next("alliancegroup/check_tag_availability").answer({{"result", true}});
    client.frames(2);
    client.server().next("alliancegroup/check_name_availability").answer({{"result", false}});
    client.frames(2);
    // The single tag check is the one caused by leaving the field. A second would mean that the
    // founding had gone on after a taken name.
    EXPECT_EQ(client.server().count("alliancegroup/check_tag_availability"), 1) << "the tag waits for a free name";
    EXPECT_EQ(client.server().count("alliancegroup/create"), 0);

    // Once both are free, the group is founded.
    screen.tap("create_button");
    // This time no field is left, so the founding's own sequence shows: the name, then the tag,
    // then the create request, each waiting for a good answer to the one before.
    client.server().next("alliancegroup/check_name_availability").answer({{"result", true}});
    client.frames(2);
    EXPECT_EQ(screen.text("group_name_note"), localize("alliancegroup_name_free"));
    client.server().next("alliancegroup/check_tag_availability").answer({{"result", true}});
    client.frames(2);
    EXPECT_EQ(screen.text("group_tag_note"), localize("alliancegroup_tag_free"));
    EXPECT_EQ(client.server().next("alliancegroup/create").params["tag"].text(), "SKY");
}

} // namespace
} // namespace veldrane
