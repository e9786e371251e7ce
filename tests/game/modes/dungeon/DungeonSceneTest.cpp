/*
 * Plays dungeon runs from end to end against a scripted server: the scene asks for its room, the
 * test answers, and the checks look at requests, popups, layers and sounds. The fixture puts a
 * hero into a run, start shows the scene, and answerRoom carries it past the first request,
 * without which the arrows do not appear. An answer's records are applied with it, so a test can
 * change the hero and the room in one step. The run's state and its request lock are static and
 * outlive a scene. Time moves only by the client's frames and advances.
 */
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "base/Utf8.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/app/flow/GameFlowController.h"
#include "game/military/heroes/HeroPages.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonRunState.h"
#include "game/scene/QelvaneScene.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/device/TranslationEngine.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

namespace veldrane {
namespace {

constexpr std::string_view kRoomRequest = "dungeon/update_room";

// The list has a fixed order: east, west, south, north. The usual reply of the tests, flags(true,
// true, false, false), therefore opens east and west only.
Value flags(bool east, bool west, bool south, bool north) {
    return Value::list({east, west, south, north});
}

/// A player inside a run, with its hero in room (1, 1) of a 3 × 3 floor, and the scene of that run.
class DungeonSceneTest : public testing::Test {
protected:
    // The records come before a scene exists, as they do for a player who enters a run. Room 5 of
    // a floor three wide is (1, 1), as 1 × 3 + 1 + 1 = 5, the place given in the hero's record,
    // and "f" opens all four sides. The city scene is there so that leaving the run has somewhere
    // to lead.
    explicit DungeonSceneTest(TestClientOptions options = {.game = true}) : client(std::move(options)) {
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().addScene(make<QelvaneScene>("City"));
        syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 7}, {"dungeon_uid", "ed_city_crypt"}});
        syncHero({{"hero_id", 1},
                  {"dungeon_id", 7},
                  {"floor_id", 1},
                  {"room_x", 1},
                  {"room_y", 1},
                  {"moves", 5},
                  {"combat_id", 0},
                  {"hp", 100},
                  {"mp", 50},
                  {"stats", Value{{"max_hp", 100}, {"max_mp", 50}}},
                  {"attack_element", "normal"},
                  {"ability_ids", Value::list({1, 2})}});
        syncRecord("dungeon_party_floor_info", "1",
                   {{"width", 3}, {"height", 3}, {"room_5", "I"}, {"connection_5", "f"}});
    }

    // Only the named fields change, so a test can set the moves alone and keep the rest of the
    // hero.
    static void syncHero(const Value& fields) { syncRecord("DungeonHero", "1", fields); }

    // The scene gets its floor before it becomes active, and the one frame after that lets it
    // begin. The room's request is still to come, so a test can change records between this call
    // and its first answer.
    Ref<DungeonScene> start() {
        scene = make<DungeonScene>();
        SceneManager::GetInstance().addScene(scene);
        scene->loadFloorData({{"dungeon_id", 7},
                              {"dungeon_uid", "ed_city_crypt"},
                              {"floor_id", 1},
                              {"dir", flags(true, true, true, true)},
                              {"floor", Value{{"difficulty", 1}}}});
        SceneManager::GetInstance().setActiveScene(scene, true);
        client.frame();
        return scene;
    }

    /// Lets the transition end and the room's request go out.
    ScriptedRequest& roomRequest() {
        client.frames(3);
        return client.server().next(kRoomRequest);
    }

    // The extra fields are laid over the plain reply, so a test names only what its room holds,
    // such as a monster. With no extra the room is empty, with ways east and west.
    static Value room(Value extra = {}) {
        Value reply = {
            {"room_info", Value{{"dir", flags(true, true, false, false)}, {"rooms", Value{{"1", "3"}, {"2", "1"}}}}}};
        for (const auto& [name, value] : extra.fields())
            reply.set(Key(name), value);
        return reply;
    }

    // The records in deltas arrive with the reply, and the three frames after it give the scene
    // time to refresh the room from both.
    void answerRoom(const Value& reply, const Value& deltas = {}) {
        roomRequest().answer(reply, deltas);
        client.frames(3);
    }

    /// Answers the fight's round with the monster captured, the moves that the fight gave the hero and the records
    /// that came with it.
    void answerCapture(double movesGiven, const Value& deltas = {}) {
        const Value capture = {
            {"abilityIndex", 1},
            {"behavior_messages",
             Value::list({Value{{"target", "monster"},
                                {"capture", Value{{"success", true}}},
                                {"target_damage", Value{{"captured", true}, {"deltaHp", 0}, {"postHp", 10}}}}})}};
        // The moves are counted from the five that the fixture gives the hero, so one move given
        // makes six.
        Value round{
            {"round_number", 1},
            {"result", ExplorerCombat::kStateCaptured},
            {"round", Value::list({Value::list({Value{{"source", "hero"}, {"actions", Value::list({capture})}}})})},
            {"combatants", Value{{"hero", Value{{"hp", 100}, {"mp", 50}, {"moves", 5 + movesGiven}}}}},
            {"modifiers", Value::map()}};
        // Left out when no move was given, so that the fight has no change of moves to report.
        if (movesGiven != 0)
            round.set("result_data", Value{{"moves", Value{{"hero", movesGiven}}}});
        client.server().next("dungeon/queue_abilities").answer(round, deltas);
    }

    TestClient client;
    Screen screen{client};
    // Declared after the client, so this reference to the scene is dropped before the client is
    // destroyed.
    Ref<DungeonScene> scene;
};

TEST_F(DungeonSceneTest, TheRoomIsRefreshedAfterTheAnswersRecordsSoTheLastMoveEndsTheRun) {
    start();
    const ScriptedRequest& first = roomRequest();
    // Direction 0 asks for the room where the hero stands, without a move.
    EXPECT_EQ(first.params["direction"].integer(), 0);
    EXPECT_EQ(first.params["room_x"].integer(), 1);
    // The request above was only looked at, so the same one is still waiting here. Its answer
    // brings the room and a move count of 0 together, and the run ends only if the refresh reads
    // the hero after the records are in.
    client.server().next(kRoomRequest).answer(room(), {{"DungeonHero", {{"1", {{"moves", 0}}}}}});
    client.frames(3);
    EXPECT_EQ(client.server().count("dungeon/finish_dungeon"), 1)
        << "the refresh saw the hero's new count of moves, which came with the same answer";
}

/// What the hero's last move finds in the room it leads into, and what then follows.
struct LastMoveRoom {
    // Used as the end of the test's name too, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    Value reply;
    /// "end" when the run ends there, "fight" when a fight starts at once, "boss" when the boss waits for its start,
    /// or the popup that opens.
    const char* then;
};

// GoogleTest finds this by the type of its argument, so it has to stand in the same namespace as
// the struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const LastMoveRoom& room, std::ostream* out) {
    *out << room.name;
}

class DungeonLastMove : public DungeonSceneTest, public testing::WithParamInterface<LastMoveRoom> {};

/// A room with nothing to do, or with a chest, ends the run once the move that leads there was the last one; a foe's
/// room gives its fight, a boss waits for the player as ever, and the stairs offer their way down.
TEST_P(DungeonLastMove, TheLastMoveEndsTheRunOnlyWhereNoFoeWaits) {
    // One move is left, not zero, so the first room does not end the run before the step east is
    // taken.
    syncHero({{"moves", 1}});
    start();
    answerRoom(room());
    ASSERT_TRUE(scene->areArrowsVisible());
    scene->onNavigationSelected(MOVING_STAT_EAST);
    // The move count reaches 0 in the same answer that tells what the room holds, so the scene has
    // to weigh both before it ends the run.
    answerRoom(GetParam().reply, {{"DungeonHero", {{"1", {{"moves", 0}, {"room_x", 2}}}}}});
    // Long enough for a foe's fight to send its start, so that the counts below tell a fight that
    // has not come from one that is merely late.
    client.advance(1.5);
    const std::string then = GetParam().then;
    EXPECT_EQ(client.server().count("dungeon/finish_dungeon"), then == "end" ? 1 : 0);
    EXPECT_EQ(client.server().count("dungeon/start_combat"), then == "fight" ? 1 : 0);
    EXPECT_EQ(scene->isBossDisplayWanted(), then == "boss");
    // Only the stairs name a document here; "end", "fight" and "boss" are covered by the checks
    // above.
    if (then.ends_with(".rml"))
        EXPECT_TRUE(screen.isOpen(then));
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, DungeonLastMove,
    testing::Values(
        LastMoveRoom{"Empty", Value(), "end"},
        LastMoveRoom{"Chest", Value{{"chest", Value{{"chest_uid", "ed_chest_wood"}}}}, "end"},
        LastMoveRoom{"Foe", Value{{"monster", Value{{"monster_type_uid", "edm_rat"}, {"hp", 10}, {"mp", 0}}}}, "fight"},
        LastMoveRoom{
            "Boss",
            Value{{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}},
            "boss"},
        LastMoveRoom{"Stairs", Value{{"exit", "next"}}, "nextfloor_popup.rml"}),
    [](const testing::TestParamInfo<LastMoveRoom>& info) { return std::string(info.param.name); });

class DungeonLastMoveFight : public DungeonSceneTest, public testing::WithParamInterface<int> {};

/// A fight that the hero's last move led into gives that move back when it is won, so the run goes on; a lost one
/// leaves no move, and the run ends once the hero is back in the room it came from.
TEST_P(DungeonLastMoveFight, AWonFightGivesTheMoveBackAndALostOneEndsTheRun) {
    // The parameter is the fight's result as the server sends it. The blow, the moves and the
    // hero's room below are chosen from it, so that the whole answer tells one story.
    const bool won = GetParam() == ExplorerCombat::kStateVictory;
    syncHero({{"moves", 1}});
    start();
    answerRoom(room());
    scene->onNavigationSelected(MOVING_STAT_EAST);
    // The hero enters the foe's room with no move left, and the run must still not end, as the
    // fight may give the move back.
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_rat"}, {"hp", 10}, {"mp", 0}}}}),
               {{"DungeonHero", {{"1", {{"moves", 0}, {"room_x", 2}, {"previous", 1}}}}}});
    client.advance(1.5);
    client.server().next("dungeon/start_combat").answer();
    // The first round goes out by itself some time after the start is answered, so the test waits
    // for the request and not for a fixed time.
    ASSERT_TRUE(client.advanceUntil([&] { return client.server().count("dungeon/queue_abilities") > 0; }));
    const Value blow = {{"abilityIndex", won ? 1 : 0},
                        {"behavior_messages",
                         Value::list({Value{{"target", won ? "monster" : "hero"},
                                            {"target_damage", Value{{"deltaHp", won ? -10 : -100}, {"postHp", 0}}}}})}};
    const double moves = won ? 1 : 0;
    // The moves stand in the result, among the combatants and in the hero's record, and all three
    // agree. On a defeat the record also puts the hero back at x = 1, the room it came from.
    client.server()
        .next("dungeon/queue_abilities")
        .answer({{"round_number", 1},
                 {"result", GetParam()},
                 {"result_data", Value{{"moves", Value{{"hero", won ? 1 : 0}}}}},
                 {"round", Value::list({Value::list(
                               {Value{{"source", won ? "hero" : "monster"}, {"actions", Value::list({blow})}}})})},
                 {"combatants", Value{{"hero", Value{{"hp", won ? 100 : 50}, {"mp", 50}, {"moves", moves}}}}},
                 {"modifiers", Value::map()}},
                {{"DungeonHero", {{"1", {{"moves", moves}, {"combat_id", 0}, {"room_x", won ? 2 : 1}}}}}});
    // The round is played out before the fight is dropped, hence up to ten seconds.
    ASSERT_TRUE(client.advanceUntil([&] { return !scene->getCombat(); }, 10)) << "the fight ends";
    client.advance(2);
    // A result popup holds up what follows, so it is answered first if one has opened.
    if (screen.isOpen("dungeon_epic_victory_popup.rml"))
        screen.tap("ok_button");
    client.advance(1);
    EXPECT_EQ(client.server().count("dungeon/finish_dungeon"), won ? 0 : 1);
    EXPECT_EQ(scene->areArrowsVisible(), won) << "the move that the fight gave back is the player's to spend";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DungeonLastMoveFight,
                         testing::Values(ExplorerCombat::kStateVictory, ExplorerCombat::kStateDefeat),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ExplorerCombat::kStateVictory ? "Won" : "Lost");
                         });

/// The open full map redraws only the rooms that a change of the floor touched, and a floor that the server sizes
/// beyond what a floor may be draws nothing, at once.
TEST_F(DungeonSceneTest, TheFullMapRedrawsOnlyWhatChangedAndDrawsNoFloorTooLargeToBe) {
    start();
    scene->showFullMap();
    client.frames(2);
    const Ref<scenegraph::Layer> layer = scene->getLayerByName("full_map");
    ASSERT_TRUE(layer);
    const auto map = [&] { return layer->getChildByName("map"); };
    // Both nodes are looked up again at each call, because a change of the floor may take them
    // away or replace them.
    const auto named = [&](std::string_view name) { return map() ? map()->getChildByName(name) : nullptr; };
    // Holding the old node keeps its memory in use, so a newly drawn one could not have the same
    // address and pass for it in the comparison below.
    const Ref<scenegraph::Node> entrance = named("room_1_1");
    ASSERT_TRUE(entrance);
    const Ref<scenegraph::Node> hero = named("hero");
    EXPECT_TRUE(hero);

    // Room 6 is (2, 1) on this floor, as 1 × 3 + 2 + 1 = 6, so its nodes end in _2_1. A room and
    // the mark of what stands in it are separate nodes.
    syncRecord("dungeon_party_floor_info", "1", {{"room_6", "M"}, {"connection_6", "2"}});
    EXPECT_EQ(named("room_1_1"), entrance) << "a room that did not change is not drawn again";
    EXPECT_EQ(named("hero"), hero);
    EXPECT_TRUE(named("room_2_1"));
    EXPECT_TRUE(named("entity_2_1"));

    syncRecord("dungeon_party_floor_info", "1", {{"room_6", "E"}});
    EXPECT_TRUE(named("room_2_1"));
    EXPECT_FALSE(named("entity_2_1")) << "the beaten monster's mark is gone";
    // An emptied value means a room not explored, so the room itself goes, not just its mark.
    syncRecord("dungeon_party_floor_info", "1", {{"room_6", ""}});
    EXPECT_FALSE(named("room_2_1"));

    // By the processor's time, which a loaded machine does not stretch as it does the wall clock's: four million rooms
    // would take far longer than this.
    const std::clock_t before = std::clock();
    // The number is that of the last room, 2000 × 2000, so a scan for drawn rooms would have to
    // walk the whole floor to reach it.
    syncRecord("dungeon_party_floor_info", "1", {{"width", 2000}, {"height", 2000}, {"room_4000000", "O"}});
    client.frames(2);
    EXPECT_LT(static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC, 1.0);
    EXPECT_FALSE(named("room_1_1"));
    EXPECT_TRUE(scene->isFullMapShown());
    EXPECT_TRUE(client.logged("The server sized a dungeon floor 2000 by 2000 rooms"));
}

/// The full map lies on a framed sheet over the darkened corridor, under the floor's name, and says that a tap closes
/// it; the top bar's back control closes it too, and only then leaves the dungeon. The potions, which stand in the
/// corridor, go while the sheet covers it.
TEST_F(DungeonSceneTest, TheFullMapLiesOnASheetUnderTheFloorsNameAndSaysHowItCloses) {
    start();
    answerRoom(room());
    ASSERT_TRUE(screen.isVisible("potion_count")) << "the potions stand in the corridor";
    // The banner lasts only for a while after the room shows. The map has to be opened before that
    // time is up, or the check that it goes with the map would prove nothing.
    ASSERT_TRUE(screen.isVisible("floor_text")) << "the floor's banner, for its first moments";
    screen.shoot("dungeon_banner_before_map");
    scene->showFullMap();
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("floor_text")) << "the banner went as the map opened, where it lay over the map";
    screen.shoot("dungeon_map_opened_early");
    const Ref<scenegraph::Layer> layer = scene->getLayerByName("full_map");
    ASSERT_TRUE(layer);
    const auto text = [&](std::string_view name) {
        const Ref<scenegraph::TextNode> node = layer->getChildByName(name).as<scenegraph::TextNode>();
        return node ? node->getText() : std::string();
    };
    EXPECT_EQ(text("map_title"), "Floor 1");
    EXPECT_EQ(text("map_hint"), "Tap anywhere to close the map");
    EXPECT_FALSE(screen.isVisible("minimap_container"));
    EXPECT_FALSE(screen.isVisible("potion_count")) << "no potion lies over the sheet";

    // The first call closes the map and stops there; leaving would take a second one. The scene's
    // name is checked below, after frames in which a change of scene would have shown.
    scene->onExitScene();
    EXPECT_FALSE(scene->isFullMapShown());
    EXPECT_FALSE(scene->getLayerByName("full_map")) << "the sheet stays behind";
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("potion_count")) << "the potions are back with the corridor";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), DungeonScene::kName) << "the back left the dungeon";
}

/// Every room the full map draws lies whole on its sheet: a floor wider than the sheet, with the hero at its far east
/// and the exit at its west, is drawn smaller, and a drag takes no room past the sheet's edge. A floor far too large
/// to draw whole shows only the rooms the sheet holds.
TEST_F(DungeonSceneTest, TheFullMapKeepsEveryRoomItDrawsOnItsSheet) {
    // Room 16 of a floor eight wide is (7, 1), the hero's place at the far east; room 9 is (0, 1),
    // the exit at the far west. Together they stretch the map over the floor's whole width.
    syncHero({{"room_x", 7}, {"room_y", 1}});
    syncRecord("dungeon_party_floor_info", "1",
               {{"width", 8},
                {"height", 3},
                {"room_9", "O"},
                {"connection_9", "1"},
                {"room_16", "I"},
                {"connection_16", "2"},
                {"room_12", "M"},
                {"connection_12", "3"},
                {"room_24", "C"},
                {"connection_24", "8"}});
    start();
    answerRoom(room());
    // Reads the sheet and the rooms anew each time, checks that each visible room lies inside the
    // sheet and returns the names of those rooms. A room's place is the map's position plus its
    // own position times the map's scale, and its half size comes from its width on both axes.
    const auto drawnRooms = [&] {
        const Ref<scenegraph::Layer> layer = scene->getLayerByName("full_map");
        const Ref<scenegraph::Node> sheet = layer->getChildByName("map_sheet");
        const Ref<scenegraph::Node> map = layer->getChildByName("map");
        const SizeF pixel = sheet.as<scenegraph::SpriteNode>()->getSprite()->getDimensions();
        const double halfWidth = pixel.w * sheet->getScale().x / 2;
        const double halfHeight = pixel.h * sheet->getScale().y / 2;
        std::vector<std::string> shown;
        for (const Ref<scenegraph::Node>& node : map->getChildren()) {
            if (!node->isVisible() || !node->getName().starts_with("room_"))
                continue;
            const Vector3f at = map->getPosition() + node->getPosition() * map->getScale().x;
            const double half =
                node.as<scenegraph::SpriteNode>()->getSprite()->getDimensions().w * map->getScale().x / 2;
            // The half unit on each side allows for rounding where a room touches the sheet's
            // edge.
            EXPECT_LE(at.x + half, sheet->getPosition().x + halfWidth + 0.5) << node->getName() << " spills east";
            EXPECT_GE(at.x - half, sheet->getPosition().x - halfWidth - 0.5) << node->getName() << " spills west";
            EXPECT_LE(at.y + half, sheet->getPosition().y + halfHeight + 0.5) << node->getName() << " spills north";
            EXPECT_GE(at.y - half, sheet->getPosition().y - halfHeight - 0.5) << node->getName() << " spills south";
            shown.push_back(node->getName());
        }
        return shown;
    };
    scene->showFullMap();
    client.frames(2);
    EXPECT_EQ(drawnRooms().size(), 5u) << "the whole floor fits, with the room that the first answer named";
    EXPECT_TRUE(scene->getLayerByName("full_map")->getChildByName("map")->getChildByName("hero"));
    screen.shoot("dungeon_map_wide");

    // The two drags pull in opposite directions and by more than the floor has to spare, so each
    // of them meets the limit on one side of both axes.
    EXPECT_TRUE(scene->fullMap().drag({400, -300}));
    EXPECT_EQ(drawnRooms().size(), 5u) << "a drag keeps the floor on the sheet";
    EXPECT_TRUE(scene->fullMap().drag({-900, 700}));
    EXPECT_EQ(drawnRooms().size(), 5u);

    // A floor of a hundred rooms a side is drawn as small as a room may be, and only in part.
    scene->hideFullMap();
    // Numbers 101 to 200 are the second row of a floor a hundred wide, so a line of rooms runs
    // from its west end to its east end.
    Value rooms = {{"width", 100}, {"height", 100}};
    for (int x = 0; x < 100; ++x)
        rooms.set(Key("room_" + std::to_string(100 + x + 1)), "E");
    syncRecord("dungeon_party_floor_info", "1", rooms);
    scene->showFullMap();
    client.frames(2);
    screen.shoot("dungeon_map_huge");
    const std::size_t inPart = drawnRooms().size();
    // Bounds rather than an exact count: how many rooms fit follows from the sheet and the
    // smallest scale, but it must be some and not all of the hundred.
    EXPECT_GT(inPart, 3u);
    EXPECT_LT(inPart, 100u);
    scene->fullMap().drag({-5000, 0});
    EXPECT_GT(drawnRooms().size(), 3u) << "dragged to the floor's east end, the rooms there show";
}

TEST_F(DungeonSceneTest, AMoveNeedsANeighbourAndAFreeLockAndGoesOutOnce) {
    start();
    answerRoom(room());
    ASSERT_TRUE(scene->areArrowsVisible());
    EXPECT_TRUE(scene->isArrowShown(MOVING_STAT_EAST));
    EXPECT_FALSE(scene->isArrowShown(MOVING_STAT_NORTH));

    // The room's reply opened east and west only, so a move north has nowhere to go. The move east
    // that follows is held by the lock alone, which the test sets as a request on its way would.
    scene->onNavigationSelected(MOVING_STAT_NORTH);
    DungeonScene::SetRequestLock(true);
    scene->onNavigationSelected(MOVING_STAT_EAST);
    client.frames(3);
    EXPECT_EQ(client.server().count(kRoomRequest), 1) << "no neighbour north, and the lock holds the east";

    DungeonScene::SetRequestLock(false);
    scene->onNavigationSelected(MOVING_STAT_EAST);
    // The first call hides the arrows, and a hidden arrow takes no move, so this one is dropped.
    // Without that rule a quick double swipe would send two moves.
    scene->onNavigationSelected(MOVING_STAT_EAST);
    // The hero is shown in the next room at once, but the request still names the room that the
    // server knows, (1, 1), so the server can tell whether both agree on where the move starts.
    EXPECT_EQ(scene->heroPosition(), PointI(2, 1));
    ScriptedRequest& move = client.server().next(kRoomRequest);
    EXPECT_EQ(move.params["direction"].integer(), MOVING_STAT_EAST);
    EXPECT_EQ(move.params["room_x"].integer(), 1) << "where the server last put the hero";
    EXPECT_EQ(client.server().count(kRoomRequest), 2) << "the second swipe came while the arrows were hidden";
}

TEST_F(DungeonSceneTest, OutOfSyncOnceOpensThePopupAndTwiceInARowLeavesTheScene) {
    start();
    // This error comes inside a reply that succeeded, unlike a request that fails, which a test
    // further down covers.
    const Value outOfSync = {{"error", "out_of_sync"}, {"force_leave", "dungeon_out_of_sync"}};
    answerRoom(outOfSync);
    EXPECT_TRUE(screen.isOpen("dungeon_force_leave_popup.rml"));
    EXPECT_TRUE(screen.isVisible("reenter_button"));
    // The flag belongs to the run, not to the popup, so it outlasts the popup's closing and lets
    // the next error count as the second.
    EXPECT_TRUE(DungeonScene::Run().errorOutOfSync);
    screen.document("dungeon_force_leave_popup.rml")->Close();
    client.frame();

    // The scene loads its room again, as a return from a page would.
    scene->loadRoom(MOVING_STAT_STOP, false, false);
    answerRoom(outOfSync);
    EXPECT_FALSE(DungeonScene::GetActiveDungeonScene()) << "a second one in a row leaves at once";
    EXPECT_FALSE(screen.isOpen("dungeon_force_leave_popup.rml"));
}

TEST_F(DungeonSceneTest, AnErrorOfTheRoomOpensTheForceLeavePopupWhichLeavesTheRun) {
    start();
    // The request itself fails here, so no reply is there to read. The updating flag has to be
    // cleared on this way too, or the scene would go on waiting for its room.
    roomRequest().fail("dungeon_out_of_sync", {});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_force_leave_popup.rml"));
    EXPECT_FALSE(DungeonScene::Run().is_updating_room);
    screen.tap("leave_button");
    client.frames(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(DungeonSceneTest, TheBossWaitsForItsStartAndAFightStartedEarlyNeverShowsTheStartControls) {
    // The flag is_boss is what holds the fight back; the same monster without it would be fought
    // as soon as the room shows.
    const Value boss =
        room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}});
    start();
    answerRoom(boss);
    EXPECT_EQ(client.server().count("dungeon/start_combat"), 0) << "a boss fight waits for the player";
    EXPECT_TRUE(scene->isBossDisplayWanted());
    client.advance(0.5);
    EXPECT_TRUE(screen.hasClass("combat_start_hud", "hide")) << "the display comes 0.8 s after the room";
    // The tip is found by its text among the nodes of the boss display, and again at each call, so
    // a display that is built anew does not leave the test with an old node.
    const auto tip = [&]() -> Ref<scenegraph::Node> {
        for (const Ref<scenegraph::Node>& node : scene->getBossDisplayLayer()->getChildren())
            if (const Ref<scenegraph::TextNode> text = node.as<scenegraph::TextNode>())
                if (text->getText() == "A mighty foe guards this room")
                    return node;
        return nullptr;
    };
    ASSERT_TRUE(tip());
    // Half a second has passed, and the rest of the 0.8 s is waited out frame by frame, so that
    // the checks below see the display just as it appears, before the sign has played through.
    for (int frame = 0; frame < 60 && screen.hasClass("combat_start_hud", "hide"); ++frame)
        client.frame();
    EXPECT_FALSE(screen.hasClass("combat_start_hud", "hide"));
    EXPECT_TRUE(scene->isBossTextFlashing());
    EXPECT_FALSE(tip()->isVisible()) << "the tip waits for the looping sign to play through once";
    client.advance(0.5);
    EXPECT_TRUE(tip()->isVisible());

    // Again, with the fight started before the delay is up.
    scene->loadRoom(MOVING_STAT_STOP, false, false);
    answerRoom(boss);
    // Still inside the 0.8 s, so the fight starts while the display is waiting. The second that
    // follows runs well past the delay and would show the controls if it had not been cancelled.
    client.advance(0.3);
    scene->startCombat();
    scene->updateAttackBar();
    EXPECT_EQ(client.server().count("dungeon/start_combat"), 1);
    client.advance(1.0);
    EXPECT_TRUE(screen.hasClass("combat_start_hud", "hide")) << "the cancelled delay shows nothing mid-fight";
    EXPECT_FALSE(scene->isBossTextFlashing());
}

TEST_F(DungeonSceneTest, RetreatingFromTheBossAndComingBackShowsTheStartControlsAgain) {
    const Value boss =
        room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}});
    start();
    answerRoom(boss);
    client.advance(1.0);
    ASSERT_FALSE(screen.hasClass("combat_start_hud", "hide"));
    // Retreating asks for a room again, and the plain reply puts the hero where no boss stands.
    screen.tap("retreat_button");
    answerRoom(room());
    client.advance(2.0);
    EXPECT_FALSE(scene->isBossDisplayWanted()) << "no boss in the room the hero went back to";
    // The way back is an ordinary move. The display was hidden by the retreat, so showing it again
    // must not depend on its being the first boss room of the run.
    scene->onNavigationSelected(MOVING_STAT_EAST);
    answerRoom(boss);
    client.advance(2.0);
    EXPECT_TRUE(scene->isBossDisplayWanted());
    EXPECT_FALSE(screen.hasClass("combat_start_hud", "hide")) << "Fight and Retreat come back with the boss";
}

TEST_F(DungeonSceneTest, TheRoundOfAResumedFightGoesToThatFightAloneAndTheNextFightStartsAtTheFirst) {
    syncHero({{"combat_id", 3}, {"ability_timestamps", Value::map()}});
    // Set up by hand instead of through start, because the floor's data must carry the round of
    // the fight under way.
    scene = make<DungeonScene>();
    SceneManager::GetInstance().addScene(scene);
    scene->loadFloorData({{"dungeon_id", 7},
                          {"dungeon_uid", "ed_city_crypt"},
                          {"floor_id", 1},
                          {"combat_round_number", 4},
                          {"dir", flags(true, true, true, true)},
                          {"floor", Value{{"difficulty", 1}}}});
    SceneManager::GetInstance().setActiveScene(scene, true);
    client.frame();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_rat"}, {"hp", 10}, {"mp", 0}}}}));
    ASSERT_TRUE(scene->getCombat());
    EXPECT_EQ(scene->getCombat()->currentRound(), 4) << "the fight under way when the run was entered";

    // The fight is over, and the hero meets the next monster: the server starts that fight afresh.
    syncHero({{"combat_id", 4}, {"ability_timestamps", Value::map()}});
    scene->loadRoom(MOVING_STAT_STOP, false, false);
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_bat"}, {"hp", 30}, {"mp", 0}}}}));
    const Ref<ExplorerCombat> next = scene->getCombat();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->currentRound(), 0);
    client.server().last("dungeon/start_combat").answer();
    ASSERT_TRUE(client.advanceUntil([this] { return client.server().count("dungeon/queue_abilities") > 0; }));
    // The request names the round to be played, one above the current round of 0.
    EXPECT_EQ(client.server().last("dungeon/queue_abilities").params["round_number"].integer(), 1)
        << "a later round would be refused as out of step";
}

TEST(DungeonSceneBossText, TheBossTextIsScaledByItsCharactersNotItsBytes) {
    TestClient client({.game = true});
    syncPlainPlayer();
    // Each É takes two bytes in UTF-8, so this word has four characters and six bytes, and the two
    // ways of counting give different scales.
    platform::TranslationEngine::GetInstance().setText("ed_boss_incoming", "ÉPÉE");
    const Ref<DungeonScene> scene = make<DungeonScene>();
    SceneManager::GetInstance().addScene(scene);
    SceneManager::GetInstance().setActiveScene(scene, true);
    client.frame();
    Ref<scenegraph::TextNode> text;
    // The text is searched through all layers, since the test has no run and no name to find it
    // by.
    for (int index = 0; index < scene->getNumLayers(); ++index)
        for (const Ref<scenegraph::Node>& node : scene->getLayer(index)->getChildren())
            if (const Ref<scenegraph::TextNode> found = node.as<scenegraph::TextNode>();
                found && found->getText() == "ÉPÉE")
                text = found;
    ASSERT_TRUE(text);
    const DungeonGeometry& g = DungeonGeometry::Get();
    // The scale falls with the length: 8.8 / 4 is 2.2, whereas counting bytes would give 8.8 / 6,
    // about 1.47, and draw the word too small.
    EXPECT_DOUBLE_EQ(text->getTransform().getScaling().x, 8.8 * g.adjusted_scale * g.textureScale / 4)
        << "four characters, six bytes";
}

TEST_F(DungeonSceneTest, APotionTapSendsItsOwnRequestUnderTheLockOrOpensTheStoreWhenThereIsNone) {
    start();
    answerRoom(room());
    const Ref<UIDocument> icons = screen.document("dungeon_bottom_potion_icon.rml");
    ASSERT_TRUE(icons);
    const Ref<rml::Element> health = icons->GetElementById("health_potion");
    // Looked up at each use, so the checks read the count as it stands after a redraw.
    const auto count = [&] { return health->GetElementById("potion_count"); };
    EXPECT_EQ(count()->GetInnerText(), "0");
    EXPECT_TRUE(count()->IsClassSet("red_text"));
    EXPECT_EQ(health->GetElementById("potion_image")->GetAttribute("src"), "health_potion_icon.png");

    syncRecord("DungeonConsumable", "3703", {{"count", 2}});
    client.frame();
    EXPECT_EQ(count()->GetInnerText(), "2");
    EXPECT_TRUE(count()->IsClassSet("white_text"));
    EXPECT_EQ(health->GetElementById("potion_image")->GetAttribute("src"), "health_potion_glow.png");
    screen.tap(health->GetElementById("dungeon_potion_icon"));
    // The first tap takes the lock and sends the request; this one finds the lock taken. Without
    // it a double tap would spend two potions.
    screen.tap(health->GetElementById("dungeon_potion_icon"));
    client.frame();
    EXPECT_EQ(client.server().count("dungeon/use_potion"), 1) << "the second tap met the lock";
    ScriptedRequest& potion = client.server().next("dungeon/use_potion");
    EXPECT_EQ(potion.params["favor_sub_type"].text(), "DungeonHealthPotion");
    // The new count comes from the record in the answer, not from the icon counting down by
    // itself, and the answer also frees the lock.
    potion.answer({}, {{"DungeonConsumable", {{"3703", {{"count", 1}}}}}});
    client.frames(2);
    EXPECT_FALSE(DungeonScene::Run().request_lock);
    EXPECT_EQ(count()->GetInnerText(), "1");

    // With a count of 0 the same tap sends nothing and opens the store instead, so the number of
    // requests stays at 1.
    syncRecord("DungeonConsumable", "3703", {{"count", 0}});
    client.frame();
    screen.tap(health->GetElementById("dungeon_potion_icon"));
    client.frames(2);
    EXPECT_EQ(client.server().count("dungeon/use_potion"), 1);
    EXPECT_TRUE(GameUtils::isDocumentInStack("favor_tableview_popup.rml"))
        << "none left: the potion store, full screen";
}

TEST_F(DungeonSceneTest, AStorePushedFromTheRunComesBackToTheRunWhichLoadsItsRoomAgain) {
    start();
    answerRoom(room());
    // The second argument asks for the store as a full page, which takes the dungeon's scene off
    // the screen, unlike the store button in the run, which opens it as a popup over the scene.
    scene->showDungeonPotionPopup({}, true);
    client.frames(3);
    ASSERT_TRUE(GameUtils::isDocumentInStack("favor_tableview_popup.rml"));
    EXPECT_FALSE(DungeonScene::GetActiveDungeonScene()) << "the page takes the screen";
    // Set while the scene is away, as if an answer had been lost on the way. Coming back has to
    // clear it, or the arrows and potions would stay blocked.
    DungeonScene::SetRequestLock(true);

    popDocument();
    client.frames(3);
    // The run keeps its scene object and begins it again, so the floor and its state are still
    // there; only the room is asked for anew.
    ASSERT_EQ(DungeonScene::GetActiveDungeonScene(), scene) << "the same run's scene, begun again";
    EXPECT_FALSE(DungeonScene::Run().request_lock);
    const ScriptedRequest& again = client.server().next(kRoomRequest);
    EXPECT_EQ(again.params["direction"].integer(), 0) << "the room is asked for again, without a move";
    answerRoom(room());
    EXPECT_TRUE(scene->areArrowsVisible());
}

TEST_F(DungeonSceneTest, TheStoreInTheRunAndTheRunsEndStandOverTheMapsAndThePotions) {
    start();
    answerRoom(room());
    screen.tap("dungeon_store_button");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("favor_tableview_popup.rml"));
    // A control counts as uncovered when nothing lies over it, which is stricter than being
    // visible: the map's button is still there behind the store.
    EXPECT_FALSE(screen.isUncovered("full_map_button"));
    EXPECT_FALSE(screen.isUncovered("dungeon_potion_icon"));
    EXPECT_TRUE(screen.isUncovered("exit_button")) << "the top strip stays in front, and its exit closes the store";
    screen.tap("exit_button");
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isUncovered("full_map_button"));

    // The end is asked for directly, so no lost fight is on record and the summary has neither a
    // reason nor a row of lost moves.
    DungeonScene::requestFinishDungeon();
    client.server().next("dungeon/finish_dungeon").answer({{"floor_id", 1}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_victory_defeat_popup.rml"));
    EXPECT_TRUE(screen.isUncovered("ok_button"));
    EXPECT_FALSE(screen.isUncovered("full_map_button")) << "the summary covers the whole HUD";
    EXPECT_FALSE(screen.isUncovered("exit_button"));
    EXPECT_FALSE(screen.isVisible("subtitle")) << "a run that no lost fight ended gives no reason";
    EXPECT_FALSE(screen.isVisible("lost_row"));
}

TEST_F(DungeonSceneTest, ARunThatALostFightEndsSaysWhyOnItsSummary) {
    start();
    answerRoom(room());
    // Written straight into the run's state in place of a lost fight; the summary reads its reason
    // and the count of lost moves from here.
    DungeonRunState::Get().endScreenInfo = {.dungeonDefeatPending = true, .lostMoves = 1};
    DungeonScene::requestFinishDungeon();
    client.server().next("dungeon/finish_dungeon").answer({{"floor_id", 2}, {"moves_left", 0}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_victory_defeat_popup.rml"));
    EXPECT_TRUE(screen.isVisible("subtitle"));
    EXPECT_EQ(screen.text("subtitle"), localize("dungeon_summary_defeated"));
    EXPECT_EQ(screen.text("lost_value"), "1");
    screen.shoot("dungeon_run_lost");
}

TEST_F(DungeonSceneTest, TheRunningBoostsLookLeavesTheLockOfARequestStillOutAndAChestsFindFreesIt) {
    syncRecord("DungeonBoosts", "1",
               {{"boosts", Value::list({Value{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 9}}})}});
    start();
    answerRoom(room());
    // The boost's look and the chest's find use the same popup document. Closing it may free the
    // lock only for the chest, whose opening holds it; for the boost it would let a second request
    // out while the potion is still on its way.
    DungeonScene::SetRequestLock(true); // a potion on its way
    screen.tap("icon_body");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_item_found_popup.rml")) << "the boost icon shows the running boost";
    screen.tap("close_button");
    client.frames(2);
    EXPECT_TRUE(DungeonScene::Run().request_lock);

    // The drop is given directly, as the answer to opening a chest would bring it.
    scene->revealChest(Value{{"drop", "pi_ed_key_silver"}, {"awarded", true}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_item_found_popup.rml"));
    screen.tap("close_button");
    client.frames(2);
    EXPECT_FALSE(DungeonScene::Run().request_lock) << "the chest's opening held it until its find was seen";
}

/// The full map covers the play area, where the running boost's badge stands beside the hero: the badge goes with the
/// potions while the map is open, a boost that starts meanwhile stays under it too, and both come back with the room.
TEST_F(DungeonSceneTest, TheFullMapCoversTheBoostsBadgeAsItCoversThePotions) {
    syncRecord("DungeonBoosts", "1",
               {{"boosts", Value::list({Value{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 9}}})}});
    start();
    answerRoom(room());
    const Ref<rml::Document> badge = scene->getConsumableBoostIcon();
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->IsVisible());
    scene->showFullMap();
    client.frames(2);
    EXPECT_FALSE(badge->IsVisible()) << "the badge stands over the map's sheet";
    screen.shoot("dungeon_full_map_over_boost");
    // The new list replaces the old one, so another badge may be made while the map is open. It is
    // fetched again from the scene below, since the reference taken before may be to the old
    // document.
    syncRecord("DungeonBoosts", "1",
               {{"boosts", Value::list({Value{{"item_uid", "pi_ed_boost_defense"}, {"expire_move", 12}}})}});
    client.frames(2);
    ASSERT_TRUE(scene->getConsumableBoostIcon());
    EXPECT_FALSE(scene->getConsumableBoostIcon()->IsVisible()) << "a boost begun under the map shows over it";
    scene->hideFullMap();
    client.frames(2);
    EXPECT_TRUE(scene->getConsumableBoostIcon()->IsVisible());
}

/// The dungeon's lesson comes as the run opens, before the first move that it tells of: the strips that the scene
/// loads as it begins are the scene itself, no page that a lesson must wait for the player to have seen.
TEST_F(DungeonSceneTest, TheDungeonsLessonStartsAsTheRunOpensBeforeAnyMove) {
    GameFlowController::getInstance().needShowCoppa = false;
    TutorialManager& tutorial = TutorialManager::getInstance();
    // No slice is known at first, so the lesson added below is the only one that can start. It is
    // added while the scene is still outside the dungeon, where its trigger does not hold.
    tutorial.configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
    tutorial.addSlice({{"slice_id", 6},
                       {"slice_type", 15},
                       {"name", "dungeon moves"},
                       {"numSteps", 1},
                       {"steps", Value::list({Value{{"step_id", 60},
                                                    {"step_num", 1},
                                                    {"rml_template", "FTE_box.rml"},
                                                    {"popup_header", "tutorial_dungeon_title"},
                                                    {"popup_text", "tutorial_dungeon_moves_text"}}})},
                       {"trigger", Value{{"lua", "scene == 'Dungeon'"}}}});
    // Five seconds give the triggers time to be looked at, so the check shows that the condition
    // kept the lesson back and not a mere delay.
    client.advance(5);
    ASSERT_FALSE(tutorial.isActive()) << "no lesson outside the dungeon";
    start();
    // Checked right after the scene has begun and before its room is answered, since no move is
    // possible until then.
    EXPECT_TRUE(tutorial.isActive()) << "the lesson waited for a later popup to close";
    client.frames(3);
    screen.shoot("dungeon_lesson_at_the_start");
}

TEST_F(DungeonSceneTest, TheBagShowsItsSlotsAndThrowsAnItemAwayAndTheGearButtonOpensTheWalkersPage) {
    syncRecord("hero", "1", {{"id", 1}, {"level", 3}, {"status", 0}, {"is_active", 1}});
    syncRecord("DungeonInventory", "1",
               {{"items", Value::list({Value{{"item_uid", "pi_ed_key_free"}, {"count", 2}},
                                       Value{{"item_uid", "pi_ed_key_silver"}, {"count", 1}}})}});
    start();
    answerRoom(room());
    screen.tap("inventory_button");
    client.frame();
    ASSERT_TRUE(screen.isOpen("dungeon_inventory_popup.rml"));
    const Ref<rml::Element> rows = screen.find("rows");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->GetNumChildren(), 5 + 3) << "two items and three free slots of the five, then the three locked "
                                                "slots that buildings and research may add";
    // Rows count from 0: 0 and 1 hold items, 2 to 4 are free and 5 to 7 are locked, so 4 and 5 are
    // the two sides of the border.
    EXPECT_TRUE(rows->GetChild(5)->IsClassSet("locked"));
    EXPECT_FALSE(rows->GetChild(4)->IsClassSet("locked"));
    EXPECT_NE(rows->GetChild(0)->GetInnerText().find("x2"), std::string::npos);
    EXPECT_EQ(screen.find("slots_text")->GetInnerText(), "2 of 5 slots used");

    // The button is searched for inside its own row, because each item's row has one with the same
    // id.
    screen.tap(rows->GetChild(1)->GetElementById("discard_button"));
    ScriptedRequest& discard = client.server().next("dungeon/discard_item");
    EXPECT_EQ(discard.params["index"].integer(), 1) << "the second slot, as the server counts from 0";
    // The list with one item left comes as a record, and the open popup follows the record. The
    // test does not close and open it again.
    discard.answer({}, {{"DungeonInventory",
                         {{"1", {{"items", Value::list({Value{{"item_uid", "pi_ed_key_free"}, {"count", 2}}})}}}}}});
    client.frames(2);
    EXPECT_EQ(screen.find("slots_text")->GetInnerText(), "1 of 5 slots used") << "the synced bag redraws the list";
    screen.tap("close_button");
    client.frames(2);

    screen.tap("equipment_button");
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("hero_equipment_V3.rml")) << "the gear of the hero who walks the dungeon";
}

/// A fight whose last round lands while the hero's page is over the run says how it ended once the player is back:
/// a victory in the room where it was fought, and a defeat that threw the hero back into the room it came from.
TEST_F(DungeonSceneTest, AFightThatEndsWhileTheHerosPageIsOverTheRunIsToldOnTheWayBack) {
    syncRecord("hero", "1", {{"id", 1}, {"level", 3}, {"status", 0}, {"is_active", 1}});
    start();
    struct Case {
        const char* monster;
        int result;
        // The hero's record as it comes with the round. The defeat leaves 4 of the 5 moves and
        // puts the hero at x = 0, which is where the "-1" below comes from.
        Value hero;
        const char* title;
        const char* description;
        const char* moves;
    };
    const Case cases[] = {
        {"edm_slime", ExplorerCombat::kStateVictory, Value{{"combat_id", 0}}, "Victory",
         "Your hero beat the Grave Slime while you were away", nullptr},
        {"edm_imp", ExplorerCombat::kStateDefeat, Value{{"combat_id", 0}, {"moves", 4}, {"room_x", 0}}, "Defeat",
         "The Cinder Imp drove your hero back while you were away", "-1"},
    };
    for (const Case& fight : cases) {
        SCOPED_TRACE(fight.monster);
        // The server keeps the requests of both cases, so the second pass waits for a count above
        // this one instead of above 0.
        const int rounds = client.server().count("dungeon/queue_abilities");
        // On the first pass start has already asked for the room. On the second no request is out,
        // so the scene has to be told to load its room again.
        if (rounds > 0)
            scene->loadRoom(MOVING_STAT_STOP, false, false);
        // Starts the fight by itself, as neither monster is a boss.
        answerRoom(room({{"monster", Value{{"monster_type_uid", fight.monster}, {"hp", 10}, {"mp", 0}}}}));
        client.server().next("dungeon/start_combat").answer();
        ASSERT_TRUE(client.advanceUntil([&] { return client.server().count("dungeon/queue_abilities") > rounds; }));
        // The bottom bar's More leads to the hero's page while the run's own buttons wait for the fight.
        HeroPages::loadHeroPage(1);
        client.frames(2);
        ASSERT_TRUE(screen.isOpen("hero_equipment_V3.rml"));
        // Answered while the hero's page is open, so the result arrives with no scene on the
        // screen to play it. The round holds no actions; what is told later comes from the result
        // and the hero's record.
        client.server()
            .next("dungeon/queue_abilities")
            .answer({{"round_number", 1},
                     {"result", fight.result},
                     {"round", Value::list()},
                     {"combatants", Value{{"hero", Value{{"hp", 60}, {"mp", 50}, {"moves", 4}}}}},
                     {"modifiers", Value::map()}},
                    {{"DungeonHero", {{"1", fight.hero}}}});
        client.frames(2);
        // Coming back loads the room again, and the report waits for that room's answer.
        popDocument();
        client.frames(3);
        answerRoom(room());
        ASSERT_TRUE(screen.isOpen("dungeon_epic_victory_popup.rml")) << "the fight's end is told";
        screen.shoot(std::string("dungeon_fight_told_") + fight.monster);
        EXPECT_EQ(screen.find("title")->GetInnerText(), fight.title);
        EXPECT_EQ(screen.find("description")->GetInnerText(), fight.description);
        // The victory changed no moves, so its row stays hidden; a null in the case stands for
        // that.
        EXPECT_EQ(screen.isVisible("moves_change"), fight.moves != nullptr);
        if (fight.moves)
            EXPECT_EQ(screen.find("moves_change")->GetInnerText(), fight.moves);
        screen.tap("ok_button");
        client.frames(2);
        EXPECT_FALSE(screen.isOpen("dungeon_epic_victory_popup.rml"));
    }
}

TEST_F(DungeonSceneTest, AMonstersOwnMusicPlaysOverThePausedSceneMusicUntilTheFightIsDropped) {
    const Value boss =
        room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}});
    start();
    answerRoom(boss);
    EXPECT_FALSE(scene->isMonsterMusicPlaying()) << "the boss waits for its start";
    // The music belongs to the fight and not to the boss's room, which is why it starts only with
    // this call.
    scene->startCombat();
    client.frame();
    EXPECT_TRUE(scene->isMonsterMusicPlaying());
    EXPECT_TRUE(AudioEngine::GetInstance().isSoundPlaying(
        SoundDefinition{.file = "music_realm.ogg", .group = AUDIOGROUP::MUSIC}));
    // Dropping the fight must stop its music as well, although no victory or defeat is played.
    scene->cancelCombat();
    EXPECT_FALSE(scene->isMonsterMusicPlaying());
    EXPECT_FALSE(AudioEngine::GetInstance().isSoundPlaying(
        SoundDefinition{.file = "music_realm.ogg", .group = AUDIOGROUP::MUSIC}));
}

TEST_F(DungeonSceneTest, AFightWhoseStartSetsOffATutorialWaitsForItsEnd) {
    GameFlowController::getInstance().needShowCoppa = false;
    TutorialManager& tutorial = TutorialManager::getInstance();
    tutorial.configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
    const Value boss =
        room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}});
    start();
    answerRoom(boss);
    // The slice is added only after this wait, when the triggers are open again.
    client.advance(5); // the scene's begin and its documents hold the triggers a while
    ASSERT_FALSE(tutorial.isActive());
    // The condition already holds, as the scene is the dungeon, so the next look at the triggers
    // starts the slice, and the start of the fight is such a look.
    tutorial.addSlice({{"slice_id", 5},
                       {"slice_type", 30},
                       {"name", "dungeon fight"},
                       {"numSteps", 1},
                       {"steps", Value::list({Value{{"step_id", 50},
                                                    {"step_num", 1},
                                                    {"rml_template", "FTE_box.rml"},
                                                    {"popup_header", "tutorial_welcome_title"},
                                                    {"popup_text", "tutorial_welcome_text"}}})},
                       {"trigger", Value{{"lua", "scene == 'Dungeon'"}}}});
    scene->startCombat();
    client.frame();
    EXPECT_TRUE(tutorial.isActive()) << "the fight's start set the slice off";
    EXPECT_EQ(client.server().count("dungeon/start_combat"), 0) << "the fight waits for the tutorial";
    // Ending the tutorial is enough: the fight starts without a second call, so the scene has to
    // remember that one is waiting.
    tutorial.abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    client.advance(1);
    EXPECT_EQ(client.server().count("dungeon/start_combat"), 1) << "and starts once the tutorial has ended";
    EXPECT_TRUE(scene->isInCombat());
}

TEST_F(DungeonSceneTest, TheCorridorKeepsTheScreensProportionsSoTheArrowsStandWhereTheLayoutPutsThem) {
    start();
    Ref<scenegraph::Node> east;
    for (int index = 0; index < scene->getNumLayers(); ++index)
        for (const Ref<scenegraph::Node>& node : scene->getLayer(index)->getChildren())
            if (node->getName() == "arrow_east")
                east = node;
    ASSERT_TRUE(east);
    const SizeF screenSize = getScreenSize();
    // Goes through the camera, so a wrong proportion between the camera's view and the window
    // shows up as a shifted arrow.
    const PointF at = east->getScreenPosition(*scene->getCamera());
    EXPECT_NEAR(at.x - screenSize.w / 2, 0.27 * screenSize.w, 1) << "a share of the screen's width from its centre";
    const DungeonGeometry& g = DungeonGeometry::Get();
    // Dividing by the texture scale leaves -0.18 of the screen's height plus the corridor's centre
    // brought down to screen units, since that centre is kept in texture units and the share of
    // the height is not.
    EXPECT_NEAR(at.y - screenSize.h / 2, (-0.18 * screenSize.h * g.textureScale + g.pc_center) / g.textureScale, 1);
}

TEST_F(DungeonSceneTest, TheCaptureTakesNoCageAndItsButtonShowsNoCost) {
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_slime"}, {"hp", 10}, {"mp", 0}}}}));
    client.server().next("dungeon/start_combat").answer();
    client.advance(1);
    // The capture takes no cage, so its button shows no cost.
    int captures = 0;
    // The bar has eight slots, counted from 1. All are looked at, so that the count at the end
    // proves there is just one capture button.
    for (int slot = 1; slot <= 8; ++slot) {
        if (!scene->isHeroCaptureAbility(slot))
            continue;
        ++captures;
        ASSERT_TRUE(scene->canShowAbility(slot)) << "a slime can be captured";
        const Ref<rml::Element> cost = scene->getAbilityManaElement(slot);
        ASSERT_TRUE(cost);
        EXPECT_TRUE(cost->IsClassSet("hide")) << cost->GetInnerText();
        const Ref<rml::Element> icon = scene->getAbilityManaIcon(slot);
        // The slot may have no icon at all; if it has one, it must be hidden like the cost.
        EXPECT_TRUE(!icon || icon->IsClassSet("hide")) << icon->GetAttribute("src", std::string());
    }
    EXPECT_EQ(captures, 1);
}

TEST_F(DungeonSceneTest, TheLockedCaptureSaysWherePetSlotsStandForThePlayer) {
    start();
    // A boss's fight waits for the player, and the capture's padlock says why it is not the player's to call.
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}}));
    int capture = 0;
    // The loop stops at the first capture slot. As slots count from 1, a capture of 0 means that
    // none was found.
    for (int slot = 1; slot <= 8 && !capture; ++slot)
        if (scene->isHeroCaptureAbility(slot))
            capture = slot;
    ASSERT_GT(capture, 0);
    struct Case {
        int alliance;
        double slots;
        int kept;
        std::string hint;
    };
    // The order matters: the pet kept in the third case stays on record for the fourth. The third
    // has 2 - 1 = 1 slot free, the fourth has 1 pet in 1 slot and is full.
    const Case cases[] = {
        {0, 0, 0, localize("pet_capture_slots_none")},
        {7, 0, 0, localize("pet_capture_slots_member")},
        {7, 2, 1, localize("pet_capture_slots_free", {{"free", "1"}, {"max", "2"}})},
        {7, 1, 1, localize("pet_capture_slots_full")},
    };
    for (const Case& state : cases) {
        // An empty value stands for a player without an alliance.
        SharedAlliance::GetInstance().g_alliance =
            state.alliance > 0 ? Value{{"alliance_id", state.alliance}} : Value();
        syncRecord("alliancebonus", "7", {{"monster_storage", state.slots}});
        if (state.kept > 0)
            syncRecord("EmpirePetMonster", "11", {{"pet_type_id", 1}, {"level", 1}});
        scene->onAbilityClicked(capture);
        client.frames(2);
        ASSERT_TRUE(screen.isOpen("dungeon_ok_popup.rml")) << state.hint;
        const std::string said = screen.text("description");
        // The text is the general explanation followed by the hint for this player, so the two
        // ends are checked apart.
        EXPECT_TRUE(said.ends_with(state.hint)) << said;
        EXPECT_TRUE(said.starts_with(localize("pet_monster_ability_locked_desc"))) << said;
        Popup::Close("dungeon_ok_popup.rml");
        client.frames(2);
    }
}

/// In an ordinary room the fight starts as the room shows, and a tap on the padlocked capture during it says why too,
/// once however often it is tapped, and queues nothing. Its rounds go on by themselves, so the word takes neither the
/// screen nor the bar: the next tap on an ability queues it for the round that follows.
TEST_F(DungeonSceneTest, TheLockedCaptureExplainsItselfDuringAFightAndLeavesTheBarFree) {
    // A fire bolt, trained, beside the capture.
    syncRecord("research", "1101", {{"level", 1}, {"starts", false}, {"ends", false}});
    syncHero({{"ability_ids", Value::list({1, 2, 3})}});
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_slime"}, {"hp", 10}, {"mp", 0}}}}));
    client.server().next("dungeon/start_combat").answer();
    client.advance(1);
    ASSERT_TRUE(scene->getCombat() && scene->getCombat()->isStarted());
    int capture = 0;
    int usable = 0;
    for (int slot = 1; slot <= 8; ++slot) {
        // Keeps the first slot of each kind: one that holds the capture, and one that can be used
        // now and is not the capture.
        if (scene->isHeroCaptureAbility(slot))
            capture = capture ? capture : slot;
        else if (!usable && scene->canUseAbility(slot))
            usable = slot;
    }
    ASSERT_GT(capture, 0);
    ASSERT_GT(usable, 0);
    // Tapped twice in a row, because the second tap must find the first message still there and
    // add no other.
    scene->onAbilityClicked(capture);
    scene->onAbilityClicked(capture);
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("dungeon_ok_popup.rml")) << "no box over a fight that runs on";
    const std::vector<Toast> toasts = Toasts::getToasts();
    ASSERT_EQ(std::ranges::count(toasts, std::string("pet_monster_ability_locked_title"), &Toast::unlocalized_title), 1)
        << "one word for two taps";
    EXPECT_TRUE(screen.isOpen(Toasts::kDocument));
    EXPECT_TRUE(screen.find("toast_content")->GetInnerText().starts_with(localize("pet_monster_ability_locked_desc")));
    // Checked before the usable ability is tapped, so that a queued capture could not be taken for
    // it.
    EXPECT_FALSE(scene->getCombat()->hasQueuedAbility()) << "the capture is not queued";

    screen.tap("ability_button" + std::to_string(usable));
    EXPECT_TRUE(scene->getCombat()->hasQueuedAbility()) << "the bar still takes taps";
    ASSERT_TRUE(client.advanceUntil([&] { return client.server().count("dungeon/queue_abilities") > 0; }));
    // The rounds leave by themselves, so the first may have gone before the tap. Its list of
    // abilities is then empty, and answering it with the fight still in progress brings on the
    // round that carries the tap.
    if (client.server().last("dungeon/queue_abilities").params["ability_indices"].text().empty()) {
        // The first round left before the tap; the ability goes with the next.
        client.server()
            .next("dungeon/queue_abilities")
            .answer({{"round_number", 1},
                     {"result", ExplorerCombat::kStateInProgress},
                     {"round", Value::list()},
                     {"combatants", Value{{"hero", Value{{"hp", 100}, {"mp", 50}, {"moves", 5}}}}},
                     {"modifiers", Value::map()}});
        ASSERT_TRUE(client.advanceUntil([&] { return client.server().count("dungeon/queue_abilities") > 1; }));
    }
    EXPECT_EQ(client.server().last("dungeon/queue_abilities").params["ability_indices"].text(), std::to_string(usable));
}

TEST_F(DungeonSceneTest, ThePetListOffersNoWayToCagesWhichTheStoreDoesNotSell) {
    start();
    answerRoom(room());
    screen.tap("dungeon_cage_button");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("hallmonster_select_list.rml"));
    EXPECT_TRUE(screen.find("release_button"));
    EXPECT_FALSE(screen.find("cage_button"));
}

TEST_F(DungeonSceneTest, ACapturedMonsterIsKeptOnceAndAFailedAnswerLetsThePlayerChooseAgain) {
    // Type 1 waits for an answer and the hero has no pet yet. The record is there before the scene
    // starts, so the offer comes with the first room.
    syncRecord("DungeonPetMonster", "1", {{"current_pet_type_id", 0}, {"pending_pet_type_id", 1}});
    start();
    answerRoom(room());
    ASSERT_TRUE(screen.isOpen("dungeon_undead_captured_popup.rml")) << "the room's refresh offers the waiting pet";
    // Outside an alliance there is no slot to keep it in: the popup says where slots come from, asks for no
    // dismissal, as no pet is kept, and Keep sends nothing.
    EXPECT_EQ(screen.text("pet_slots"), localize("pets_no_slots"));
    EXPECT_FALSE(screen.isVisible("pets_full"));
    screen.tap("keep_button");
    EXPECT_EQ(client.server().count("dungeon/resolve_pending_pet"), 0);
    // A member whose alliance has given no slot yet is sent to its research, not to an alliance.
    SharedAlliance::GetInstance().g_alliance = Value{{"alliance_id", 7}};
    // The slots come from the alliance's bonus record, which is keyed by the alliance's id, so it
    // has to match the 7 above.
    syncRecord("alliancebonus", "7", {{"monster_storage", 0}});
    client.frames(2);
    EXPECT_EQ(screen.text("pet_slots"), localize("pets_no_slots_member"));
    screen.tap("keep_button");
    EXPECT_EQ(client.server().count("dungeon/resolve_pending_pet"), 0);
    // The slot that the alliance's bonus gives opens it.
    syncRecord("alliancebonus", "7", {{"monster_storage", 1}});
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("pets_full"));
    EXPECT_EQ(screen.text("pet_slots"), localize("pets_slots", {{"count", "0"}, {"max", "1"}}));
    screen.tap("keep_button");
    // The buttons are held from the first tap until its answer comes, so this tap sends nothing.
    screen.tap("keep_button");
    EXPECT_EQ(client.server().count("dungeon/resolve_pending_pet"), 1) << "one answer while the first is out";
    // A failure opens the general error popup over the offer. That one is closed first, and the
    // offer below must still be open.
    client.server().next("dungeon/resolve_pending_pet").fail("net_error_message");
    client.frames(2);
    Popup::Close("error_popup.rml");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("dungeon_undead_captured_popup.rml"));

    screen.tap("release_button");
    ScriptedRequest& again = client.server().next("dungeon/resolve_pending_pet");
    EXPECT_EQ(again.params["keep_pending"].text(), "false") << "the buttons answer again after the failure";
    // The popup goes because the answer's record sets the waiting type to 0.
    again.answer({}, {{"DungeonPetMonster", {{"1", {{"pending_pet_type_id", 0}}}}}});
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("dungeon_undead_captured_popup.rml"));
}

TEST_F(DungeonSceneTest, ACaptureEndsTheFightsMusicAsAVictoryDoesAndOnlyOnce) {
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_slime"}, {"hp", 10}, {"mp", 0}}}}));
    client.server().next("dungeon/start_combat").answer();
    client.advance(1);
    EXPECT_TRUE(AudioEngine::GetInstance().isSoundPlaying(Sounds::dungeonMonsterBattle));
    // No move is given, so no result has to be told and the fight can end without an answer from
    // the player.
    answerCapture(0);
    ASSERT_TRUE(client.advanceUntil([&] { return !scene->getCombat(); }, 10)) << "the capture ends as a victory";
    client.advance(1);
    EXPECT_FALSE(AudioEngine::GetInstance().isSoundPlaying(Sounds::dungeonMonsterBattle));
    EXPECT_TRUE(AudioEngine::GetInstance().isSoundPlaying(Sounds::dungeonMusic));
    // The fight has already been won by the capture, so this second call refuses and reports
    // false; otherwise a later action of the same round would end the fight twice.
    EXPECT_FALSE(scene->doCombatVictory()) << "the capture's end, played again for a later action, wins nothing more";
}

/// A capture that gives a move back opens the captured monster's popup and then, once the player has answered it,
/// the fight's result: one after the other, never the one over the other.
TEST_F(DungeonSceneTest, ACapturesPopupAndItsResultComeOneAfterTheOther) {
    // No pet waits at first, so the room's refresh offers nothing and the popup below can come
    // only from the capture.
    syncRecord("DungeonPetMonster", "1", {{"current_pet_type_id", 0}, {"pending_pet_type_id", 0}});
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_slime"}, {"hp", 10}, {"mp", 0}}}}));
    client.server().next("dungeon/start_combat").answer();
    client.advance(1);
    // The pet arrives in the records of the round's own answer, together with the move, so both
    // popups are due at the same moment.
    answerCapture(1, {{"DungeonPetMonster", {{"1", {{"pending_pet_type_id", 1}}}}}});
    ASSERT_TRUE(client.advanceUntil([&] { return !scene->getCombat(); }, 10)) << "the capture ends as a victory";
    client.advance(1);
    ASSERT_TRUE(screen.isOpen("dungeon_undead_captured_popup.rml"));
    EXPECT_FALSE(screen.isOpen("dungeon_epic_victory_popup.rml")) << "the result waits for the captured monster";
    screen.shoot("dungeon_capture_popup_alone");

    screen.tap("release_button");
    client.server()
        .next("dungeon/resolve_pending_pet")
        .answer({}, {{"DungeonPetMonster", {{"1", {{"pending_pet_type_id", 0}}}}}});
    // Answering the offer is what lets the result open; until then it waits behind it.
    client.frames(3);
    EXPECT_FALSE(screen.isOpen("dungeon_undead_captured_popup.rml"));
    ASSERT_TRUE(screen.isOpen("dungeon_epic_victory_popup.rml")) << "then the move it gave";
    EXPECT_EQ(screen.text("moves_change"), "+1");
    screen.shoot("dungeon_capture_result_after");
}

TEST_F(DungeonSceneTest, TheBossWarningPulsesThoughTheRunsFirstFightCameEarlier) {
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_rat"}, {"hp", 40}, {"mp", 0}}}}));
    ASSERT_TRUE(screen.isOpen("explorer_dungeon_main.rml")) << "the fight's HUD came with the first monster";
    // The HUD's document stays loaded after the fight is dropped. The boss's warning therefore
    // meets a document that is already there, not one made for it.
    scene->cancelCombat();
    scene->loadRoom(MOVING_STAT_STOP, false, false);
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}}));
    // Past the 0.8 s delay, so the warning is showing when its opacity is read.
    client.advance(1.2);
    ASSERT_FALSE(screen.hasClass("combat_start_hud", "hide"));
    const auto opacity = [&] { return screen.find("boss_top_content")->GetProperty("opacity"); };
    const auto before = opacity();
    // The value is read twice, 0.3 s apart; a warning that stands still would give the same
    // opacity both times.
    client.advance(0.3);
    EXPECT_NE(opacity(), before) << "the warning fades in and out";
    // Its red words stand on a dark plate of their own, not on the room's stone.
    for (const char* id : {"boss_top_content", "boss_bot_content"}) {
        const std::string plate = screen.find(id)->GetProperty("background-color");
        // The colour reads as # and four pairs of hex digits, the last for opacity. With i = 3 the
        // pair starts at 1 + 2 × 3 = 7. A plate of "#200808c8" would pass: its brightest channel,
        // 0x20, is below 0x30, and 0xc8 is at least 0xc0.
        ASSERT_TRUE(plate.size() == 9 && plate[0] == '#') << id << ": " << plate;
        const auto channel = [&](int i) { return std::stoi(plate.substr(1 + 2 * i, 2), nullptr, 16); };
        EXPECT_LT(std::max({channel(0), channel(1), channel(2)}), 0x30) << id << ": " << plate;
        EXPECT_GE(channel(3), 0xc0) << id << ": " << plate;
    }
}

/// A boss's room in a tall phone's window and in a wide one.
class DungeonBossRoomLayout : public DungeonSceneTest, public testing::WithParamInterface<SizeF> {
protected:
    // Runs after the fixture has made its client and before a test starts the scene, so the scene
    // is laid out for this size from the beginning.
    DungeonBossRoomLayout() { gfx::Window::GetInstance().setSize(GetParam()); }
};

/// The warning (its sign, its flashing word and its tip), the start controls, the boss and the cannon each keep to a
/// part of the screen of their own: none is drawn over another.
TEST_P(DungeonBossRoomLayout, TheWarningAndTheStartControlsLeaveTheBossAndTheCannonInSight) {
    // The cannon comes only with this feature, which has to be on before the scene is made.
    setFeature("ExplorerDungeonHUDWeaponFeature");
    start();
    answerRoom(room({{"monster", Value{{"monster_type_uid", "edm_lich"}, {"hp", 300}, {"mp", 0}}}, {"is_boss", true}}));
    // The floor's banner has gone, the cannon is up and the warning shows.
    client.advance(2.0);
    ASSERT_FALSE(screen.hasClass("combat_start_hud", "hide"));
    screen.shoot("dungeon_boss_room_" + std::to_string(int(GetParam().w)));

    std::vector<std::pair<std::string, Ref<scenegraph::Node>>> parts{{"the boss", scene->getMonsterSceneNode()}};
    ASSERT_TRUE(scene->getHudWeapon());
    parts.emplace_back("the cannon", scene->getHudWeapon()->spriteNode());
    for (const Ref<scenegraph::Node>& node : scene->getBossDisplayLayer()->getChildren())
        if (const Ref<scenegraph::TextNode> text = node.as<scenegraph::TextNode>())
            parts.emplace_back("the text \"" + text->getText() + "\"", node);
        else
            parts.emplace_back("the sign", node);
    ASSERT_EQ(parts.size(), 5u) << "the boss, the cannon, the sign and two texts";
    // Compares by node, so a null shows none of the parts.
    const auto showOnly = [&](const Ref<scenegraph::Node>& shown) {
        for (const auto& [name, node] : parts)
            node->setVisible(node == shown);
    };
    gfx::Window& window = gfx::Window::GetInstance();
    // What each part alone changes of the screen without it.
    std::vector<std::pair<std::string, gfx::Image>> alone;
    showOnly(nullptr);
    const gfx::Image withControls = window.capture(1);
    // The start controls belong to the document and not to the scene's nodes, so they are hidden
    // by their class and not through showOnly.
    screen.find("combat_start_hud")->AddClass("hide");
    client.frame();
    // Hidden again after the frame, in which the scene may have shown some of its parts anew.
    showOnly(nullptr);
    const gfx::Image bare = window.capture(1);
    alone.emplace_back("the start controls", withControls);
    // Each picture differs from the bare screen only where its one part is drawn. With the start
    // controls that makes six pictures.
    for (const auto& [name, node] : parts) {
        showOnly(node);
        alone.emplace_back(name, window.capture(1));
    }
    for (std::size_t i = 0; i < alone.size(); ++i) {
        int drawn = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x)
                drawn += alone[i].second.at(x, y) != bare.at(x, y) ? 1 : 0;
        // Without this a part that is not drawn at all would share no pixel with the others and
        // pass as being clear of them.
        EXPECT_GT(drawn, 50) << alone[i].first << " is drawn";
        // Starting at i + 1 compares each pair once, 15 pairs for six pictures.
        for (std::size_t j = i + 1; j < alone.size(); ++j) {
            int shared = 0;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width(); ++x)
                    if (alone[i].second.at(x, y) != bare.at(x, y) && alone[j].second.at(x, y) != bare.at(x, y))
                        ++shared;
            EXPECT_EQ(shared, 0) << alone[i].first << " and " << alone[j].first << " are drawn over each other";
        }
    }
}

/// The corridor is drawn between the top and the bottom strips only: the bottom strip covers the screen's lowest
/// fifth whatever the window's shape, so that none of the corridor's walls show below its bars and buttons.
TEST_P(DungeonBossRoomLayout, TheBottomStripCoversTheLowestFifthOfTheScreenOverTheCorridor) {
    start();
    answerRoom(room());
    client.advance(2.0);
    gfx::Window& window = gfx::Window::GetInstance();
    // Shows or hides the corridor's two background layers and takes the picture after a frame.
    // Nothing else is changed between the two pictures, so the pixels that differ are the
    // corridor's.
    const auto walls = [&](bool shown) {
        for (int index = 1; index <= 2; ++index)
            if (const Ref<scenegraph::Layer> layer = scene->corridor().backgroundLayer(index))
                layer->setVisible(shown);
        client.frame();
        return window.capture(1);
    };
    const gfx::Image with = walls(true);
    const gfx::Image without = walls(false);
    const auto differing = [&](int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < with.width(); ++x)
                count += with.at(x, y) != without.at(x, y) ? 1 : 0;
        return count;
    };
    // Rounded up, so that a row which the strip covers only in part is left out of the band: a
    // height of 849 gives 679.2, and the band starts at row 680.
    const int band = static_cast<int>(std::ceil(with.height() * 0.8));
    // At least ten full rows' worth of pixels have to differ above the band, which proves that
    // hiding the layers has an effect; the zero below would mean nothing otherwise.
    EXPECT_GT(differing(0, band), with.width() * 10) << "the corridor is drawn above the strip";
    EXPECT_EQ(differing(band, with.height()), 0) << "rows of the corridor drawn in the bottom strip";
    const Ref<rml::Element> bars = screen.find("player_health_bar");
    ASSERT_TRUE(bars);
    const Ref<rml::Document> strip = bars->GetOwnerDocument();
    ASSERT_TRUE(strip);
    const double height = GetParam().h;
    // The strip's own bounds are checked as well, as a strip that ends too early could still hide
    // the corridor by chance of its walls' shape.
    EXPECT_NEAR(strip->GetRenderedBounds().top(), height * 0.8, 1);
    EXPECT_NEAR(strip->GetRenderedBounds().bottom(), height, 1);
    // The walls come back for the picture that is kept.
    walls(true);
    screen.shoot("dungeon_room_" + std::to_string(int(GetParam().w)));
}

INSTANTIATE_TEST_SUITE_P(Windows, DungeonBossRoomLayout, testing::Values(SizeF(478, 849), SizeF(1280, 720)),
                         [](const testing::TestParamInfo<SizeF>& info) {
                             return std::to_string(int(info.param.w)) + "x" + std::to_string(int(info.param.h));
                         });

/// The entry page closes once the run has begun and its scene shows, and is freed then, not held while the run lasts.
TEST_F(DungeonSceneTest, TheEntryPageIsFreedOnceTheRunsSceneShows) {
    // Counts entry pages that were unloaded but are still referenced somewhere. The name is
    // matched by its end, so a folder before it does not matter.
    const auto held = [] {
        const std::vector<std::string> unloaded = platform::HeapProbe::GetInstance().getUnloadedDocuments();
        return std::ranges::count_if(
            unloaded, [](const std::string& name) { return name.ends_with("explorer_dungeon_entry.rml"); });
    };
    // The fixture's player is already in a run; with both ids at 0 there is none, so the entry
    // page can be opened as before a run.
    syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 0}, {"cur_schedule_id", 0}});
    pushDocument("explorer_dungeon_root.rml", {{"uid", "building_u_explorer_dungeon"}, {"slot", 5}});
    pushDocument("explorer_dungeon_entry.rml", {{"dungeon_uid", "ed_city_crypt"}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("explorer_dungeon_entry.rml"));
    // From here on the run exists. The page has to close by itself once the scene shows, as the
    // test does not close it.
    syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 7}, {"cur_schedule_id", 1}});
    start();
    // Gives the page time to close and its last references time to go before the count is taken.
    client.frames(5);
    EXPECT_FALSE(screen.isOpen("explorer_dungeon_entry.rml"));
    EXPECT_EQ(held(), 0) << "the page that closed itself is still held";
}

} // namespace
} // namespace veldrane
