/*
 * Drives the march delegates for rally start, rally join and reinforcement through the formation
 * scene, and checks what they send to the server and how they take its replies. The fixture boots
 * a client, walks to the world map and lends out that scene's controller, which the delegates are
 * built on. Some tests build a delegate by hand and call its march request directly; others begin
 * at requestReinforcement and find the delegate inside the scene it opened. Requests stay open
 * until a test answers or fails them, so time has to be advanced after a reply before its effect
 * can be read.
 */
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/views/PageView.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/app/GlobalsVariant.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "game/world/screens/WorldScreens.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// A player with troops on the world map, and a formation opened for each delegate.
class RallyDelegates : public testing::Test {
protected:
    // The player and unit records are synced before the scenes start. The tap on nav_scene then
    // leaves the default scene for the world map, which must have happened before a test calls
    // controller().
    RallyDelegates() {
        syncPlainPlayer(100);
        syncRecords(R"({"city_unit": {"1.1": {"unit_count": 120}}})");
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        screen.tap("nav_scene");
        client.advance(2);
        // Both callbacks write to this fixture, so their connections are kept as members. Declared
        // last, they are destroyed before the flag, the screen and the client.
        _shown = ZRNotificationCenter::GetInstance().addObserver(LoadingScreenManager::ON_SHOW_NOTIF,
                                                                 [this] { spinner = true; });
        _hidden = ZRNotificationCenter::GetInstance().addObserver(LoadingScreenManager::ON_HIDE_NOTIF,
                                                                  [this] { spinner = false; });
    }

    // Tile 40 belongs to user 2. The requests below are checked against these two numbers, so
    // changing them here changes what the tests must expect.
    static WorldMapTileData enemyCity() {
        return WorldMapTileData(Value{{"province_id", 1}, {"chunk_id", 2}, {"id", 40}, {"overlay", 1}, {"user_id", 2}});
    }
    // The pointer is borrowed from the world scene, which must already exist. The caller doesn't
    // own it.
    static WorldController* controller() { return WorldScene::GetInstance()->controller.get(); }
    // Makes the delegate's formation the active scene and runs half a second so that the change is
    // through before the caller looks at it. The returned reference keeps the scene alive, which
    // matters to a test that wants to see it destroyed.
    Ref<FormationScene> open(const Ref<MarchDelegate>& delegate) {
        const Ref<FormationScene> scene = FormationScene::LoadFormationScene(delegate);
        SceneManager::GetInstance().setActiveScene(scene);
        client.advance(0.5);
        return scene;
    }
    // The current and maximum counts give the room a joiner has: 200 - 50 = 150 for troops, and 10
    // for traps, which have no current count and so start from zero.
    static Ref<AllianceWar> war() {
        return make<AllianceWar>(
            Value{{"war_key", "9.3"},
                  {"war_id", 3},
                  {"alliance_id", 9},
                  {"role", 1},
                  {"war_type", 1},
                  {"attacker", {{"empire", "Other"}, {"tile", {{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 41}}}}},
                  {"cur_counts", {{"troop", 50}}},
                  {"max_counts", {{"troop", 200}, {"trap", 10}}}});
    }

    // The client must stand before the screen, since members are built in order of declaration and
    // the screen is constructed from it.
    TestClient client{{.game = true}};
    Screen screen{client};
    // Follows the last loading screen notification: true after a show, false after a hide.
    bool spinner = false;

private:
    Connection _shown;
    Connection _hidden;
};

// The same delegate class serves two kinds of war. The fourth constructor argument selects the
// endpoint and the hero handling, and the optional fifth one adds the war group to the request.
TEST_F(RallyDelegates, ALeaderDeclaresTheWarWithTheChosenRallyTime) {
    const auto rally = make<RallyStartMarchDelegate>(controller(), enemyCity(), "war", "war");
    EXPECT_TRUE(rally->isHeroEnabled());
    EXPECT_FALSE(rally->preSelectHero());
    EXPECT_TRUE(rally->canClaimWonder());
    Ref<FormationScene> scene = open(rally);
    screen.shoot("formation_rally");
    rally->formationSceneDidRequestMarch(*scene, "{}", {{"1", 5}}, {}, {}, {.rally_time_option = 6});
    ScriptedRequest& declared = client.server().last("alliancewar/declare_war");
    // The tile id travels as text although the tile holds the number 40, so the comparison is with
    // a text value.
    EXPECT_EQ(declared.params["tile_id"], Value("40"));
    EXPECT_EQ(declared.params["rally_time_option"].integer(), 6);
    EXPECT_EQ(declared.params["use_hero"].integer(), 0);
    EXPECT_EQ(declared.params["monster_ids"], Value(""));
    // Without a group the parameter is left out altogether, not sent empty.
    EXPECT_FALSE(declared.params["war_group_type"].isPresent());
    declared.answer(Value::map());
    client.frames(2);

    // With this kind the hero is preselected and use_hero is not sent at all, whereas the plain
    // war above sends it as 0.
    const auto encamp = make<RallyStartMarchDelegate>(controller(), enemyCity(), "war", "super_encamp_war", "G");
    EXPECT_TRUE(encamp->preSelectHero());
    EXPECT_FALSE(encamp->canClaimWonder());
    // The scene opened for the first delegate is passed in again, so no second formation is needed
    // for this request.
    encamp->formationSceneDidRequestMarch(*scene, "{}", {{"1", 5}}, {}, {}, {.rally_time_option = 1});
    ScriptedRequest& camp = client.server().last("alliancewar/declare_super_encamp_war");
    EXPECT_FALSE(camp.params["use_hero"].isPresent());
    EXPECT_EQ(camp.params["war_group_type"], Value("G"));

    // A refusal that finds the screen already left still brings the marches up to date.
    client.allowLog("marchcontroller_over_march_limit");
    // The request is still unanswered at this point. Closing the formation, dropping the local
    // reference and running half a second destroys the scene, so the refusal arrives with no
    // screen left to show it.
    encamp->formationSceneDidClose();
    const Weak<FormationScene> left(scene.get());
    scene = {};
    client.advance(0.5);
    // This has to hold before the refusal is sent, otherwise the rest would test the ordinary case
    // of an open screen.
    ASSERT_TRUE(left.expired());
    camp.fail("marchcontroller_over_march_limit");
    client.frames(2);
    EXPECT_EQ(client.server().count("march/sync_march"), 1);
}

// Counts the rally times on offer: four for a plain war, two once the delegate carries a war
// group.
TEST_F(RallyDelegates, AGroupsRallyOffersTheGroupsRallyTimes) {
    const auto alliance = make<RallyStartMarchDelegate>(controller(), enemyCity(), "war", "war");
    open(alliance);
    EXPECT_EQ(screen.childTexts("rally_times").size(), 4u);
    EXPECT_TRUE(screen.hasClass("rally_time_6", "disabled")) << "the one-minute rally needs its bonus";
    screen.tap("tab_2");
    EXPECT_TRUE(screen.isVisible("rally_times"));
    screen.shoot("formation_rally_options");
    // The first formation is closed before the next one opens, so that the second count is taken
    // from the new list.
    alliance->formationSceneDidClose();
    client.advance(0.5);
    open(make<RallyStartMarchDelegate>(controller(), enemyCity(), "war", "war", "G"));
    EXPECT_EQ(screen.childTexts("rally_times").size(), 2u);
}

// Walks a join through a refused slot: the request, the silence that raises the spinner, the
// slot_taken reply, the offer to pay, and the second request with the reserved slot.
TEST_F(RallyDelegates, ATakenSlotTakesTheSpinnerDownAndTheClaimSendsTheJoinAgain) {
    // Every row asks for two of the item, so the expected price of 2 doesn't depend on which slot
    // the popup looks up.
    defineSheet("AllianceWarSlotCost", R"([{"id": 1, "uid": "c1", "item": "pi_speedup_1m", "count": 2},
        {"id": 2, "uid": "c2", "item": "pi_speedup_1m", "count": 2},
        {"id": 3, "uid": "c3", "item": "pi_speedup_1m", "count": 2},
        {"id": 4, "uid": "c4", "item": "pi_speedup_1m", "count": 2},
        {"id": 5, "uid": "c5", "item": "pi_speedup_1m", "count": 2},
        {"id": 6, "uid": "c6", "item": "pi_speedup_1m", "count": 2}])");
    const auto join = make<RallyJoinMarchDelegate>(controller(), war());
    EXPECT_EQ(join->type, "rallyjoin");
    // These limits come from the war's counts: 200 - 50 leaves 150 troops, and 10 traps stay 10.
    EXPECT_EQ(join->unit_limits.at("troop"), 150);
    EXPECT_EQ(join->unit_limits.at("trap"), 10);
    const Ref<FormationScene> scene = open(join);
    join->formationSceneDidRequestMarch(*scene, "{}", {{"1", 5}}, {}, {}, {});
    // No answer has been given yet, so this wait is what brings up the loading screen.
    client.advance(2.5);
    EXPECT_TRUE(spinner) << "the spinner came up while the server was silent";
    ScriptedRequest& first = client.server().last("alliancewar/join_war");
    EXPECT_EQ(first.params["use_reserved_slot"].integer(), 0);
    // The refusal is an ordinary answer with an error field, not a failed request, so the join's
    // reply handling has to recognise it and hide the spinner itself.
    first.answer(Value{{"error", "slot_taken"}});
    client.frames(2);
    EXPECT_FALSE(spinner) << "a slot-taken reply hides the loading screen";
    const Ref<DocumentController> offer = DocumentController::Of(screen.document("alliance_war_commission_popup.rml"));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->param("num_required"_k).integer(), 2);
    // Calling the callback directly stands in for the claim in the popup. It sets
    // use_reserved_slot on the same delegate and sends the join again, so last() now returns the
    // second request with a 1 where the first had a 0.
    offer->param("claimCallback"_k)();
    EXPECT_TRUE(join->use_reserved_slot);
    EXPECT_EQ(client.server().last("alliancewar/join_war").params["use_reserved_slot"].integer(), 1);
}

// Covers the room a reinforcement is told about, its exit when the alliance ends, and the line-up
// variant.
TEST_F(RallyDelegates, AReinforcementKnowsWhatTheTileTakesAndLeavesWhenTheAllianceIsGone) {
    const auto reinforce =
        make<ReinforceMarchDelegate>(controller(), enemyCity(), "UINav", false, Value{{"troop", 300}});
    EXPECT_EQ(reinforce->type, "reinforce");
    // The result can be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(reinforce->getRemainingReinforcements());
    EXPECT_EQ(reinforce->getRemainingReinforcements()->at("troop"), 300);
    open(reinforce);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Formation");
    ZRNotificationCenter::GetInstance().post(AllianceController::kAllianceDisbandedNotification);
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City") << "no pages were open behind it";

    // The local reference still holds the delegate, so it is alive when the second notification is
    // posted. Staying in the world scene therefore shows that it stopped listening, not that it
    // was destroyed.
    SceneManager::GetInstance().setActiveScene(std::string(WorldScene::GetName()));
    client.advance(1);
    ZRNotificationCenter::GetInstance().post(AllianceController::kAllianceUserKickedNotification);
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), WorldScene::GetName()) << "it listens no longer";

    // The last argument sets both army_type and type. A null room gives a map that is present but
    // empty, which differs from no map.
    const auto lineup = make<ReinforceMarchDelegate>(controller(), enemyCity(), "", true, Value(), "lineup_reinforce");
    EXPECT_EQ(lineup->army_type, "lineup_reinforce");
    EXPECT_EQ(lineup->type, "lineup_reinforce");
    EXPECT_TRUE(lineup->getRemainingReinforcements()->empty());
}

// A monster key has two parts, such as 5.12. The whole keys must reach the server joined by a
// comma; sending just the part after the dot would give 12,13.
TEST_F(RallyDelegates, EveryMarchKindSendsTheMonstersByTheirWholeKeys) {
    struct Case {
        const char* request;
        Ref<MarchDelegate> delegate;
    };
    // Pairs each delegate with the endpoint its march request must reach, so that one loop can
    // check them alike.
    const Case cases[] = {
        {"march/attack", make<DefaultMarchDelegate>(controller(), enemyCity(), "attack")},
        {"alliance_war/send_reinforcements", make<ReinforceMarchDelegate>(controller(), enemyCity())},
        {"alliancewar/declare_war", make<RallyStartMarchDelegate>(controller(), enemyCity(), "war", "war")},
    };
    for (const Case& sent : cases) {
        const Ref<FormationScene> scene = open(sent.delegate);
        sent.delegate->formationSceneDidRequestMarch(*scene, "{}", {{"1", 5}}, {"5.12", "5.13"}, {},
                                                     {.rally_time_option = 1});
        // The count is asserted first because the next line reads the last request to this
        // endpoint.
        ASSERT_GE(client.server().count(sent.request), 1) << sent.request;
        EXPECT_EQ(client.server().last(sent.request).params["monster_ids"], Value("5.12,5.13")) << sent.request;
        // The request is settled before the next round opens another formation, so no round starts
        // with an earlier march still pending.
        client.server().last(sent.request).answer(Value::map());
        client.frames(2);
    }
}

// Follows a reinforcement from the availability request through the popup and its button to the
// march that is finally sent.
TEST_F(RallyDelegates, AnAllysCityWithRoomShowsItInAPopupWhoseButtonOpensTheFormation) {
    // The name contains markup on purpose. It must appear on screen letter by letter instead of
    // being rendered as bold text.
    WorldMapTileData ally = enemyCity();
    ally.set("empire_name", "<b>Ally</b>");
    // The second argument travels along as the popup's context and is read back from its
    // parameters below.
    controller()->requestReinforcement(ally, Value{{"from", "search"}});
    ScriptedRequest& asked = client.server().last("city/get_reinforcement_availability");
    EXPECT_EQ(asked.params["user_id"].integer(), 2);
    // The reply is a bare number, the room for troops. It shows up in the popup text and later
    // under "troop" in the delegate's remaining reinforcements.
    asked.answer(Value(500));
    client.advance(1);
    const Ref<ViewModel> popup = PageView::GetPopup(WorldScreens::kReinforcePopup);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->getParams()["context"_k]["from"_k], Value("search"));
    EXPECT_EQ(screen.text("target"), "<b>Ally</b>") << "the owner's name is shown as text";
    EXPECT_EQ(screen.text("room"), "Room for troops: 500");
    EXPECT_EQ(screen.text("reinforce_btn"), "Reinforce");
    EXPECT_FALSE(SceneManager::GetInstance().getScene(FormationScene::kName)) << "nothing opens before the button";
    screen.shoot("reinforce_popup");

    screen.tap("reinforce_btn");
    client.advance(1);
    EXPECT_FALSE(PageView::GetPopup(WorldScreens::kReinforcePopup));
    const Ref<FormationScene> scene = SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    ASSERT_TRUE(scene);
    const Ref<ReinforceMarchDelegate> delegate = scene->getDelegate().as<ReinforceMarchDelegate>();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->getRemainingReinforcements()->at("troop"), 500);
    // The formation remembers the world scene as the one it was opened from.
    EXPECT_EQ(delegate->previousScene, WorldScene::GetName());

    // What the formation sends is a reinforcement, not a march of that type.
    delegate->formationSceneDidRequestMarch(*scene, "{}", {{"1", 5}}, {}, {}, {});
    EXPECT_EQ(client.server().count("alliance_war/send_reinforcements"), 1);
    EXPECT_EQ(client.server().count("march/reinforce"), 0);
}

// Zero, a negative number and a text that is no number are all taken as no room, and lead to the
// embassy popup.
TEST_F(RallyDelegates, ACityWithoutRoomAsksForAnEmbassy) {
    for (const Value& answer : {Value(0), Value(-3), Value("full")}) {
        // Names the answer being tried, so that a failing round can be told from the others.
        SCOPED_TRACE(json::encode(answer));
        controller()->requestReinforcement(enemyCity(), {});
        client.server().last("city/get_reinforcement_availability").answer(answer);
        client.advance(1);
        ASSERT_TRUE(screen.isOpen(WorldScreens::kNeedEmbassyPopup));
        EXPECT_EQ(screen.text("ok"), "OK");
        screen.shoot("need_embassy_popup");
        EXPECT_FALSE(PageView::GetPopup(WorldScreens::kReinforcePopup));
        // Closing the popup also prepares the next round: if it stayed open, the next check could
        // pass on the old one.
        screen.tap("ok");
        client.advance(0.5);
        EXPECT_FALSE(screen.isOpen(WorldScreens::kNeedEmbassyPopup));
    }
    EXPECT_FALSE(SceneManager::GetInstance().getScene(FormationScene::kName));
}

// The same reply of 500 that opens the reinforcement popup elsewhere leads to the line-up overview
// once the switch is on.
TEST_F(RallyDelegates, WithLineUpCombatTheRoomOpensTheLineUpOverview) {
    // The default is pinned before it is changed, so the different screen below can be put down to
    // the switch.
    EXPECT_FALSE(GlobalsVariant::Switches().ENABLE_LINEUP_COMBAT) << "off in this deployment";
    GlobalsVariant::Switches().ENABLE_LINEUP_COMBAT = true;
    controller()->requestReinforcement(enemyCity(), {});
    client.server().last("city/get_reinforcement_availability").answer(Value(500));
    client.advance(1);
    EXPECT_TRUE(screen.isOpen("v_lineup_overview.rml"));
    EXPECT_FALSE(PageView::GetPopup(WorldScreens::kReinforcePopup));
    EXPECT_FALSE(SceneManager::GetInstance().getScene(FormationScene::kName));
}

// Here the reinforcement skips both the availability request and the popup. As no room was asked
// for, the delegate reports a map that is present but empty.
TEST_F(RallyDelegates, ThePrivateWorldGoesStraightToTheFormation) {
    const auto privateWorld = make<PrivateClientWorldController>(nullptr, std::vector{enemyCity()});
    privateWorld->requestReinforcement(enemyCity(), {});
    client.advance(1);
    EXPECT_EQ(client.server().count("city/get_reinforcement_availability"), 0);
    EXPECT_FALSE(PageView::GetPopup(WorldScreens::kReinforcePopup));
    const Ref<FormationScene> scene = SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    ASSERT_TRUE(scene);
    const Ref<ReinforceMarchDelegate> delegate = scene->getDelegate().as<ReinforceMarchDelegate>();
    ASSERT_TRUE(delegate);
    EXPECT_TRUE(delegate->getRemainingReinforcements()->empty());
    // This controller was built by the test and doesn't belong to the world scene, so the test
    // winds it down itself.
    privateWorld->cleanup();
}

} // namespace
} // namespace veldrane
