/*
 * Drives the formation screen from opening to the end of a march and checks the requests, popups,
 * scenes and layout it produces. The fixture brings the player to the world map. A test then opens
 * the screen, allocates units, sends, and plays the server's part in two steps: the answer to
 * march/attack and a separate event with the march result. The event, not the answer, completes a
 * march, so the tests cover its late, missing and negative forms as well as refused and dropped
 * requests. Time moves only through client.frame and client.advance.
 */
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchComponents.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/military/marches/formation/MarchDeploy.h"
#include "game/military/marches/formation/MarchHelper.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Element.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

namespace type = WorldMapArmyGlobals::type;

/// A player with 120 swordsmen, 30 riders and 10 spike traps at home, a march size of 100, on the world map.
class Formation : public testing::Test {
protected:
    // The second part of each city_unit key is the unit id that the tests use later: 1 for
    // swordsmen, 3 for riders and 7 for traps. The scenes must be initialized before one can be
    // shown, and nav_scene then leads from the first scene to the map.
    Formation() {
        syncPlainPlayer(100);
        syncRecords(R"({"city_unit": {"1.1": {"unit_count": 120}, "1.3": {"unit_count": 30},
                                      "1.7": {"unit_count": 10}}})");
        syncCityBonuses({{"march_size", 100}});
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        screen.tap("nav_scene");
        client.advance(2);
        // The observers are added after the trip to the map, so a loading screen shown on the way
        // leaves spinner at false.
        _shown = ZRNotificationCenter::GetInstance().addObserver(LoadingScreenManager::ON_SHOW_NOTIF,
                                                                 [this] { spinner = true; });
        _hidden = ZRNotificationCenter::GetInstance().addObserver(LoadingScreenManager::ON_HIDE_NOTIF,
                                                                  [this] { spinner = false; });
    }

    // The tile belongs to user 2, while the player is user 1.
    static WorldMapTileData enemyCity() {
        return WorldMapTileData(
            Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 40}, {"overlay", 1}, {"user_id", 2}});
    }

    // Opens the screen for a march on the enemy city and gives it half a second to load before the
    // document is looked up.
    Ref<FormationDocument> open(std::string_view marchType = type::ATTACK) {
        FormationScreen::Open(enemyCity(), marchType);
        client.advance(0.5);
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    }
    // Gives null once the screen has been unloaded, which the tests for the back button rely on.
    static Ref<FormationScene> scene() {
        return SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    }
    // Returns the popup's description parameter, a text key such as "march_failed", and not the
    // translated text. Without an open error popup the result is empty.
    std::string errorDescription() const {
        const Ref<DocumentController> popup = DocumentController::Of(screen.document("error_popup.rml"));
        return popup ? popup->param("description"_k).text() : std::string();
    }

    // The client comes first because the screen is built on it and the observers report into this
    // fixture.
    TestClient client{{.game = true}};
    Screen screen{client};
    /// Whether the loading screen is up.
    bool spinner = false;

private:
    // Being declared last, the connections are destroyed first, before the spinner flag that their
    // callbacks write to.
    Connection _shown;
    Connection _hidden;
};

TEST_F(Formation, AnAttackStaysWithinTheCapacitySendsTheAllocatedCountsAndFollowsTheNewMarch) {
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Formation");
    EXPECT_EQ(screen.text("capacity"), "0 / 100");
    // 120 swordsmen are at home, so it is the march size that cuts 150 down to 100.
    screen.type("count_1", "150");
    client.frame();
    EXPECT_EQ(page->allocated(1), 100);
    screen.type("count_3", "5");
    client.frame();
    EXPECT_EQ(page->allocated(3), 0) << "the capacity is full";
    // Lowering the swordsmen to 90 makes room, so the 5 riders that were refused before now fit:
    // 90 + 5 = 95.
    page->allocate(1, 90);
    page->allocate(3, 5);
    EXPECT_EQ(screen.text("capacity"), "95 / 100");
    // One strip cell for each of the two units; the placeholder of the empty strip is gone.
    EXPECT_EQ(MarchDeploy::ScrollCount(), 2);
    screen.shoot("formation_attack");

    screen.tap("send_btn");
    client.frame();
    ASSERT_EQ(client.server().count("march/attack"), 1);
    ScriptedRequest& request = client.server().last("march/attack");
    // The request carries the allocated counts keyed by unit id, not the 150 that was typed.
    EXPECT_EQ(request.json("troops")["1"].integer(), 90);
    EXPECT_EQ(request.json("troops")["3"].integer(), 5);
    EXPECT_EQ(request.params["tile_id"].integer(), 40);
    EXPECT_EQ(request.params["use_hero"].integer(), 0);
    EXPECT_TRUE(page->isSending());
    // With the request still unanswered after 2.1 seconds, the loading screen has come up.
    client.advance(2.1);
    EXPECT_TRUE(spinner);

    // The answer alone does not finish the march. The event with sent and army_id takes the
    // spinner down and returns to the map.
    request.answer(Value{{"army_id", 5}});
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent),
                              {{"sent", true}, {"army_id", 5}, {"army_type", "attack"}});
    client.advance(0.5);
    EXPECT_FALSE(spinner);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // The map follows the army by a key that ends in the army_id from the event, 5.
    EXPECT_EQ(WorldScene::GetInstance()->follow_army_key, WorldMapArmy::generateKey(1, 1, 1, 5));
    // The screen stays registered for the next opening, which begins afresh.
    const Ref<FormationDocument> again = open(type::ENCAMP);
    EXPECT_EQ(again->allocated(1), 0);
    EXPECT_FALSE(again->isSending());
}

/// A lesson's realm keys its marches by its own made-up empire and city, whatever the player's are.
TEST_F(Formation, InALessonsRealmTheMapFollowsTheMarchThatTheRealmMade) {
    // Gives the player empire 3, so a key built from the player's ids would differ from the one
    // that the lesson made.
    syncRecord("empire", "1", {{"empire_id", 3}});
    const auto lesson = TutorialWorldController::GetInstance<PVE_FTUETutorialWorldController>();
    WorldScene::Enter(lesson, lesson->getCurrentPlayerLocation());
    client.advance(2);
    FormationScreen::Open(lesson->getPveTileData(), type::ATTACK);
    client.advance(0.5);
    const Ref<FormationDocument> page =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    ASSERT_TRUE(page);
    screen.tap("max_btn");
    screen.tap("send_btn");
    client.advance(0.5);
    // The warning appears only if a hero is free in the lesson, so both ways are accepted.
    if (screen.isOpen("no_hero_warning_popup.rml")) {
        screen.tap("send_anyway_btn");
        client.advance(0.5);
    }
    ASSERT_TRUE(lesson->last_army_key) << "the page sent no march in the lesson's realm";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // Compares with the key that the lesson recorded itself, so the test does not depend on how
    // the lesson numbers its marches.
    EXPECT_EQ(WorldScene::GetInstance()->follow_army_key, *lesson->last_army_key);
    // The lesson comes from GetInstance and is not owned by the fixture, so the test ends it here.
    lesson->cleanup();
}

/// A reinforcement takes no more of a group than the tile still has room for, counting every unit of that group.
TEST_F(Formation, AReinforcementSendsNoMoreThanTheTileTakes) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // The scene is loaded directly because the delegate needs the room per group, here 30 for
    // "troop". The false before it keeps heroes out.
    const Ref<FormationScene> opened = FormationScene::LoadFormationScene(make<ReinforceMarchDelegate>(
        world ? world->getController().get() : nullptr, enemyCity(), std::string(), false, Value{{"troop", 30}}));
    SceneManager::GetInstance().setActiveScene(opened);
    client.advance(0.5);
    const Ref<FormationDocument> page =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    ASSERT_TRUE(page);
    page->allocate(1, 90);
    // The march size of 100 would allow 90, but the tile's room of 30 is the tighter limit.
    EXPECT_EQ(page->allocated(1), 30);
    page->allocate(3, 5);
    EXPECT_EQ(page->allocated(3), 0) << "the riders are troops too, and the room is taken";
    // Lowering the swordsmen to 20 frees 10 places, so of the 25 riders asked for, 10 are taken:
    // 30 - 20.
    page->allocate(1, 20);
    page->allocate(3, 25);
    EXPECT_EQ(page->allocated(3), 10);
}

TEST_F(Formation, AReinforcementThatTakesNoHeroSaysSoInPlaceOfTheHero) {
    // The player has a hero in both rounds, so only the delegate's flag decides what is shown.
    syncRecords(R"({"hero": {"4": {"level": 7, "name": "Mara"}}})");
    const Ref<WorldScene> world = WorldScene::GetInstance();
    for (const bool heroEnabled : {false, true}) {
        SCOPED_TRACE(heroEnabled ? "heroes may go" : "heroes may not go");
        SceneManager::GetInstance().setActiveScene(FormationScene::LoadFormationScene(make<ReinforceMarchDelegate>(
            world ? world->getController().get() : nullptr, enemyCity(), std::string(), heroEnabled, Value::map())));
        client.advance(0.5);
        // Makes sure the element exists, as a missing one could otherwise pass for a hidden one.
        ASSERT_TRUE(screen.find("hero_unavailable"));
        EXPECT_EQ(screen.isVisible("hero_cell"), heroEnabled);
        EXPECT_EQ(screen.isVisible("hero_unavailable"), !heroEnabled);
        if (!heroEnabled)
            EXPECT_EQ(screen.text("hero_unavailable"), "Heroes cannot go with this reinforcement.");
        screen.tap("nav_back_btn");
        client.advance(0.5);
        // The scene must be gone before the next round, so that the second delegate gets a fresh
        // screen.
        ASSERT_FALSE(scene());
    }
}

TEST_F(Formation, ARefusalANotSentResultAndSilenceEachLeaveTheScreenEditableAndSyncTheMarches) {
    // The refusal is logged by this name, and the test expects that.
    client.allowLog("marchcontroller_over_march_limit");
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    page->allocate(1, 10);

    screen.tap("send_btn");
    client.frame();
    // A refusal by the server is final: the attack is not tried again, and the marches are synced
    // once.
    client.server().last("march/attack").fail("marchcontroller_over_march_limit");
    client.advance(0.5);
    EXPECT_FALSE(page->isSending());
    EXPECT_EQ(client.server().count("march/sync_march"), 1);
    EXPECT_EQ(client.server().count("march/attack"), 1);

    // The 10 swordsmen are still allocated after the refusal, so the page can send again without a
    // new choice.
    page->send(false, false);
    client.frame();
    client.server().last("march/attack").answer();
    // The event says that nothing was sent and has no note, so the general text "march_failed" is
    // shown.
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent), {{"sent", false}});
    client.advance(0.5);
    EXPECT_FALSE(page->isSending());
    EXPECT_EQ(errorDescription(), "march_failed");
    EXPECT_EQ(client.server().count("march/sync_march"), 2);
    // Closed here so that the next description read cannot come from this popup.
    screen.document("error_popup.rml")->Close();
    client.frame();

    page->send(false, false);
    client.frame();
    client.server().last("march/attack").answer();
    // The request was answered but no event follows. After 10.5 seconds the wait has run out, and
    // the player gets another message than for a failed march.
    client.advance(10.5);
    EXPECT_FALSE(page->isSending());
    EXPECT_FALSE(spinner);
    EXPECT_EQ(errorDescription(), "march_failed_to_receive_rte");
    // One sync for each of the three endings: refusal, negative result and silence.
    EXPECT_EQ(client.server().count("march/sync_march"), 3);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Formation");
}

TEST_F(Formation, AResultThatComesAfterThePlayerLeftIsStillToldAndARefusalSyncsTheMarches) {
    // Sends a march, has its request answered, and leaves before the result arrives. A failed
    // ASSERT inside returns only from this lambda, not from the whole test.
    const auto sendAndLeave = [&] {
        const Ref<FormationDocument> page = open();
        ASSERT_TRUE(page);
        page->allocate(1, 10);
        screen.tap("send_btn");
        client.frame();
        client.server().last("march/attack").answer();
        screen.tap("nav_back_btn");
        client.advance(0.5);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    };
    sendAndLeave();
    // The note takes the place of the general failure text, although the screen that sent the
    // march is no longer open.
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent),
                              {{"sent", false}, {"note", "march_target_shielded"}});
    client.advance(0.5);
    EXPECT_EQ(errorDescription(), "march_target_shielded");
    EXPECT_EQ(client.server().count("march/sync_march"), 1);
    screen.document("error_popup.rml")->Close();
    client.frame();

    // A march that went out leaves the player where they went; only its note is shown.
    sendAndLeave();
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent),
                              {{"sent", true}, {"army_id", 4}, {"note", "march_partial"}});
    client.advance(0.5);
    EXPECT_EQ(errorDescription(), "march_partial");
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // The count is still 1 from the refused march, as a march that went out needs no sync.
    EXPECT_EQ(client.server().count("march/sync_march"), 1);
    EXPECT_FALSE(spinner);

    // Only the first result after leaving is the late one.
    screen.document("error_popup.rml")->Close();
    client.frame();
    // A negative result without a note would show "march_failed" if it were still taken for the
    // march that was left behind.
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent), {{"sent", false}});
    client.advance(0.5);
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
}

TEST_F(Formation, AFreeHeroIsOfferedFirstAndTheMarchSentAnywayGoesWithItsSound) {
    // Hero 4 is at home and not chosen, which is what brings up the warning when the march is
    // sent.
    syncRecords(R"({"hero": {"4": {"level": 7, "name": "Mara"}}})");
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    page->allocate(1, 10);
    screen.tap("send_btn");
    client.frame();
    ASSERT_TRUE(screen.isOpen("no_hero_warning_popup.rml"));
    EXPECT_TRUE(screen.isVisible("no_hero_text"));
    EXPECT_EQ(screen.text("hero_level"), "Level 7");
    screen.shoot("formation_no_hero_warning");
    EXPECT_EQ(client.server().count("march/attack"), 0) << "nothing goes before the player answers";

    screen.tap("send_anyway_btn");
    client.frame();
    ASSERT_EQ(client.server().count("march/attack"), 1);
    // Sending anyway keeps the choice as it was, so the march goes without the hero.
    EXPECT_EQ(client.server().last("march/attack").params["use_hero"].integer(), 0);
    EXPECT_FALSE(AudioEngine::GetInstance().getActiveSoundChannels(Sounds::worldMarching).empty());
}

TEST_F(Formation, TheHeroTakenOnOneMarchIsNotShownAsTakenOnTheNext) {
    syncRecords(R"({"hero": {"4": {"level": 7, "name": "Mara"}}})");
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    // The button's text names what the next tap will do, so it reads "Leave the hero" once the
    // hero is taken.
    screen.tap("hero_toggle");
    client.frame();
    EXPECT_EQ(screen.text("hero_toggle"), "Leave the hero");
    page->allocate(1, 10);
    screen.tap("send_btn");
    client.frame();
    // The hero goes along, so no warning stands between the tap and the request.
    ASSERT_EQ(client.server().count("march/attack"), 1);
    EXPECT_EQ(client.server().last("march/attack").params["use_hero"].integer(), 1);
    client.server().last("march/attack").answer(Value{{"army_id", 5}});
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent),
                              {{"sent", true}, {"army_id", 5}, {"army_type", "attack"}});
    client.advance(0.5);

    // The screen stays registered between marches, so the toggle has to be reset for the new one.
    // The hero's record was not changed and still counts as free.
    const Ref<FormationDocument> again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(screen.text("hero_toggle"), "Take the hero");
    EXPECT_FALSE(screen.find("hero_toggle")->IsClassSet("selected"));
    again->allocate(1, 10);
    screen.tap("send_btn");
    client.frame();
    // If the choice had survived unseen, the march would have gone out here without a question.
    EXPECT_TRUE(screen.isOpen("no_hero_warning_popup.rml")) << "the toggle and the warning agree";
}

TEST_F(Formation, TheOptionsAndTheMonstersOfTheFirstMarchAreOfferedAgainOnTheNext) {
    // The second round matters most: it opens a screen that has already been used, and the options
    // must be there again.
    for (int march = 1; march <= 2; ++march) {
        SCOPED_TRACE(march);
        const Ref<FormationDocument> page = open();
        ASSERT_TRUE(page);
        // Tabs are numbered from 1 and the options come last, so with three tabs this is "tab_3".
        const std::string options = "tab_" + std::to_string(MarchDeploy::Tabs().size());
        screen.tap(options);
        client.frame();
        ASSERT_TRUE(screen.find("march_options_body"));
        ASSERT_TRUE(screen.find("monster_cells"));
        // Cutting off the 4 characters of "tab_" leaves the number, so "tab_3" leads to "panel_3".
        EXPECT_EQ(screen.find("march_options_body")->GetParentNode()->GetId(), "panel_" + options.substr(4));
        EXPECT_TRUE(screen.find("loot_option"));
        page->allocate(1, 10);
        screen.tap("send_btn");
        client.frame();
        // The rounds use the army ids 5 and 6, so the second result cannot be mistaken for the
        // first.
        client.server().last("march/attack").answer(Value{{"army_id", 4 + march}});
        client.server().pushEvent(std::string(FormationScene::kMarchResultEvent),
                                  {{"sent", true}, {"army_id", 4 + march}, {"army_type", "attack"}});
        client.advance(0.5);
    }
}

TEST_F(Formation, ASendThatCannotReachTheServerLeavesNoSpinner) {
    const Ref<FormationDocument> page = open();
    page->allocate(1, 10);
    screen.tap("send_btn");
    client.frame();
    // Every try, and the tries again that follow, find no server.
    for (int tries = 0; tries < 10 && client.server().last("march/attack").isOpen(); ++tries) {
        client.server().last("march/attack").drop(platform::HttpError::Code::CannotConnect);
        client.advance(1.5);
    }
    // Past this point no try is left, so the checks below see the final state and not a pause
    // between tries.
    ASSERT_FALSE(client.server().last("march/attack").isOpen());
    client.advance(0.5);
    EXPECT_FALSE(spinner);
    EXPECT_FALSE(page->isSending());
    // Long enough for the wait for a march result to run out, had it been left running after the
    // failure.
    client.advance(10);
    EXPECT_FALSE(spinner);
    EXPECT_FALSE(screen.isOpen("error_popup.rml") && errorDescription() == "march_failed_to_receive_rte")
        << "the wait for the result ended with the failed request";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Formation");
}

TEST_F(Formation, ASentResultWithoutAnArmyTakesTheSpinnerDown) {
    const Ref<FormationDocument> page = open();
    page->allocate(1, 10);
    screen.tap("send_btn");
    client.frame();
    client.server().last("march/attack").answer();
    // Leaves time for the loading screen to come up before the event arrives.
    client.advance(2.5);
    // The event says that the march was sent but names no army, so there is nothing to follow:
    // sending ends and the player stays on this screen.
    client.server().pushEvent(std::string(FormationScene::kMarchResultEvent), {{"sent", true}});
    client.advance(0.5);
    EXPECT_FALSE(page->isSending());
    EXPECT_FALSE(spinner);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Formation");
}

TEST_F(Formation, TheBackButtonLeavesThroughTheDelegateAndUnloadsTheScreen) {
    open();
    screen.tap("nav_back_btn");
    client.advance(0.5);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // Leaving does more than switch scenes: the formation scene can no longer be found.
    EXPECT_FALSE(scene());

    // A march begun from the city goes back there.
    open();
    // The delegate holds the scene to return to, and the back button uses it instead of going to
    // the map.
    scene()->getDelegate()->setSceneToBack("City");
    screen.tap("nav_back_btn");
    client.advance(0.5);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

// The delegate and the validation.

TEST_F(Formation, EncampAndDiggingCountAsAttacksOnlyAgainstAnotherPlayer) {
    // The owner may be nobody (0), the player (1), someone else (7), missing, or text. The text
    // "7" counts as a user id while "none" does not. An ATTACK gives false here, since the flag is
    // meant for encamp and digging.
    struct Case {
        std::string_view type;
        Value owner;
        bool attack;
    };
    for (const Case& c :
         {Case{type::ENCAMP, 0, false}, Case{type::ENCAMP, 7, true}, Case{type::DIGGING, 1, false},
          Case{type::DIGGING, 7, true}, Case{type::DIGGING, Value(), false}, Case{type::ATTACK, 7, false},
          Case{type::ENCAMP, "7", true}, Case{type::ENCAMP, "none", false}}) {
        WorldMapTileData tile(Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 9}});
        // The field is left out altogether in the case without an owner, rather than set to an
        // empty value.
        if (c.owner.isPresent())
            tile.set("user_id", c.owner);
        const Ref<DefaultMarchDelegate> delegate = make<DefaultMarchDelegate>(nullptr, tile, std::string(c.type));
        EXPECT_EQ(delegate->attack_intended, c.attack) << c.type << " " << c.owner.number();
        // Building the delegate copies tile_id into id, and the change is visible in the tile that
        // was passed in.
        EXPECT_EQ(tile.integer("id"_k), 9) << "the caller's record gets its id";
    }
    EXPECT_TRUE(DefaultMarchDelegate::useHeroForType(type::DIGGING));
    EXPECT_FALSE(DefaultMarchDelegate::useHeroForType("donate"));
    EXPECT_TRUE(DefaultMarchDelegate::typeCanClaimWonder(type::ATTACK));
    EXPECT_FALSE(DefaultMarchDelegate::typeCanClaimWonder(type::ENCAMP));
}

TEST_F(Formation, TheValidationRefusesWhatTheRulesForbidAndNamesTheRule) {
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    const Ref<FormationScene> formation = scene();
    // Builds a request straight from numbers: totals holds the sum for each unit group, chosen the
    // count for each unit id. The two are independent, so a test must keep them in step itself.
    const auto request = [&](std::map<std::string, double> totals, std::map<int, double> chosen) {
        // The scene is passed as a plain pointer, so formation above has to stay alive as long as
        // the request is in use.
        MarchHelper::SendRequest send{.delegate = formation->getDelegate(), .scene = formation.get()};
        send.total_units = std::move(totals);
        for (const auto& [unitId, count] : chosen) {
            send.allocations[unitId] = Value{{"id", unitId}, {"allocated", count}};
            send.units[unitId] = Value{{"id", unitId}, {"count", 100}};
        }
        // Starts as an empty map because the validation writes its findings into it.
        send.preset_status = Value::map();
        return send;
    };

    // With no units at all the helper returns false and tells the player why.
    EXPECT_FALSE(MarchHelper::SendMarchHelper(request({}, {})));
    client.frame();
    EXPECT_EQ(errorDescription(), "march_no_troops_warning");
    screen.document("error_popup.rml")->Close();
    client.frame();

    // Traps may go to a city only with the city's bonus.
    EXPECT_TRUE(MarchHelper::ShouldDisableTraps(enemyCity(), type::ATTACK));
    // The 5 troops would be allowed on their own; the 2 traps of unit 7 get the whole march
    // refused.
    EXPECT_FALSE(MarchHelper::SendMarchHelper(request({{"troop", 5}, {"trap", 2}}, {{1, 5}, {7, 2}})));
    client.frame();
    EXPECT_EQ(errorDescription(), "march_cannot_send_traps");
    screen.document("error_popup.rml")->Close();
    client.frame();
    // The march size is given again together with the new bonus, so the capacity stays at 100.
    syncCityBonuses({{"march_size", 100}, {"unlock_mobile_trap_march_to_empire", 1}});
    EXPECT_FALSE(MarchHelper::ShouldDisableTraps(enemyCity(), type::ATTACK));
    // The bonus frees traps only for the attack on the city; a reinforcement and an attack on the
    // other kind of tile are still refused.
    EXPECT_TRUE(MarchHelper::ShouldDisableTraps(enemyCity(), type::REINFORCE));
    EXPECT_TRUE(MarchHelper::ShouldDisableTraps(Fields(Value{{"overlay", 8}, {"ruin_type", 2}}), type::ATTACK));

    // A unit chosen without a strip cell is a mismatch of the preset.
    MarchHelper::SendRequest mismatched = request({{"troop", 5}}, {{1, 5}});
    // A mismatch is recorded but does not stop the march, so the helper returns true and the
    // request goes out with the 5 troops.
    EXPECT_TRUE(MarchHelper::SendMarchHelper(mismatched));
    EXPECT_TRUE(mismatched.preset_status["troops_mismatch"_k].truthy());
    client.frame();
    EXPECT_EQ(client.server().last("march/attack").json("troops")["1"].integer(), 5);

    EXPECT_TRUE(MarchHelper::CanMarchByArmyType({}, type::ATTACK));
}

TEST_F(Formation, EachCellNamesWhatItSendsTheBeastWithItsLevelAndTheHeroWithWhatItWears) {
    // The drake is beast 1 of unit 9: its cells find it by its unit.
    syncRecord("beast_unit", "1.1",
               {{"id", 1},
                {"beast_id", 1},
                {"unit_id", 9},
                {"level", 2},
                {"active", true},
                {"is_in_city", true},
                {"count", 100},
                {"max_count", 100}});
    // Item 4 names hero 4 as its wearer, and the hero's equipment below names item 4 as the
    // weapon, so both records agree.
    syncRecord("craftitem", "4", {{"item_id", 1}, {"quality", 1}, {"equip_hero", 4}, {"equip_slot", 4}});
    syncRecord("hero", "4", {{"level", 7}, {"name", "Mara"}, {"equipment", Value{{"weapon", "4"}}}});
    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    client.advance(0.5);
    // Reads all the text of a unit's row, which is why the checks search for parts and do not
    // compare the whole.
    const auto cell = [&](int unitId) { return screen.text("unit_row_" + std::to_string(unitId)); };
    EXPECT_NE(cell(1).find("Swordsman"), std::string::npos) << cell(1);
    EXPECT_NE(cell(1).find("120"), std::string::npos) << cell(1);
    EXPECT_NE(cell(9).find("Drake (level 2)"), std::string::npos) << cell(9);
    // The beast's longer name stays on one line, as high as a troop's.
    const auto nameHeight = [&](int unitId) {
        const std::vector<Ref<rml::Element>> names =
            screen.find("unit_row_" + std::to_string(unitId))->GetElementsByClassName("name");
        return names.empty() ? 0.0 : names.front()->GetOffsetHeight();
    };
    // Rules out that the two heights are equal only because both names are missing.
    EXPECT_GT(nameHeight(1), 0.0);
    EXPECT_EQ(nameHeight(9), nameHeight(1));
    const Ref<rml::Element> gear = screen.find("hero_gear");
    ASSERT_TRUE(gear);
    const std::vector<Ref<rml::Element>> worn = gear->GetElementsByTagName("img");
    ASSERT_EQ(worn.size(), 1u) << "one item is worn";
    EXPECT_FALSE(worn.front()->GetAttribute("src").empty());
    screen.shoot("formation_cells");

    // The beast's strip cell shows the beast.
    page->allocate(9, 1);
    const Ref<rml::Element> strip = screen.document(FormationScene::kDocument)->GetElementById("troop_table");
    bool drawn = false;
    // The strip may hold other pictures too, so one match among its images is enough.
    for (const Ref<rml::Element>& image : strip->GetElementsByTagName("img"))
        drawn = drawn || image->GetAttribute("src") == "beast_drake.svg";
    EXPECT_TRUE(drawn);
}

// Needs only a running client, not the map and the units of the fixture. A key without a text
// gives an empty description instead of the key itself.
TEST(FormationCells, AMonsterLevelWithoutATextOfItsOwnShowsNoDescription) {
    TestClient client{{.game = true}};
    EXPECT_EQ(ComMarchMonster::MonsterKey(12, 7), "12.7");
    EXPECT_EQ(ComMarchMonster::LevelDescription(""), "");
    EXPECT_EQ(ComMarchMonster::LevelDescription("no_such_text_key"), "");
}

TEST_F(Formation, TheStripLaysCellsInColumnsOfTwoBesideTheHero) {
    using MarchDeploy::CellPlace;
    // With a hero column 100 wide, the first cell fills it and ends at 100. Troop cells are half
    // as wide, two to a column: cells 2 and 3 both start at 100, one above the other, and cell 4
    // opens the next column at 150.
    std::vector<CellPlace> withHero;
    // PlaceOf sees the cells placed so far, as its result is computed before it is added to the
    // list.
    for (int n = 1; n <= 4; ++n)
        withHero.push_back(MarchDeploy::PlaceOf(n, true, 100, withHero));
    EXPECT_EQ(withHero[0].right, 100);
    EXPECT_EQ(withHero[1].left, 100);
    EXPECT_TRUE(withHero[1].top);
    EXPECT_EQ(withHero[2].left, 100);
    EXPECT_FALSE(withHero[2].top);
    EXPECT_EQ(withHero[3].left, 150);
    EXPECT_TRUE(withHero[3].top);
    // Without the hero column the first cell is an ordinary one, so it ends at 50. Cell 2 goes
    // below it at 0, and cell 3 starts the next column at 50.
    std::vector<CellPlace> without;
    for (int n = 1; n <= 3; ++n)
        without.push_back(MarchDeploy::PlaceOf(n, false, 100, without));
    EXPECT_EQ(without[0].right, 50);
    EXPECT_EQ(without[1].left, 0);
    EXPECT_FALSE(without[1].top);
    EXPECT_EQ(without[2].left, 50);

    const Ref<FormationDocument> page = open();
    ASSERT_TRUE(page);
    ASSERT_EQ(MarchDeploy::ScrollCount(), 1) << "a new strip holds the placeholder only";
    // The count stays at 1 because the troop's cell replaces the placeholder.
    page->allocate(1, 4);
    EXPECT_EQ(MarchDeploy::ScrollCount(), 1);
    EXPECT_TRUE(MarchDeploy::HasTroop(1).value_or(false));
    // Taking the last troop away brings the placeholder back, so the strip keeps one cell.
    page->allocate(1, 0);
    EXPECT_EQ(MarchDeploy::ScrollCount(), 1);
    EXPECT_EQ(MarchDeploy::Cells().front()["template_id"_k], "empty");
    EXPECT_EQ(MarchDeploy::Tabs().back(), "march_options");

    // The strip scrolls as far as its last cell, also once the last cell has gone.
    const Ref<rml::Element> strip = screen.document(FormationScene::kDocument)->GetElementById("troop_table");
    page->allocate(1, 4);
    const double oneCell = strip->GetScrollWidth();
    EXPECT_GT(oneCell, 0);
    // Only the first cell has the wide first column to itself, so the second starts a new column
    // and the strip grows.
    page->allocate(3, 4);
    EXPECT_GT(strip->GetScrollWidth(), oneCell) << "the second cell stands to the right of the first";
    // The player has no hero, yet the first column is a hero's wide, two troop cells, and each cell shows its unit.
    ASSERT_EQ(strip->GetNumChildren(), 2u);
    const Ref<rml::Element> first = strip->GetChild(0);
    const Ref<rml::Element> second = strip->GetChild(1);
    EXPECT_EQ(second->GetAbsoluteLeft() - first->GetAbsoluteLeft(), 2 * first->GetClientWidth());
    EXPECT_EQ(first->GetChild(0)->GetAttribute("src"), "unit_swordsman.svg");
    // Removing the second cell must shrink the scroll width again to exactly the value measured
    // for one cell.
    page->allocate(3, 0);
    EXPECT_EQ(strip->GetScrollWidth(), oneCell);
}

TEST_F(Formation, OnlyAMarchThatShowsHeroesAndMonstersKeepsTheStripsFirstColumnForTheHero) {
    // Pairs a march type with whether the first column is kept free for a hero.
    struct Case {
        std::string_view marchType;
        bool heroColumn;
    };
    for (const Case& c : {Case{type::ATTACK, true}, Case{type::ENCAMP, false}, Case{type::DIGGING, false}}) {
        SCOPED_TRACE(c.marchType);
        const Ref<FormationDocument> page = open(c.marchType);
        ASSERT_TRUE(page);
        EXPECT_EQ(scene()->shouldShowHeroMonster(), c.heroColumn);
        // Two units are needed, since the place of the second cell tells the two layouts apart.
        page->allocate(1, 4);
        page->allocate(3, 4);
        const Ref<rml::Element> strip = screen.document(FormationScene::kDocument)->GetElementById("troop_table");
        ASSERT_EQ(strip->GetNumChildren(), 2u);
        const Ref<rml::Element> first = strip->GetChild(0);
        const Ref<rml::Element> second = strip->GetChild(1);
        if (c.heroColumn) {
            // The first column is as wide as two troop cells, so the second cell starts two cell
            // widths to the right.
            EXPECT_EQ(second->GetAbsoluteLeft() - first->GetAbsoluteLeft(), 2 * first->GetClientWidth());
        } else {
            // Without a hero column the first two cells share the first column, one above the other.
            EXPECT_EQ(second->GetAbsoluteLeft(), first->GetAbsoluteLeft());
            EXPECT_GT(second->GetAbsoluteTop(), first->GetAbsoluteTop());
        }
        // Goes back to the map so that the next type opens on a newly loaded screen.
        screen.tap("nav_back_btn");
        client.advance(0.5);
    }
}

} // namespace
} // namespace veldrane
