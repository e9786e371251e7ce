/*
 * Drives the alliance controller and its ranks, helps, research and groups against a scripted
 * server, checking both the state they keep and the requests, popups, toasts and notifications
 * they produce. Server words arrive in two ways: as pushed or synced records, and as real-time
 * events handed straight to processRTE. Requests that the game sends are picked up by name and
 * answered or failed by the test. Delivery takes frames, so a test runs client.frames(2) after a
 * push, a request or an answer before it looks at the outcome. What processRTE itself changes can
 * be read at once.
 */
#include "game/alliance/AllianceController.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/app/Globals.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The rows differ just where the rank tests need it: kick starts at rank 3, rank 4 spells it with
// a small "y", and disband belongs to rank 5 alone. A new "Y" on a lower row lowers the rank
// required for that permission and changes the expected numbers.
constexpr std::string_view kRanks = R"([
  {"id": 1, "uid": "rank_1", "rank": 1, "invite": "N"},
  {"id": 2, "uid": "rank_2", "rank": 2, "invite": "Y"},
  {"id": 3, "uid": "rank_3", "rank": 3, "invite": "Y", "kick": "Y"},
  {"id": 4, "uid": "rank_4", "rank": 4, "invite": "Y", "kick": "y", "manage_invites": "Y"},
  {"id": 5, "uid": "rank_5", "rank": 5, "invite": "Y", "kick": "Y", "manage_invites": "Y", "disband": "Y"}
])";

// Gives each test a logged-in client with a plain player, a rank sheet and no alliance. Tests that
// need a membership call join() or feed the controller a record or event themselves.
class AllianceControllerTest : public testing::Test {
protected:
    // The order matters: the login, the player and the rank sheet are in place before the
    // controller is first asked for here, and the two frames let what that set off settle before
    // the test body begins.
    AllianceControllerTest() {
        client.server().logIn();
        syncPlainPlayer();
        defineSheet("AllianceRank", kRanks);
        AllianceController::GetInstance();
        client.frames(2);
    }

    AllianceController& alliance() { return AllianceController::GetInstance(); }

    // Brings the membership as a pushed record, not as EVENT_ALLIANCE_JOINED, so it stands for the
    // state a session receives and not for the moment of joining. Calling it again with the same
    // id replaces the record, which several tests use to change the rank or to repeat the push.
    void join(int id, int rank = 1) {
        client.server().pushMessage(
            "alliance", {{"alliance_id", id}, {"name", "Iron Wardens"}, {"tag", "IRW"}, {"member_rank", rank}});
        client.frames(2);
    }

    // Appends the userInfo of every matching notification to the caller's vector. The observer
    // holds that vector by reference, so declare the vector before the Connection: locals are
    // destroyed in reverse order, and the observation then ends first. Keep the returned
    // Connection for as long as notes should be collected.
    Connection record(std::string_view name, std::vector<Value>& into) {
        return ZRNotificationCenter::GetInstance().addObserver(
            name, [&into](const Notification& note) { into.push_back(note.userInfo); });
    }

    // As a member it is built before the constructor body runs, which uses it at once, and it
    // outlives the locals of a test body.
    TestClient client{{.game = true}};
};

// Membership hangs on the id alone: zero, the text "0" and an empty value mean none, while a
// number or a numeric text such as "12" means a member. Tag, color and the alliance itself are
// withheld without membership even though the record carries them.
TEST_F(AllianceControllerTest, ReadsTheMembershipFromTheRecordWhateverItsIdSays) {
    struct Case {
        Value id;
        bool member;
    };
    for (const Case& test : {Case{0, false}, Case{"0", false}, Case{{}, false}, Case{"12", true}, Case{7, true}}) {
        Value record = {{"tag", "IRW"}, {"color", 3}, {"member_rank", 2}};
        record.set("alliance_id"_k, test.id);
        alliance().setAlliance(record);
        EXPECT_EQ(alliance().hasAlliance(), test.member) << test.id.toString();
        EXPECT_EQ(alliance().getTag(), test.member ? "IRW" : "");
        EXPECT_EQ(alliance().getAllianceColor().isPresent(), test.member);
        EXPECT_EQ(alliance().getAlliance().isPresent(), test.member);
        // The rank is read from the record in both cases, so a rank of 2 is no proof of
        // membership.
        EXPECT_EQ(alliance().getMemberRank(), 2);
    }
    EXPECT_EQ(AllianceController::genDisplayName("Bran", ""), "Bran");
    EXPECT_EQ(AllianceController::genDisplayName("Bran", "IRW"), "(IRW) Bran");
}

// The help lists live inside the alliance record but do not come with its pushes. A replacement
// therefore has to carry them over, and the end of the membership has to drop them, or the badge
// would go on counting helps of an alliance the player has left.
TEST_F(AllianceControllerTest, AReplacedRecordKeepsTheHelpListsAndEmptyingDropsThem) {
    join(4);
    alliance().processRTE("EVENT_ALLIANCE_HELP_REQUESTED", {{"help_id", "9"}, {"help_max", 5}, {"item_id", 3}});
    EXPECT_EQ(alliance().getBadgeCounts().help_count, 1);
    // This push has no help_requests field, yet request "9" with its help_max of 5 must still be
    // found afterwards.
    join(4);
    EXPECT_EQ(alliance().record()["help_requests"_k]["9"_k]["help_max"_k].integer(), 5);
    EXPECT_EQ(alliance().getAllianceId(), 4);

    alliance().processRTE("EVENT_ALLIANCE_KICKED", {});
    EXPECT_FALSE(alliance().hasAlliance());
    EXPECT_FALSE(alliance().record()["help_requests"_k].isPresent());
    EXPECT_EQ(alliance().getBadgeCounts().help_count, 0);
}

TEST_F(AllianceControllerTest, JoiningAsksForTheHelpListsAndTellsTheGame) {
    std::vector<Value> joined;
    const Connection watch = record(AllianceController::kAllianceJoinedNotification, joined);
    alliance().processRTE("EVENT_ALLIANCE_JOINED",
                          {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"first_alliance", 1}});
    // No frame has run since the event, so the notification must go out within processRTE itself.
    // The request for the help lists is then looked up with the id the event brought.
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(alliance().getAllianceId(), 4);
    auto& lists = client.server().next("alliance/get_alliance_help_list");
    EXPECT_EQ(lists.params["alliance_id"].integer(), 4);
    lists.answer({{"help_requests", {{"5", {{"help_id", "5"}}}}}, {"user_helps", {}}});
    client.frames(2);
    EXPECT_EQ(alliance().getBadgeCounts().help_count, 1);
}

// The same event is handled in two ways. With no join request of the player's own, the welcome
// waits while "UINav" is the active scene and opens once "City" is active; after a join request it
// opens over the page.
TEST_F(AllianceControllerTest, AWelcomeThatAnApprovalBringsWhileAPageIsOpenWaitsForThePagesToGo) {
    Screen screen(client);
    const Ref<SceneBase> city = make<SceneBase>("City");
    const Ref<SceneBase> pages = make<SceneBase>("UINav");
    const auto answerHelpLists = [&] {
        client.server().next("alliance/get_alliance_help_list").answer({{"help_requests", {}}, {"user_helps", {}}});
        client.frames(2);
    };

    // The leader approves the player's application while the player reads an unrelated page.
    SceneManager::GetInstance().setActiveScene(pages);
    alliance().processRTE("EVENT_ALLIANCE_JOINED", {{"alliance_id", 4}, {"name", "Iron Wardens"}});
    answerHelpLists();
    EXPECT_EQ(alliance().getAllianceId(), 4) << "the membership counts at once";
    EXPECT_FALSE(screen.isOpen("joined_alliance_popup.rml")) << "over the page";
    SceneManager::GetInstance().setActiveScene(city);
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("joined_alliance_popup.rml")) << "back in the city";
    EXPECT_EQ(screen.text("message"), localize("alliancemanagenoalliance_joined", {{"name", "Iron Wardens"}}));
    // Leaving and closing the popup clears the first half away; otherwise the popup already open
    // would satisfy the last check.
    alliance().processRTE("EVENT_ALLIANCE_LEFT", {});
    Popup::CloseAll();
    client.frames(2);

    // The player's own join on a page is answered there.
    SceneManager::GetInstance().setActiveScene(pages);
    // Sending join_alliance before the event is what marks the join as the player's own. The
    // request stays unanswered, so the sending is enough.
    NetController::GetInstance().netRequest({.controller = "alliance", .action = "join_alliance"});
    alliance().processRTE("EVENT_ALLIANCE_JOINED", {{"alliance_id", 5}, {"name", "Ash Guard"}});
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("joined_alliance_popup.rml")) << "the answer to the player's join";
}

// An update naming an alliance other than the player's is answered with an unsubscribe for that
// id, here 8, and leaves the record untouched. The same event for the player's own id 4 changes
// the name at once.
TEST_F(AllianceControllerTest, AnUpdateForAnotherAllianceOnlyUnsubscribes) {
    alliance().processRTE("EVENT_ALLIANCE_UPDATE", {{"alliance_id", 8}, {"name", "Other"}});
    client.frames(2);
    EXPECT_EQ(client.server().next("empire/unsubscribe_from_alliance").params["alliance_id"].integer(), 8);
    EXPECT_FALSE(alliance().record()["name"_k].isPresent());

    join(4);
    alliance().processRTE("EVENT_ALLIANCE_UPDATE", {{"alliance_id", 4}, {"name", "Renamed"}});
    EXPECT_EQ(alliance().record()["name"_k].text(), "Renamed");
}

// A slot is a help type together with an item id. Asking marks it as in progress, a second ask for
// the same slot is logged and not sent, and a refusal takes the mark away and notifies with the
// slot's item_id and help_type. Both forms of refusal are covered: an answer that carries an
// error, and a request that fails.
TEST_F(AllianceControllerTest, AsksForHelpOnceAndShowsTheButtonAgainWhenRefused) {
    std::vector<Value> failed;
    const Connection watch = record(AllianceUtils::kHelpRequestFailedNotification, failed);
    EXPECT_FALSE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));
    join(4);
    EXPECT_TRUE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));
    // Membership alone is not enough: help type 3 is turned down for the same item that the
    // building type accepts.
    EXPECT_FALSE(AllianceUtils::canAllianceHelpTimer(3, 3));

    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, 3, false);
    client.expectLog("help has been requested");
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, 3, false);
    EXPECT_TRUE(AllianceUtils::isHelpInProgress(g_kBuildingHelp, 3));
    client.frames(2);
    EXPECT_EQ(client.server().count("alliance/help_request"), 1);
    // Counted before the first refusal and compared after the second, so neither of them may add a
    // toast.
    const std::size_t toasts = Toasts::getToasts().size();
    client.server().next("alliance/help_request").answer({{"error", 1}});
    client.frames(2);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["item_id"_k].integer(), 3);
    EXPECT_EQ(failed[0]["help_type"_k].integer(), g_kBuildingHelp);
    EXPECT_TRUE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));

    // A failed request brings the button back as silently.
    Screen screen(client);
    const std::vector<std::string> shown = screen.documents();
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, 3, false);
    client.frames(2);
    client.expectLog("alliance_error_not_member");
    client.server().next("alliance/help_request").fail("alliance_error_not_member");
    client.frames(2);
    EXPECT_EQ(failed.size(), 2u);
    EXPECT_TRUE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));
    EXPECT_EQ(Toasts::getToasts().size(), toasts) << "no toast for a refusal";
    EXPECT_EQ(screen.documents(), shown) << "and no error popup";
}

/// The server took the request and said so with another answer, before the request's own answer was lost: the help is
/// asked for, and its button does not come back.
TEST_F(AllianceControllerTest, AHelpThatTheServerHasToldOfStaysAskedForThoughItsOwnAnswerFails) {
    std::vector<Value> failed;
    const Connection watch = record(AllianceUtils::kHelpRequestFailedNotification, failed);
    join(4);
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, 3, false);
    client.frames(2);
    // The event names the same slot as the open request, type g_kBuildingHelp and item 3, and so
    // confirms it before the request fails. The mark's key joins type and item with a dot, giving
    // "1.3".
    alliance().processRTE("EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP",
                          {{"help_id", "77"}, {"help_type", g_kBuildingHelp}, {"item_id", 3}, {"help_max", 5}});
    client.expectLog("alliance_error_timeout");
    client.server().next("alliance/help_request").fail("alliance_error_timeout");
    client.frames(2);
    // An ASSERT, so that the test stops here when the key is missing and at() below is not
    // reached.
    ASSERT_TRUE(City::current()->user_helps.contains("1.3")) << "the mark was taken back";
    EXPECT_EQ(City::current()->user_helps.at("1.3"), "1.3");
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));
}

// The mark outlives the successful answer and goes when the job ends. The owner's request event
// ties help_id "77" to type 1 and item 3; the completion event with that id then frees slot "1.3",
// and the player may ask again.
TEST_F(AllianceControllerTest, AGrantedHelpEndsWithItsJobSoTheSlotMayAskAgain) {
    join(4);
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, 3, false);
    client.frames(2);
    client.server().next("alliance/help_request").answer({});
    client.frames(2);
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "favor_popup_help_request_title");
    EXPECT_EQ(City::current()->user_helps.at("1.3"), "1.3");
    EXPECT_FALSE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));

    alliance().processRTE("EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP",
                          {{"help_id", "77"}, {"help_type", 1}, {"item_id", 3}, {"help_max", 5}});
    alliance().processRTE("EVENT_ALLIANCE_HELP_OWNER_COMPLETE", {{"help_id", "77"}, {"item_id", 3}});
    EXPECT_TRUE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));
}

// Marks are also rebuilt from the fetched lists, so a help asked for in an earlier session keeps
// its slot closed. Two pushes of the record lead to a single fetch.
TEST_F(AllianceControllerTest, TheFirstRecordOfASessionFetchesTheHelpListsWhoseOwnHelpsAreNotOfferedAgain) {
    join(4);
    join(4);
    client.frames(2);
    EXPECT_EQ(client.server().count("alliance/get_alliance_help_list"), 1) << "once a session";
    client.server()
        .next("alliance/get_alliance_help_list")
        .answer({{"user_helps", {{"77", {{"help_id", "77"}, {"help_type", g_kBuildingHelp}, {"item_id", 3}}}}},
                 {"help_requests", Value::map()}});
    client.frames(2);
    EXPECT_EQ(City::current()->user_helps.at("1.3"), "1.3");
    EXPECT_FALSE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3));

    // The event carries just the help_id. The slot has to be found through the list entry "77",
    // which holds type and item.
    alliance().processRTE("EVENT_ALLIANCE_HELP_OWNER_COMPLETE", {{"help_id", "77"}});
    EXPECT_TRUE(AllianceUtils::canAllianceHelpTimer(g_kBuildingHelp, 3)) << "the job's end frees the slot";
}

// help_data maps a help_id to its new count. For other members' help the counts are stored, here 2
// for "5" and 1 for "6"; with is_helper set the named entry is dropped instead, since the player
// has done that one. The finished event removes "5", which leaves the badge at 0.
TEST_F(AllianceControllerTest, HelpedEventsCountAndDropWhatThePlayerHelpedWith) {
    join(4);
    alliance().processRTE("EVENT_ALLIANCE_HELP_REQUESTED", {{"help_id", "5"}, {"help_count", 0}});
    alliance().processRTE("EVENT_ALLIANCE_HELP_REQUESTED", {{"help_id", "6"}, {"help_count", 0}});
    alliance().processRTE("EVENT_ALLIANCE_HELPED", {{"help_data", {{"5", 2}, {"6", 1}}}});
    EXPECT_EQ(alliance().record()["help_requests"_k]["5"_k]["help_count"_k].integer(), 2);
    alliance().processRTE("EVENT_ALLIANCE_HELPED", {{"help_data", {{"6", 2}}}, {"is_helper", true}});
    EXPECT_FALSE(alliance().record()["help_requests"_k]["6"_k].isPresent());
    alliance().processRTE("EVENT_ALLIANCE_HELP_FINISHED", {{"help_ids", Value::list({"5"})}});
    EXPECT_EQ(alliance().getBadgeCounts().help_count, 0);
}

TEST_F(AllianceControllerTest, RanksGrantFromTheLowestRowThatSaysY) {
    EXPECT_EQ(AllianceRank::getMaxRank(), 5);
    EXPECT_EQ(AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_KICK), 3);
    // The small "y" sets no kick bit for rank 4. A member of rank 4 may still kick, as checked
    // below, because the rank is compared with the required one: 4 is at least 3.
    EXPECT_EQ(AllianceRank::permissions_mapping().at(4) & AllianceRank::ALLIANCERANK_KICK, 0u);
    // No row mentions this permission, and the required rank then falls to the highest one, 5.
    EXPECT_EQ(AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_HEAL_TRAP), 5);
    // The rank comes as text here and must count as the number 4, which the requirement's answer
    // reports as its value.
    alliance().setAlliance({{"alliance_id", 4}, {"member_rank", "4"}});
    EXPECT_TRUE(AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_KICK));
    EXPECT_FALSE(AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_DISBAND));
    EXPECT_TRUE(AllianceRank::isPermissionEnabled(AllianceRank::ALLIANCERANK_KICK));
    const RequirementAnswer answer = AllianceRank::Get(2)->meetsRequirement(2);
    EXPECT_TRUE(answer.met);
    EXPECT_EQ(answer.value, 4);
}

// Traces the sums: without an alliance the left count is 0 and the right one is the player's 3
// outgoing invites. At rank 1 both show the 2 gifts. Rank 4 has manage_invites, so the 4 shared
// incoming invites join the right count: 2 + 4 = 6.
TEST_F(AllianceControllerTest, TheBadgeCountsSharedInvitesOnlyForThoseWhoManageThem) {
    std::vector<Value> badges;
    const Connection watch = record(AllianceController::kAllianceBadgesNotification, badges);
    syncRecord("BadgeCounts", "1", {{"alliance_gifts", 2}, {"alliance_outgoing_invites", 3}});
    // The war count is a text that is no number, and it must be left out of the shared counts.
    alliance().syncSharedCounts({{"alliance_incoming_invites", 4}, {"alliance_war_attack", "many"}});
    ASSERT_FALSE(badges.empty());
    EXPECT_EQ(badges.back()["left_count"_k].number(), 0);
    EXPECT_EQ(badges.back()["right_count"_k].number(), 3);
    EXPECT_FALSE(alliance().getSharedCounts().contains("alliance_war_attack"));

    join(4, 1);
    alliance().updateNavBadge();
    EXPECT_EQ(badges.back()["left_count"_k].number(), 2);
    EXPECT_EQ(badges.back()["right_count"_k].number(), 2);
    join(4, 4);
    alliance().updateNavBadge();
    EXPECT_EQ(badges.back()["right_count"_k].number(), 6);
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

// Records are keyed by alliance id and research id, so "12.40" is research 40 of alliance 12.
// While an upgrade runs, the record's level is the one being worked on: level 3 ending in the
// future counts as 2 reached, with the second entry's power of 25.
TEST_F(AllianceControllerTest, AllianceResearchCountsItsOwnAllianceAndIgnoresAStaleWord) {
    defineSheet("Research", R"([{"id": 40, "uid": "research_drill", "scope": "alliance", "display_name": "drill",
        "levels": [{"power": 10}, {"power": 25}, {"power": 60}]}])");
    join(12);
    const double now = serverTime();
    syncRecord("AllianceResearch", "12.40",
               {{"level", 3}, {"starts", now - 10}, {"ends", now + 100}, {"donations", {{"cur_food", 50}}}});
    syncRecord("AllianceResearch", "13.40", {{"level", 3}});
    const Ref<AllianceResearch> own = AllianceResearch::GetForAlliance(40);
    ASSERT_TRUE(own);
    EXPECT_EQ(AllianceResearch::GetLevel("research_drill"), 2) << "the running level is not done yet";
    EXPECT_EQ(own->getPower(), 25) << "the power of the level below the running one";
    EXPECT_EQ(AllianceResearch::Get(13, 40)->getPower(), 0) << "another alliance's research is not the player's";

    // An older upgrade's word changes neither the donations nor the level.
    syncRecord("AllianceResearch", "12.40",
               {{"level", 2}, {"starts", now - 500}, {"ends", now - 300}, {"donations", Value::map()}});
    EXPECT_EQ(own->level(), 3);
    EXPECT_EQ(AllianceResearch::GetItemDonationCount("research_drill", "cur_food"), 50);

    const std::size_t toasts = Toasts::getToasts().size();
    // The message holds neither level nor donations, so the kept level 3 now counts as reached,
    // while the 50 donated food must be cleared by the end of the upgrade itself.
    syncRecord("AllianceResearch", "12.40", {{"starts", false}, {"ends", false}});
    EXPECT_EQ(Toasts::getToasts().size(), toasts + 1) << "the finished upgrade toasts";
    EXPECT_EQ(AllianceResearch::GetLevel("research_drill"), 3);
    EXPECT_EQ(AllianceResearch::GetItemDonationCount("research_drill", "cur_food"), 0) << "donations start anew";
}

// The level and the queue place end separately. The level is reached when the clock passes the
// end, with one toast; the place stays taken until the server's next word about the research.
TEST_F(AllianceControllerTest, AnAllianceResearchEndsWithOneToastAndHoldsItsQueuePlaceUntilTheServerFreesIt) {
    defineSheet("Research", R"([{"id": 40, "uid": "research_drill", "scope": "alliance", "display_name": "drill",
        "levels": [{"power": 10}, {"power": 25}]},
        {"id": 41, "uid": "research_march", "scope": "alliance", "display_name": "march", "levels": [{"power": 5}]}])");
    EXPECT_TRUE(AllianceResearchUtils::isResearchQueueFull()) << "without an alliance there is no place";
    join(12);
    EXPECT_EQ(AllianceResearchUtils::getResearchQueueMax(), 1);
    const double now = serverTime();
    // Another alliance's record that would end first does not count.
    syncRecord("AllianceResearch", "13.41", {{"level", 1}, {"start_time", now - 50}, {"completion_time", now + 10}});
    syncRecord("AllianceResearch", "12.40",
               {{"level", 2},
                {"starts", now - 10},
                {"ends", now + 30},
                {"start_time", now - 10},
                {"completion_time", now + 30}});
    ASSERT_EQ(AllianceResearchUtils::getAllResearchesInProgress().size(), 1u);
    EXPECT_EQ(AllianceResearchUtils::getLeastTimeRemainingResearchInProgress(), AllianceResearch::GetForAlliance(40));
    EXPECT_TRUE(AllianceResearchUtils::isResearchQueueFull());

    const std::size_t toasts = Toasts::getToasts().size();
    // One second past the end at now + 30, with no message from the server, so the game's own
    // clock has to finish the level.
    client.advance(31);
    EXPECT_EQ(AllianceResearch::GetLevel("research_drill"), 2) << "the level is reached at its end";
    EXPECT_EQ(Toasts::getToasts().size(), toasts + 1) << "its end toasts";
    EXPECT_TRUE(AllianceResearchUtils::isResearchQueueFull()) << "the place is the server's to free";

    // Clears starts and ends and moves start_time up to now + 30, the completion_time sent before.
    // The place is free after this, and the end already toasted must not toast again.
    syncRecord("AllianceResearch", "12.40", {{"starts", false}, {"ends", false}, {"start_time", now + 30}});
    EXPECT_EQ(Toasts::getToasts().size(), toasts + 1) << "the server's word about the same end toasts no more";
    EXPECT_FALSE(AllianceResearchUtils::isResearchQueueFull());
    EXPECT_FALSE(AllianceResearchUtils::getLeastTimeRemainingResearchInProgress());
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

// Each lookup must settle and hide the loading screen once, whether it fails, brings the group or
// brings nothing. The hidden counter grows by one per lookup, 1, 2, 3, so a screen left up or
// hidden twice shows at the step that caused it.
TEST_F(AllianceControllerTest, LookingUpAGroupSettlesEitherWayAndTakesTheLoadingScreenDown) {
    join(12);
    int hidden = 0;
    // Wrapping the lambda in std::function<void()> states the signature of an observer that takes
    // no notification.
    const Connection hides = ZRNotificationCenter::GetInstance().addObserver(
        LoadingScreenManager::ON_HIDE_NOTIF, std::function<void()>([&hidden] { ++hidden; }));
    bool rejected = false;
    AllianceGroupController::LookupAndSetCurrent(3).next(nullptr, [&rejected](const Value&) { rejected = true; });
    client.frames(2);
    EXPECT_TRUE(LoadingScreenManager::IsLoaded());
    client.expectLog("group_error_not_found");
    client.server().next("alliancegroup/lookup").fail("group_error_not_found");
    client.frames(2);
    EXPECT_TRUE(rejected);
    EXPECT_EQ(hidden, 1);

    bool found = false;
    AllianceGroupController::LookupAndSetCurrent(3).next([&found] { found = true; });
    client.frames(2);
    // The answer's body is empty; the group comes as a synced record in the second argument. The
    // lookup can therefore not settle on the answer alone and has to wait for group 3 to arrive.
    client.server()
        .next("alliancegroup/lookup")
        .answer({}, {{"AllianceGroup", {{"3", {{"group_id", 3}, {"name", "North"}}}}}});
    client.frames(2);
    EXPECT_TRUE(found) << "the group's record arrives after the answer's callback";
    EXPECT_EQ(AllianceGroup::currentGroupId(), 3);
    EXPECT_EQ(hidden, 2);

    // An answer that brings no group record settles too.
    rejected = false;
    AllianceGroupController::LookupAndSetCurrent(4).next(nullptr, [&rejected](const Value&) { rejected = true; });
    client.frames(2);
    client.server().next("alliancegroup/lookup").answer();
    client.frames(2);
    EXPECT_TRUE(rejected);
    EXPECT_EQ(hidden, 3);
    EXPECT_FALSE(AllianceGroup::currentGroupId()) << "the lookup let go of the earlier group";
    // Group 3's record is delivered once more before the kick, after which no group may be
    // current.
    syncRecord("AllianceGroup", "3", {{"group_id", 3}, {"name", "North"}});

    alliance().processRTE("EVENT_ALLIANCE_KICKED", {});
    EXPECT_FALSE(AllianceGroup::currentGroupId());
}

} // namespace
} // namespace veldrane
