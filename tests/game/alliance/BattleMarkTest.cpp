/*
 * Covers the battle marks of an alliance: how they are counted against limits, how intelligence
 * from the server is written onto them, and how they are placed, changed and removed. The fixture
 * puts the player in an alliance whose mark list was last seen 100 s ago and sets limits of 5 per
 * member and 20 per alliance. Marks are synced straight into the client's records under a key made
 * of the alliance and the target city. Requests wait at the scripted server until a test answers
 * them, and the effect is checked after a frame has run.
 */
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/alliance/war/BattleMarkUtils.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Has to be the alliance the player is in, because marks are looked up under the player's
// alliance; it is also the default for the helper that places marks.
constexpr int kAlliance = 4;

class BattleMarkTest : public testing::Test {
protected:
    // The last access lies 100 s back. A mark placed by the helper's default of 50 s ago is
    // therefore new, and one placed 200 s ago is not.
    BattleMarkTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", kAlliance},
                                                 {"name", "Iron Wardens"},
                                                 {"member_rank", 2},
                                                 {"last_battlemark_access_ts", serverTime() - 100}});
        client.frames(2);
        setConstant("ALLIANCE", "MAX_USER_BATTLE_MARKS", "5");
        setConstant("ALLIANCE", "MAX_ALLIANCE_BATTLE_MARKS", "20");
    }

    /// A mark of the alliance on city `city` of user 90 + `city`, placed by `owner` (1 is the player).
    static void mark(int city, int owner = 1, double expiresIn = 3600, double placedAgo = 50,
                     int alliance = kAlliance) {
        // For city 1 the key is made from alliance 4, user 91, empire 1 and city 1. The target is
        // part of the key while the owner is an ordinary field.
        syncRecord("AllianceBattleMark", AllianceBattleMark::MakeKey(alliance, 90 + city, 1, city),
                   {{"expiry_time", serverTime() + expiresIn},
                    {"owner_user_id", owner},
                    {"placed_time", serverTime() - placedAgo},
                    {"comment", "hit at dawn"},
                    {"empire_name", "Lord " + std::to_string(city)}});
    }

    // Takes the target only, with the same 90 + city rule as above; the alliance is not an
    // argument here.
    static Ref<AllianceBattleMark> markOn(int city) { return AllianceBattleMark::GetByTargetCity(90 + city, 1, city); }

    // With no popup open this gives an empty value, so a missing popup fails a comparison rather
    // than dereferencing null.
    static Value popupData() {
        const Ref<rml::Document> popup = Popup::GetPopup("msg_popup.rml");
        return popup ? popup->GetData() : Value();
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(BattleMarkTest, LimitsCapTheMemberAndTheAllianceAndOnlyUnexpiredMarksCount) {
    mark(1);
    mark(2);
    mark(3, 55);
    mark(4, 1, 0) /* lapses now */;
    mark(5, 1, 3600, 50, 9) /* another alliance's */;
    // Marks 1 and 2 are the player's, and mark 3 raises the alliance's total to 3. The lapsed one
    // and the one of alliance 9 count in neither.
    EXPECT_EQ(AllianceBattleMark::GetMyTargetCities().size(), 2U);
    EXPECT_EQ(AllianceBattleMark::GetAllianceTargetCities().size(), 3U);
    EXPECT_FALSE(markOn(5)) << "looked up under the player's alliance";
    // The smaller remainder wins: 5 - 2 = 3 for the member against 20 - 3 = 17 for the alliance.
    EXPECT_EQ(AllianceBattleMark::GetAvailableMarkCount(), 3);

    // The bonus raises the member's limit, but no further than the hard cap.
    syncCityBonuses({{"mark_target_limit", 20}});
    EXPECT_EQ(AllianceBattleMark::GetMyTargetLimit(), AllianceBattleMark::USER_HARD_CAP);

    // The alliance's limit binds whatever the member holds, and a lowered one goes below 0.
    for (int city = 10; city < 27; ++city)
        mark(city, 55);
    // Cities 10 to 26 add 17 marks to the 3 already there, which uses up all 20, although the
    // member still has marks to spare.
    EXPECT_EQ(AllianceBattleMark::GetAvailableMarkCount(), 0);
    setConstant("ALLIANCE", "MAX_ALLIANCE_BATTLE_MARKS", "18");
    // 18 - 20 = -2: the result is not held at 0, so callers must be ready for a negative count.
    EXPECT_EQ(AllianceBattleMark::GetAvailableMarkCount(), -2);
}

TEST_F(BattleMarkTest, NewMarksAreThosePlacedSinceTheListWasLastSeen) {
    // Read back from the alliance record instead of repeating the fixture's offset, so the placing
    // times below are relative to what the client holds.
    const double seen = AllianceController::GetInstance().record()["last_battlemark_access_ts"_k].number();
    const double now = serverTime();
    // The helper takes an age, so now - seen - 10 means placed 10 s after the list was seen, and
    // now - seen + 400 further down means 400 s before.
    mark(1, 1, 3600, now - seen - 10);
    mark(2, 55, 3600, now - seen - 10);
    mark(3, 55, 3600, now - seen) /* placed as the list was seen */;
    mark(4, 55, 3600, now - seen + 400);
    // Marks 1 and 2 are new whoever placed them, and a mark placed at the very moment of viewing
    // is not. Only mark 1 is the player's.
    EXPECT_EQ(AllianceBattleMark::GetNewMarkCount(), 2);
    EXPECT_EQ(AllianceBattleMark::GetMyNewMarkCount(), 1);
}

TEST_F(BattleMarkTest, WithoutAnAllianceThereAreNoMarks) {
    mark(1);
    // The mark is there before the player leaves, so the empty results below come from the missing
    // alliance.
    client.server().pushEvent("EVENT_ALLIANCE_LEFT", {{"alliance_id", kAlliance}});
    client.frames(2);
    ASSERT_FALSE(AllianceController::GetInstance().hasAlliance());
    EXPECT_FALSE(markOn(1));
    EXPECT_TRUE(AllianceBattleMark::GetMyTargetCities().empty());
}

TEST_F(BattleMarkTest, IntelligenceIsAppliedToOneMarkOrWrittenOntoAllHeld) {
    mark(1);
    mark(2);
    const Ref<AllianceBattleMark> first = markOn(1);
    ASSERT_TRUE(first);
    first->getInfo();
    auto& info = client.server().next("alliance_battle_mark/get_battle_mark_info");
    // The request names the target by user and city: 90 + 1 = 91, and city 1.
    EXPECT_EQ(info.params["marked_user_id"_k].integer(), 91);
    EXPECT_EQ(info.params["marked_city_id"_k].integer(), 1);
    // The answer uses names of its own, such as herostatus and teleportrange, which end up in the
    // mark's hero_status and range.
    info.answer({{"herostatus", "marched"}, {"teleported", "x"}, {"teleportrange", "far"}, {"peaceshield", "locked"}});
    client.frame();
    EXPECT_EQ(first->hero_status(), "marched");
    EXPECT_EQ(first->range(), "far");
    EXPECT_EQ(first->comment(), "hit at dawn") << "what the answer leaves out stays";

    bool called = false;
    int calls = 0;
    // The flag and the counter are captured by reference and outlive the call, as the callback
    // runs only once the answer has come in.
    AllianceBattleMark::GetInfoOfAll([&] {
        called = true;
        ++calls;
    });
    client.server()
        .next("alliance_battle_mark/get_all_battle_mark_info")
        .answer({{markOn(2)->key(), {{"herostatus", "captured"}, {"peaceshieldduration", "high"}}},
                 {"4.555.1.555", {{"herostatus", "city"}}}});
    client.frame();
    EXPECT_TRUE(called);
    // Once for the whole answer, not once for each of its two entries.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(markOn(2)->hero_status(), "captured");
    EXPECT_EQ(markOn(2)->truce_duration(), "high");
    // The lookup also shows that the unknown key created no new record.
    EXPECT_FALSE(AllianceBattleMark::Get("4.555.1.555")) << "marks the client does not hold are skipped";
}

TEST_F(BattleMarkTest, ACommentChangeSendsOnlyWhatIsNewAndTakesTheStoredText) {
    mark(1);
    const Ref<AllianceBattleMark> target = markOn(1);
    // The same text as the one stored, so no request goes out.
    target->changeComment("hit at dawn");
    EXPECT_EQ(client.server().count("alliance_battle_mark/update_battle_mark_comment"), 0);
    target->changeComment("hit at noon");
    auto& request = client.server().next("alliance_battle_mark/update_battle_mark_comment");
    EXPECT_EQ(request.params["comment"_k], "hit at noon");
    // The server may store a text other than the one sent. The mark takes the answer, here with an
    // exclamation mark added, and not the request's text.
    request.answer("hit at noon!");
    client.frame();
    EXPECT_EQ(target->comment(), "hit at noon!");
}

TEST_F(BattleMarkTest, RemovingAsksFirstAndPlacingToastsAndCloses) {
    mark(1);
    bool removed = false;
    // This only opens the popup; the callback given here waits until the removal has been
    // answered.
    markOn(1)->remove([&](const Value&) { removed = true; });
    client.frame();
    EXPECT_EQ(client.server().count("alliance_battle_mark/remove_battle_mark"), 0);
    const Value popup = popupData();
    EXPECT_EQ(popup["title"_k], "remove_target_title");
    // The button with the class cancel is the one that removes: calling its callback stands in for
    // a tap and sends the request.
    EXPECT_EQ(popup["buttons"_k].at(0)["class"_k], "cancel");
    popup["buttons"_k].at(0)["callback"_k]();
    client.frame();
    client.server().next("alliance_battle_mark/remove_battle_mark").answer({});
    client.frame();
    EXPECT_TRUE(removed);

    const Ref<UIDocument> page = screen.openMarkup("<div id='mark_page'/>");
    BattleMarkUtils::RequestAddMark(*page,
                                    {.marked_user_id = 95,
                                     .marked_empire_id = 1,
                                     .marked_city_id = 5,
                                     .marked_province_id = 1,
                                     .marked_chunk_id = 3,
                                     .marked_tile_id = 40,
                                     .empire_name = "Brand",
                                     .alliance_tag = "RDH"},
                                    true);
    auto& add = client.server().next("alliance_battle_mark/add_battle_mark");
    EXPECT_EQ(add.params["marked_tile_id"_k].integer(), 40);
    // No comment was given, and the field is still sent, as empty text.
    EXPECT_EQ(add.params["comment"_k], "");
    add.answer({});
    client.frames(2);
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "battle_mark");
    EXPECT_TRUE(page->IsUnloaded()) << "closed once placed";
}

TEST_F(BattleMarkTest, IconsAndPopupsFollowTheIntelligenceAndItsFeatures) {
    mark(1);
    const Ref<AllianceBattleMark> target = markOn(1);
    syncRecord("AllianceBattleMark", target->key(), {{"teleportrange", false}, {"range", "far"}});
    // Without the newer features the teleport counts as active and the icon is the plain one: the
    // range is held but not shown.
    EXPECT_TRUE(BattleMarkUtils::IsTeleportIconActive(*target));
    EXPECT_EQ(BattleMarkUtils::GetTeleportIcon(*target), "pi_teleport_notif.png");
    BattleMarkUtils::ShowTeleportPopup(*target);
    EXPECT_EQ(popupData()["description"_k], "battlemarks_popup_status_teleport_on");
    // Closed before the next popup is opened, because the data is looked up by document name and
    // must not come from the old one.
    Popup::GetPopup("msg_popup.rml")->Close();
    client.frame();

    setFeature("BattleMarkingTeleportV2Feature");
    setFeature("BattleMarkingTruceV2Feature");
    // With the feature on, the range becomes part of the icon's name.
    EXPECT_EQ(BattleMarkUtils::GetTeleportIcon(*target), "pi_teleport_notif_far.png");
    syncRecord("AllianceBattleMark", target->key(), {{"truce_duration", "inactive"}, {"hero_status", "marched"}});
    EXPECT_EQ(BattleMarkUtils::GetTruceIcon(*target), "pi_peaceshield_notif_inactive.png");
    // The icon counts as active because intelligence is there, even though what it reports is that
    // the truce is inactive.
    EXPECT_TRUE(BattleMarkUtils::IsTruceIconActive(*target));
    BattleMarkUtils::ShowTrucePopup(*target);
    EXPECT_EQ(popupData()["description"_k], "battlemarks_popup_status_peaceshield_off");
    // A truce that is off has no second line in its popup.
    EXPECT_FALSE(popupData()["description_2"_k].isPresent());
    Popup::GetPopup("msg_popup.rml")->Close();
    client.frame();
    EXPECT_EQ(BattleMarkUtils::GetHeroStatusIcon(*target), "pi_hero_away_notif.png");
    BattleMarkUtils::ShowHeroStatusPopup(*target);
    EXPECT_EQ(popupData()["description"_k], "battlemarks_popup_status_heromissing_on");

    EXPECT_TRUE(BattleMarkUtils::OkToShowConsumablesPopup());
    syncCityBonuses({{"battle_mark_teleport_boost", 1}, {"battle_mark_truce_boost", 1}});
    // Both boosts are switched on together here, so this shows the offer ending with the two in
    // effect.
    EXPECT_FALSE(BattleMarkUtils::OkToShowConsumablesPopup()) << "a boost already in effect";
}

TEST_F(BattleMarkTest, TheMarkListShowsNewestFirstWithIntelligenceAndOnlyOwnMarksCanBeChanged) {
    setFeature("BattleMarkingHeroCapturedFeature");
    // Placed 50 s and 200 s ago, on either side of the last viewing 100 s ago. The newer one takes
    // row 0 and is marked as new.
    mark(1, 1, 3600, 50);
    mark(2, 55, 3600, 200);
    screen.open("alliance_battle_marks.rml");
    client.frames(2);
    EXPECT_EQ(screen.text("mark_counts"), "Your marks 1/5 · Alliance 2/20");
    EXPECT_TRUE(screen.hasClass("mark_0", "new")) << "placed since the list was last seen";
    EXPECT_FALSE(screen.hasClass("mark_1", "new"));
    // Ids end in the row number, not the city. Row 0 is the player's mark, while row 1 belongs to
    // user 55 and can be visited but not removed.
    EXPECT_TRUE(screen.find("remove_0")) << "the player's own mark";
    EXPECT_FALSE(screen.find("remove_1")) << "another member's";
    EXPECT_TRUE(screen.find("go_1"));

    Value info = Value::map();
    // The answer is keyed by each mark's own key, so this intelligence reaches the second row's
    // mark only.
    info.set(Key(markOn(2)->key()), Value{{"herostatus", "captured"}, {"comment", "hit at dawn"}});
    client.server().next("alliance_battle_mark/get_all_battle_mark_info").answer(info);
    client.frames(2);
    EXPECT_EQ(screen.find("intel_hero_1")->GetAttribute("src"), "pi_hero_captured_notif.png");
    screen.tap("intel_hero_1");
    client.frames(1);
    EXPECT_EQ(popupData()["description"], "battlemarks_popup_status_herocapture_on");
}

TEST_F(BattleMarkTest, TheCityPopupPlacesAMarkWhileTheLimitsAllowAndShowsAPlacedOne) {
    // User 93, empire 1 and city 3 are the target that the helper builds for city 3, which lets
    // the mark synced later match this popup.
    const Value target{{"user_id", 93}, {"empire_id", 1}, {"city_id", 3},           {"province_id", 1},
                       {"chunk_id", 5}, {"tile_id", 40},  {"empire_name", "Brakk"}, {"alliance_tag", "RED"}};
    screen.open("battle_mark_popup.rml", target);
    client.frames(2);
    EXPECT_EQ(screen.text("target"), "(RED) Brakk");
    screen.tap("mark");
    // The request is left unanswered; the change below comes from the synced record.
    const auto& placed = client.server().next("alliance_battle_mark/add_battle_mark");
    EXPECT_EQ(placed.params["marked_city_id"].integer(), 3);
    EXPECT_EQ(placed.params["marked_tile_id"].integer(), 40);

    mark(3);
    client.frames(2);
    // The open popup follows the records: it swaps its button without being opened again.
    EXPECT_FALSE(screen.find("mark")) << "a placed mark shows instead";
    EXPECT_TRUE(screen.find("remove"));

    // The mark on city 3 already fills a limit of 1, so for city 4, which has no mark, the button
    // is still shown but disabled.
    setConstant("ALLIANCE", "MAX_ALLIANCE_BATTLE_MARKS", "1");
    screen.open("battle_mark_popup.rml", {{"user_id", 94}, {"empire_id", 1}, {"city_id", 4}});
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("mark", "disabled")) << "the alliance holds its limit";
}

} // namespace
} // namespace veldrane
