/*
 * Drives the world map the way a player would, by taps, drags, zooms and console commands, while a
 * scripted server answers its requests, and checks what the scene, the screen and the request log
 * then hold. The fixture starts a client in the city scene; its tests go to the map with enter(),
 * which leaves the first map/get_overlay_info request waiting, so a test that needs loaded tiles
 * must answer that request before it looks at them. Nothing arrives by itself: a test advances the
 * client between an action and its check, long enough for scene changes, camera glides and popups
 * to settle. Marches, heroes and other records come in through syncRecord or straight through the
 * scene's own methods. Positions pass between window points, device places, document pixels and
 * world units, so many tests convert them before they compare.
 */
#include "game/world/WorldScene.h"
#include "TileFixture.h"
#include "WorldFixture.h"
#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/devtools/Register.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/tutorial/TutorialManager.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldMapPopupHelper.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/icons/MapIconModels.h"
#include "game/world/icons/MapIconObject.h"
#include "game/world/scene/RandomWorldEffect.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneHud.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/WorldTaps.h"

#include <cmath>
#include <fmt/core.h>
#include <functional>
#include <set>

namespace veldrane {
namespace {

// Starts a game client afresh for each test and leaves it in the city scene, with the world map
// not yet opened. The helpers build the smallest server data that the tests share.
class WorldSceneTest : public testing::Test {
protected:
    // The player's record is synced and the app delegate is fetched before the managed scenes are
    // initialised, and the default scene is shown last, once the scenes exist. The closing advance
    // lets that scene come up, so that a test can tap its buttons at once.
    WorldSceneTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // Opens the map through the same button that leads back to the city, so it must be called from
    // the city. It asserts nothing itself: a test that depends on the change checks the active
    // scene or the returned map. The overlay request made on entering is still unanswered on
    // return.
    Ref<WorldScene> enter() {
        screen.tap("nav_scene");
        client.advance(2);
        return WorldScene::GetInstance();
    }

    // Answers for one chunk, province 1 chunk 2, that holds a single city: tile 3, owned by user
    // 1, who is the client's player. The tags in the name are data like the rest, and tests expect
    // them back unchanged from the tile. Chunks that the request named but this answer omits get
    // no data.
    static Value ownCityAnswer() {
        return {{"chunks", Value::list({Value{{"p_id", 1},
                                              {"c_id", 2},
                                              {"tiles", Value::list({Value{{"id", 3},
                                                                           {"overlay", 1},
                                                                           {"user_id", 1},
                                                                           {"empire_id", 1},
                                                                           {"city_level", 4},
                                                                           {"empire_name", "<b>Ash</b>"}}})}}})}};
    }

    /// A march of the player's from the city to a tile of the city's chunk.
    static Value march(std::string_view type, std::string_view state, int tile, double starts, double ends) {
        // Both times are absolute server times, and how far the march has come follows from them.
        // With a start 30 seconds ago and an end 90 seconds ahead, a march is a quarter of the
        // way, 30 of 120 seconds. An end in the past gives a march whose time is up.
        return {{"type", type},         {"state", state},        {"from_province_id", 1}, {"from_chunk_id", 2},
                {"from_tile_id", 3},    {"dest_province_id", 1}, {"dest_chunk_id", 2},    {"dest_tile_id", tile},
                {"start_time", starts}, {"dest_time", ends}};
    }

    // Declared before the screen, which is built on it: members are initialised in the order of
    // declaration and destroyed in reverse, so the client outlives the screen that uses it.
    TestClient client{{.game = true}};
    Screen screen{client};
};

// Follows one whole round trip, from the button through the request and its answer to the loaded
// tile, and back to the city.
TEST_F(WorldSceneTest, TheWorldButtonShowsTheProvinceAroundTheCityAndTheCityButtonComesBack) {
    const Ref<WorldScene> world = enter();
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 1);
    ScriptedRequest& request = client.server().next("map/get_overlay_info");
    EXPECT_EQ(request.json("center_chunk")["p"].integer(), 1);
    request.answer(ownCityAnswer());
    // The answer is given two frames to reach the tiles before they are read.
    client.frame();
    client.frame();
    const Ref<WorldMapTile> home = world->getWorldTileById(1, 2, 3);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isLoaded);
    EXPECT_EQ(home->data.text("empire_name"_k), "<b>Ash</b>");
    // A further second with nothing moving must not bring a second request for chunks already
    // held.
    client.advance(1);
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 1);
    EXPECT_TRUE(screen.isOpen(WorldSceneHud::kDocument));

    screen.tap("nav_scene");
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

// Compares the map before and after a stay in the city by its tile count, its drawn groups, its
// request count and lastly its pixels. A page laid over the map is tried first, because it must
// not release the tiles as the city does.
TEST_F(WorldSceneTest, TheMapLetsGoOfItsTilesWhenLeftForTheCityAndDrawsTheSameOnesWhenShownAgain) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(2);
    const std::size_t tiles = world->getWorldTiles().size();
    ASSERT_GT(tiles, 0u);
    ASSERT_TRUE(world->getWorldTileById(1, 2, 3) && world->getWorldTileById(1, 2, 3)->isLoaded);
    // Kept as a measure of what is drawn, apart from the tiles themselves: both counts must drop
    // to zero in the city and return to the same values.
    const std::size_t groups = world->tileObjectLayer()->getChildren().size();
    gfx::Window& window = gfx::Window::GetInstance();
    // Taken while the map is at rest after two seconds, since a glide or a tile still being drawn
    // would show up as differing pixels later.
    const gfx::Image before = window.capture(1);

    // A page over the map comes back to it as it was.
    pushDocument("item_store2.rml");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    EXPECT_EQ(world->getWorldTiles().size(), tiles);
    closeAllNavDocuments();
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");

    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    // The scene itself stays loaded and its pointer stays good; just the tiles and their drawn
    // groups are gone.
    EXPECT_TRUE(world->isLoaded());
    EXPECT_TRUE(world->getWorldTiles().empty());
    EXPECT_TRUE(world->tileObjectLayer()->getChildren().empty());

    // The chunks are kept, so the map is drawn again without asking for them.
    const int asked = client.server().count("map/get_overlay_info");
    screen.tap("nav_scene");
    client.advance(2);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(world->getWorldTiles().size(), tiles);
    const Ref<WorldMapTile> home = world->getWorldTileById(1, 2, 3);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isLoaded);
    EXPECT_EQ(home->data.text("empire_name"_k), "<b>Ash</b>");
    EXPECT_EQ(world->tileObjectLayer()->getChildren().size(), groups);
    EXPECT_EQ(client.server().count("map/get_overlay_info"), asked);
    const gfx::Image after = window.capture(1);
    // The comparison is exact: a single pixel of another colour fails the test. Both captures come
    // from the same window, so the first one's size serves for both.
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            differing += before.at(x, y) == after.at(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

/// The map that the player comes back to from the city stands where they left it; the city's own button takes it home.
TEST_F(WorldSceneTest, TheMapComesBackWhereThePlayerLeftItAndItsCityButtonTakesItHome) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(2);
    // The scroller's position on arrival stands for the city's place, which the home button must
    // reach again at the end.
    const Vector3f home = world->scroller->getPosition();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    const PointF middle(frame.w / 2, frame.h / 2);
    // The drag runs 120 points across and 90 up, 150 points in all. The input takes device places,
    // so both ends are converted from window points first.
    input::Input::GetInstance().drag(ZRGraphics::windowToDevice(middle),
                                     ZRGraphics::windowToDevice(middle + PointF(-120, 90)));
    // The resting place is read after three seconds, so that what is compared later is where the
    // map came to a halt and not a point on the way.
    client.advance(3);
    const Vector3f left = world->scroller->getPosition();
    // Guards the rest of the test: had the map hardly moved, coming back to the left place and
    // coming back to the city would look the same.
    ASSERT_GT(std::hypot(left.x - home.x, left.y - home.y), 50) << "the drag moved the map";

    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    screen.tap("nav_scene");
    client.advance(3);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    const Vector3f back = world->scroller->getPosition();
    // One unit of tolerance is far below the 50 that the drag is known to have covered, so a
    // return to the city could not pass for a return to the left place.
    EXPECT_LT(std::hypot(back.x - left.x, back.y - left.y), 1) << "the map came back at the player's city";

    screen.tap("home_btn");
    client.advance(3);
    const Vector3f homeAgain = world->scroller->getPosition();
    EXPECT_LT(std::hypot(homeAgain.x - home.x, homeAgain.y - home.y), 1);
}

/// A march that ends while the player is away from the map is no longer followed: the map comes back where it was left.
/// One still under way when the player comes back is still followed.
TEST_F(WorldSceneTest, AMarchThatEndedWhileTheMapWasAwayIsNoLongerFollowed) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(2);
    // Measures along the ground alone. The z part is left out, so a change there does not count as
    // movement.
    const auto gap = [](const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // Here lasts is the march's length in seconds and followed says whether the camera should
    // still hold it after the stay in the city.
    struct Case {
        const char* name;
        double lasts;
        bool followed;
    };
    // The march is away from the map for long enough to tell the cases apart: one second before
    // leaving, one for the change and ten in the city make twelve. A march of 8 seconds has ended
    // by then, one of 600 has not.
    for (const Case& kind : {Case{"ended while away", 8, false}, Case{"still under way", 600, true}}) {
        SCOPED_TRACE(kind.name);
        // The last part differs between the cases, 11 and 12, so that the second march is not
        // taken for the first.
        const std::string key = WorldMapArmy::generateKey(1, 1, 1, kind.followed ? 12 : 11);
        const double now = serverTime();
        world->addMarchingArmy(
            key, march(WorldMapArmyGlobals::type::ATTACK, Army::State::RETURNING, 200, now, now + kind.lasts));
        // The key alone makes the camera follow. It must name a march that the scene already
        // holds, hence the march is added first.
        world->follow_army_key = key;
        client.advance(1);
        const Vector3f left = world->scroller->getPosition();

        screen.tap("nav_scene");
        client.advance(1);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
        client.advance(10);
        screen.tap("nav_scene");
        client.advance(2);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
        const Vector3f back = world->scroller->getPosition();
        if (kind.followed) {
            // A followed march needs both checks: the key could survive while the camera stands
            // still.
            EXPECT_EQ(world->follow_army_key, key);
            EXPECT_GT(gap(back, left), 0.5) << "the camera keeps up with the march";
        } else {
            EXPECT_EQ(world->follow_army_key, "");
            EXPECT_LT(gap(back, left), 1) << "the map jumped to where the march ended";
        }
        // Letting go before the march is removed leaves the next case with no key that names a
        // march no longer there.
        world->follow_army_key.clear();
        world->removeMarchingArmy(key);
    }
}

/// The camera goes with a march to its target and stays there when it turns home, so that the player's next tap lands
/// where they aimed; a march taken up on its way home is followed home.
TEST_F(WorldSceneTest, TheCameraFollowsAMarchToItsTargetAndLetsItGoHomeAlone) {
    // Plays one march through its turn. It is the change from advancing to returning that makes
    // the camera let go, not the returning state itself, and the last part of the test shows the
    // difference.
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(2);
    const auto gap = [](const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const std::string key = WorldMapArmy::generateKey(1, 1, 1, 21);
    double now = serverTime();
    // Thirty seconds is longer than the three that pass before the turn, so the march is still
    // under way when its new state arrives.
    world->addMarchingArmy(key, march(WorldMapArmyGlobals::type::ATTACK, Army::State::ADVANCING, 200, now, now + 30));
    world->follow_army_key = key;
    client.advance(3);
    EXPECT_EQ(world->follow_army_key, key) << "followed on its way out";

    now = serverTime();
    // The same key with a new state stands for the server's word that the march has turned. The
    // times start again from now, as the way home is a journey of its own.
    world->addMarchingArmy(key, march(WorldMapArmyGlobals::type::ATTACK, Army::State::RETURNING, 200, now, now + 30));
    client.advance(0.5);
    EXPECT_EQ(world->follow_army_key, "") << "let go as it turns home";
    const Vector3f stayed = world->scroller->getPosition();
    // Five seconds of the march moving home would carry a camera that still followed it well past
    // half a unit.
    client.advance(5);
    EXPECT_LT(gap(world->scroller->getPosition(), stayed), 0.5) << "the map stays where the march fought";

    // Takes up the march while it is already returning. No change of state follows, so the key
    // must stay and the camera must move.
    world->follow_army_key = key;
    client.advance(5);
    EXPECT_EQ(world->follow_army_key, key) << "a march taken up on its way home is followed home";
    EXPECT_GT(gap(world->scroller->getPosition(), stayed), 0.5);
    world->follow_army_key.clear();
    world->removeMarchingArmy(key);
}

/// A lesson whose scene is the map, shown before the player ever opened it, shows the live world at the player's city,
/// not an empty map that knows no world.
TEST_F(WorldSceneTest, ALessonThatShowsTheMapFirstShowsTheLiveWorldAtTheCity) {
    // Holds the premise: a map that has not been opened has no controller yet, so whatever the
    // lesson shows later was set up by the lesson's own way in.
    ASSERT_FALSE(WorldScene::GetInstance()->controller);
    TutorialManager::ShowScene(std::string(WorldScene::GetName()));
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // Compares addresses, since the map must use the one shared live controller and not merely
    // some controller of its own.
    EXPECT_EQ(world->controller.get(), &LegacyPublicWorldController::GetInstance());
    // One request, centred on the player's province, shows that the live world was asked for, and
    // asked for once.
    ASSERT_EQ(client.server().count("map/get_overlay_info"), 1);
    EXPECT_EQ(client.server().next("map/get_overlay_info").json("center_chunk")["p"].integer(), 1);
}

// Marks all the visible tiles for drawing again, lets a single frame spend its budget and then
// looks at which tiles it chose. A chunk outside the view may not have been drawn while others
// still wait.
TEST_F(WorldSceneTest, TilesInViewAreDrawnBeforeThoseBeyondIt) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    // The corner of the province farthest from the chunks that come first by their ids.
    world->moveMapToTile(1, 9, 136);
    client.advance(1);
    // The budget of a frame runs out only on the real processor clock.
    platform::Clock::GetInstance().useRealProcessorTime();
    // Everything waits to be drawn again from here, so the next frame has to choose what comes
    // first. The map was given a second to settle at the new corner beforehand.
    world->dirtyVisibleTiles();
    client.frame();
    // The chunks of which some tile stands in the view.
    const Vector3f camera = world->getCameraPosition();
    // The camera's size times its zoom factor is the part of the world that it shows. Half of it
    // on each side of the camera bounds the view: a view 800 wide around x 1000 reaches from 600
    // to 1400.
    const SizeF view = world->getCamera()->getOrthoSize() * world->getCamera()->getOrthoZoomFactor();
    // Kept by chunk and not by tile, so a chunk with one tile in the view counts as a whole. Tiles
    // of it that lie past the edge may be drawn early without failing the test.
    std::set<int> inView;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        const Vector3f at = tile->getWorldPosition();
        if (std::abs(at.x - camera.x) < view.w / 2 && std::abs(at.y - camera.y) < view.h / 2)
            inView.insert(tile->chunk_id);
    }
    int drawnBeyond = 0, waiting = 0;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        // A dirty tile is one that still waits for drawing. The second count takes the tiles that
        // are done although their chunk has nothing in the view.
        waiting += tile->dirty ? 1 : 0;
        drawnBeyond += !tile->dirty && !inView.contains(tile->chunk_id) ? 1 : 0;
    }
    // With nothing left waiting, no order can be read from the result, so the test is skipped
    // rather than passed. How much a frame manages depends on the machine.
    if (waiting == 0)
        GTEST_SKIP() << "every tile was drawn within one frame";
    EXPECT_EQ(drawnBeyond, 0);
}

// Loads two chunks of the view, brings in a private tile for one of them and checks that the other
// still has its city after the second answer.
TEST_F(WorldSceneTest, AnAlliancePrivateTileIsAskedForAgainWithTheChunksInViewSoTheRestOfTheViewStays) {
    const Ref<WorldScene> world = enter();
    ScriptedRequest& first = client.server().next("map/get_overlay_info");
    // Kept for its size, which the second request must match.
    const Value asked = first.json("chunks");
    ASSERT_GT(asked.size(), 1u);
    // A city in another chunk of the view than the one the private tile lies in.
    int other = 0;
    // Runs through the whole list and ends with the last chunk other than 2. From the ids 1, 2 and
    // 4 it would take 1, keep it at 2 and end with 4. Zero is left if there is no such chunk,
    // which the next assertion catches.
    for (const Value& chunk : asked.items())
        other = chunk["c"_k].integer() != 2 ? chunk["c"_k].integer() : other;
    ASSERT_NE(other, 0);
    Value answer = ownCityAnswer();
    // The push below must reach the answer itself, because the list is not put back before the
    // answer is sent.
    Value chunks = answer["chunks"];
    chunks.push(
        Value{{"p_id", 1},
              {"c_id", other},
              {"tiles",
               Value::list({Value{{"id", 5}, {"overlay", 1}, {"user_id", 9}, {"empire_id", 9}, {"city_level", 2}}})}});
    first.answer(answer);
    client.advance(1);
    ASSERT_TRUE(world->getWorldTileById(1, other, 5));

    // The private tile lies in chunk 2, the city's chunk. Its record alone, without any movement
    // of the camera, must bring the second request.
    syncRecord("LocatePveAlliancePrivateTile", "41.7",
               {{"id", 7}, {"province_id", 1}, {"chunk_id", 2}, {"tile_id", 30}, {"complete_time", 0}});
    client.advance(0.5);
    ScriptedRequest& again = client.server().last("map/get_overlay_info");
    // Compares addresses to make sure that this is a request of its own and not the first one
    // found again.
    ASSERT_NE(&again, &first);
    // The whole view is asked for and not just chunk 2. The test's second answer names both chunks
    // again, and the city in the other one must still be there with its owner.
    EXPECT_EQ(again.json("chunks").size(), asked.size());
    again.answer(answer);
    client.advance(1);
    const Ref<WorldMapTile> kept = world->getWorldTileById(1, other, 5);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isLoaded);
    EXPECT_EQ(kept->data.user_id(), 9);
}

// The hero is synced before the map is entered, so the bar has someone to show from its first
// frame.
TEST_F(WorldSceneTest, TheWorldBarShowsTheHerosStaminaAndItsTopContainerComesBackAsTheSceneEnds) {
    syncRecord("hero", "1", {{"name", "Captain"}, {"level", 1}, {"status", 0}, {"is_active", 1}});
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    ASSERT_TRUE(screen.isOpen(WorldBar::kDocument));
    ASSERT_TRUE(world->world_bar);
    EXPECT_TRUE(screen.isVisible("stamina_bar"));
    const Ref<Hero> hero = Hero::current();
    ASSERT_TRUE(hero);
    // Both figures are cut to whole numbers before they are joined, so an energy of 12.7 out of
    // 100 reads 12/100. Converted straight from a double, each would carry six decimals.
    EXPECT_EQ(screen.text("stamina_value"), std::to_string(static_cast<long long>(hero->getCurrentEnergy())) + "/" +
                                                std::to_string(static_cast<long long>(hero->getEnergyCap())));

    // Hides the container while the map is active. Leaving the scene must undo this, or the bar
    // would come back without it.
    world->world_bar->setTopContainerVisibility(false);
    client.frame();
    EXPECT_FALSE(screen.isVisible("top_container"));
    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    // Back on the map, the bar that stayed open has its container again.
    const Ref<WorldBar> bar = world->world_bar;
    ASSERT_TRUE(bar && !bar->isClosed());
    screen.tap("nav_scene");
    client.advance(2);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(WorldScene::GetInstance()->world_bar, bar);
    EXPECT_TRUE(screen.isVisible("top_container"));
}

/// The grid lines that the map shows.
std::vector<Ref<scenegraph::LineStripNode>> gridLines(const WorldScene& world) {
    // The layer may hold other nodes beside the lines, so each child is tested for its type. Lines
    // that exist but are hidden are left out, which lets an empty result mean that no grid shows.
    std::vector<Ref<scenegraph::LineStripNode>> shown;
    for (const Ref<scenegraph::Node>& node : world.getLayerByName("Marches")->getChildren())
        if (auto line = dynamic_cast<scenegraph::LineStripNode*>(node.get()); line && line->isVisible())
            shown.emplace_back(line);
    return shown;
}

/// Whether the point lies on one of the lines, to within a pixel.
bool onSomeLine(const std::vector<Ref<scenegraph::LineStripNode>>& lines, Vector3f point) {
    // Takes each strip as one straight line between its first and last point. Two points in the
    // same place give a length of zero and a quotient that is not a number, which compares as
    // false, so such a line matches nothing.
    for (const auto& line : lines) {
        const Vector3f from = line->getPoints().front();
        const Vector3f to = line->getPoints().back();
        // The cross product of the line and the way to the point, divided by the line's length, is
        // the distance from the line. For a line from (0, 0) to (4, 3) and the point (2, 2) it is
        // 4 * 2 - 3 * 2 = 2, over a length of 5: a distance of 0.4.
        const double along = (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        // The distance alone would accept points far beyond the ends, so x must lie between them
        // too. This needs lines whose first point is the left one; drawn from right to left, a
        // line would match nothing.
        if (std::abs(along) / length < 1 && point.x >= from.x && point.x <= to.x)
            return true;
    }
    return false;
}

// Checks the flag without the developer commands first, then the command itself, so that neither
// alone is taken for enough.
TEST_F(WorldSceneTest, TheGridCommandOutlinesTheTilesInViewInDevelopmentBuildsOnly) {
    const Ref<WorldScene> world = enter();
    ASSERT_TRUE(world);
    world->display_grid = true;
    client.frame();
    EXPECT_TRUE(gridLines(*world).empty()) << "without the developer commands nothing shows";
    // Put back before the command is tried, because the command flips the flag: from true, it
    // would switch the grid off.
    world->display_grid = false;

    // The setting is in place before the tools are installed and started, and the command is
    // submitted after both.
    ZRConfig::set("debug_commands"_k, true);
    DevTools::Install();
    DevTools::Start();
    platform::DeveloperConsole::GetInstance().submit("/grid");
    client.frame();
    ASSERT_TRUE(world->display_grid);
    const auto lines = gridLines(*world);
    ASSERT_GT(lines.size(), 4u);
    // Every corner of the city's tile, as the map places it, lies on the grid.
    const Vector3f centre = world->locationToWorld(WorldMapLocation::IdFromParts(1, 2, 3));
    const float halfWidth = WorldMapTile::TILE_WIDTH / 2;
    const float halfHeight = WorldMapTile::TILE_HEIGHT / 2;
    for (const Vector3f corner : {centre + Vector3f(-halfWidth, 0, 0), centre + Vector3f(halfWidth, 0, 0),
                                  centre + Vector3f(0, halfHeight, 0), centre + Vector3f(0, -halfHeight, 0)})
        EXPECT_TRUE(onSomeLine(lines, corner)) << corner.x << ", " << corner.y;
    // The counterpart of the corner checks: lines laid densely enough to pass through everything
    // would satisfy those, but not this.
    EXPECT_FALSE(onSomeLine(lines, centre)) << "no line crosses a tile";
    screen.shoot("world_grid");

    // The same command a second time takes the lines away again.
    platform::DeveloperConsole::GetInstance().submit("/grid");
    client.frame();
    EXPECT_FALSE(world->display_grid);
    EXPECT_TRUE(gridLines(*world).empty());
}

// Switches the figures on, answers the request that this sends, then switches them off and hands
// the scene an answer that comes too late.
TEST_F(WorldSceneTest, TheTileCacheCommandShowsTheServersFiguresWhileItsSwitchIsOn) {
    const Ref<WorldScene> world = enter();
    ASSERT_TRUE(world);
    ZRConfig::set("debug_commands"_k, true);
    DevTools::Install();
    DevTools::Start();
    // The switch lives on the base, where every world scene has it.
    const WorldSceneBase& base = *world;
    platform::DeveloperConsole::GetInstance().submit("/tilemap");
    client.frame();
    ASSERT_TRUE(base.enable_debug_visualize_redis_tile_cache);
    // The popup is built from the answer and not from the command, so it can open no earlier than
    // the frames that follow.
    client.server().next("map/debug_get_tile_cache_info").answer({{"cached_chunks", 12}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("v_debug_text_popup.rml"));
    EXPECT_NE(screen.text("text").find("cached_chunks"), std::string::npos) << screen.text("text");
    // Closed by hand, so that the last check of the test cannot find this first popup still open.
    screen.tap("close_button");
    client.frames(2);

    platform::DeveloperConsole::GetInstance().submit("/tilemap");
    client.frame();
    EXPECT_FALSE(base.enable_debug_visualize_redis_tile_cache);
    EXPECT_EQ(client.server().count("map/debug_get_tile_cache_info"), 1) << "switching off asks nothing";
    // Calls the handler directly, as an answer would that was already on its way when the switch
    // went off. The handler has to look at the switch itself.
    world->requestChunksResponseScore(Value{{"cached_chunks", 3}});
    client.frames(2);
    EXPECT_FALSE(screen.isOpen("v_debug_text_popup.rml")) << "a late answer shows nothing once the switch is off";
}

// The lock is set while the client is still in the city. The tap must neither change the scene nor
// send a request for the map, and the player is told why by the toast.
TEST_F(WorldSceneTest, ALockedWorldMapOnlyShowsAToast) {
    setFeature("LockWorldMapFeature");
    screen.tap("nav_scene");
    client.advance(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_EQ(client.server().count("map/get_overlay_info"), 0);
    EXPECT_TRUE(screen.isOpen("v_error_toast.rml"));
}

// Counts requests across two still periods with a zoom between them. A new one is due when the
// view or the level changes, not as time passes.
TEST_F(WorldSceneTest, AStillCameraAsksForTheZoomedOutIconsOnceForEachLevelShown) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(2);
    const int first = client.server().count("map/set_mip_chunk_interest");
    ASSERT_GE(first, 1);
    client.advance(5);
    EXPECT_EQ(client.server().count("map/set_mip_chunk_interest"), first) << "neither the camera nor the zoom moved";
    // Smaller zoom values show more of the world, so this moves the camera farther out and into
    // another icon level.
    world->scroller->zoomTo(0.7);
    client.advance(1.5);
    const int zoomed = client.server().count("map/set_mip_chunk_interest");
    EXPECT_GT(zoomed, first);
    // The city's chunk is in the middle column, and the rectangle two chunks each way stops at the last column.
    const Value asked = client.server().last("map/set_mip_chunk_interest").params;
    // With nine chunks in rows of three, chunk 2 is row 1, column 2. Two chunks each way would
    // span columns 0 to 4 and rows -1 to 3; held to the province, both become 1 to 3, so the
    // corners are chunks 1 and 9.
    EXPECT_EQ(asked["chunk_id_left_top"].integer(), 1);
    EXPECT_EQ(asked["chunk_id_bottom_right"].integer(), 9);
    client.advance(5);
    EXPECT_EQ(client.server().count("map/set_mip_chunk_interest"), zoomed);
}

TEST_F(WorldSceneTest, ZoomingOutBringsTheMidAndThenTheHighIconsWithTheirInterest) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    IconLayerManager* icons = world->iconLayerManager();
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::LOW);
    const int before = client.server().count("map/set_mip_chunk_interest");

    // The advance after the zoom covers both the camera's way there and the change of level that
    // follows from it.
    world->scroller->zoomTo(1.4);
    client.advance(1.5);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::MID);
    EXPECT_TRUE(world->mega_zoom_mode);
    world->scroller->zoomTo(0.7);
    client.advance(1.5);
    EXPECT_EQ(icons->lod_level, IconLayerManager::LodLevel::HIGH);
    // The player's own city is in the high icons though no answer named it.
    EXPECT_GE(icons->highModel()->tileCount(), 1u);
    EXPECT_GT(client.server().count("map/set_mip_chunk_interest"), before);
    // Asks for additions to what the client holds and not for everything anew.
    EXPECT_EQ(client.server().last("map/set_mip_chunk_interest").params["incremental"].integer(), 1);
}

/// A screen that sends marches and counts what it is told of them.
struct SendingScreen final : Object, MarchSendingScene {
    // Each callback just adds to its own count, so a test can tell a call that came twice from one
    // that came once.
    void createWaitMarchRTETimer() override { ++waits; }
    void cancelWaitMarchRTETimer() override { ++cancels; }
    void onMarchError(const NetError&) override { ++errors; }
    int waits = 0;
    int cancels = 0;
    int errors = 0;
};

// Refuses one march while its screen lives and another after its screen is gone. The first must be
// told, the second must not be touched.
TEST_F(WorldSceneTest, ARefusedMarchReachesItsScreenOnlyWhileTheScreenIsThere) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    WorldController* live = world->controller.get();
    // Passes the screen twice: as a weak owner, which tells whether it is still there, and as a
    // plain pointer for the calls. The plain pointer may be used just while the owner still lives,
    // and neither keeps the screen alive.
    const auto send = [&](const Ref<SendingScreen>& screen) {
        live->requestMarch({.sceneOwner = Weak<Object>(screen.get()),
                            .scene = screen.get(),
                            .tile = live->getTileData(WorldMapLocation::IdFromParts(1, 2, 40)),
                            .army_type = std::string(WorldMapArmyGlobals::type::ATTACK),
                            .troops = {{"1", 5}}});
    };

    const auto kept = make<SendingScreen>();
    send(kept);
    // The waiting timer is asked for as the march is sent, before any answer.
    EXPECT_EQ(kept->waits, 1);
    client.server().next("march/attack").fail("marchcontroller_no_troops");
    client.frames(2);
    EXPECT_EQ(kept->cancels, 1);
    EXPECT_EQ(kept->errors, 1);

    Ref<SendingScreen> gone = make<SendingScreen>();
    send(gone);
    // Drops the last strong reference while the request is still open, so the screen is destroyed
    // before its refusal arrives.
    gone = nullptr;
    // Under the address sanitizer a call into the freed screen ends the run here.
    client.server().next("march/attack").fail("marchcontroller_over_march_limit");
    client.frames(2);
    // The count covers both refusals. It is one because the refusal for want of troops asks for no
    // sync, while the one over the march limit does, with or without a screen.
    EXPECT_EQ(client.server().count("march/sync_march"), 1) << "the marches are synced all the same";
}

// Follows a raid from the request to its result: the parameters sent, the hero held until the
// answer, the march moving over the map and the pushed tile that ends it.
TEST_F(WorldSceneTest, ARaidGoesOutOnceWithItsNineParametersAndItsMarchMovesAcrossTheMap) {
    const Ref<WorldScene> world = enter();
    Value answer = ownCityAnswer();
    Value bot = Value{{"id", 40},     {"overlay", 1},         {"user_id", 7},     {"empire_id", 1},
                      {"city_id", 1}, {"empire_name", "Bot"}, {"last_updated", 1}};
    Value tiles = answer["chunks"].at(0)["tiles"];
    // The bot joins the city's chunk before the answer is sent. The list is not put back into the
    // answer, so it must be the answer's own list.
    tiles.push(bot);
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(1);
    syncRecord("hero", "1", {{"name", "Captain"}, {"level", 1}, {"status", 0}});
    WorldController* live = world->controller.get();
    live->requestMarch({.tile = live->getTileData(WorldMapLocation::IdFromParts(1, 2, 40)),
                        .army_type = std::string(WorldMapArmyGlobals::type::ATTACK),
                        .troops = {{"1", 5}},
                        .heroes = {Hero::current()}});
    // The hero is held from the moment of sending, so that it cannot be sent a second time while
    // the server has not yet answered.
    EXPECT_TRUE(Hero::isPending());
    ASSERT_EQ(client.server().count("march/attack"), 1);
    ScriptedRequest& sent = client.server().next("march/attack");
    std::set<std::string> names;
    for (const auto& [name, value] : sent.params.fields())
        if (!name.starts_with("_"))
            names.insert(name);
    // Sets compare equal when neither side has a name that the other lacks, so one parameter too
    // many fails as surely as one too few.
    EXPECT_EQ(names,
              (std::set<std::string>{"province_id", "chunk_id", "tile_id", "troops", "monster_ids", "use_hero",
                                     "preset_status_json", "resource_gather_data_id", "hero_slot_ids_to_hero_ids"}));
    EXPECT_EQ(sent.params["tile_id"].integer(), 40);
    EXPECT_EQ(sent.json("troops")["1"].integer(), 5);
    const double start = serverTime();
    sent.answer(Value(1));
    client.frame();
    EXPECT_FALSE(Hero::isPending());
    // The march itself comes as a record after the answer and not from the answer. It lasts ten
    // seconds, so the four that pass below take it 40 percent of the way.
    syncRecord("army", "1.1", march("attack", "advancing", 40, start, start + 10));
    client.frame();
    ASSERT_EQ(world->marchLayer->getChildren().size(), 1u);
    const Vector3f first = world->marchLayer->getChildren().front()->getPosition();
    client.advance(4);
    const Vector3f later = world->marchLayer->getChildren().front()->getPosition();
    EXPECT_NE(first.x, later.x);
    // The raid's result arrives as a pushed tile update, which the city's tile takes.
    bot.set("last_state", 3);
    bot.set("state_timestamp", serverTime());
    bot.set("last_updated", 2);
    client.server().pushEvent(
        "EVENT_TILE_UPDATED",
        {{"chunks", Value::list({Value{{"p_id", 1}, {"c_id", 2}, {"tiles", Value::list({bot})}}})}});
    client.advance(1);
    // The change is read from the tile on the map, which shows that the push went all the way to
    // it without a new overlay request from the test.
    EXPECT_EQ(world->getWorldTileById(1, 2, 40)->data.integer("last_state"_k), 3);
}

TEST_F(WorldSceneTest, TheMarchesPanelNamesEachMarchsTargetAndSaysWhatAnArrivedMarchDoes) {
    enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    // Builds a march that started 30 seconds ago and ends the given seconds from now. A negative
    // value is a march past its time, as the rows for gathering, encamped and arrived marches
    // need.
    const auto ending = [](std::string_view type, std::string_view state, int tile, double endsIn) {
        const double now = serverTime();
        return march(type, state, tile, now - 30, now + endsIn);
    };
    // The text expected for a target without a name: the coordinates of a tile in the city's
    // chunk, made by the same helper that the game code offers.
    const auto place = [](int tile) {
        return WorldUtils::getCoordinateStringByTile(Fields({{"province_id", 1}, {"chunk_id", 2}, {"tile_id", tile}}));
    };
    // The target's name travels with the march. The marches built without one fall back on the
    // coordinates in their rows.
    Value named = ending("attack", "advancing", 40, 90);
    named.set("dest_name", "Bot");
    // Rows are later read by index in the order of these ids, so 1.1 is row 0 and 1.6 is row 5.
    syncRecord("army", "1.1", named);
    syncRecord("army", "1.2", ending("gather", "busy", 41, -5));
    syncRecord("army", "1.3", ending("encamp", "busy", 42, -5));
    syncRecord("army", "1.4", ending("scout", "returning", 43, 20));
    syncRecord("army", "1.5", ending("attack", "advancing", 44, -1));
    Value baron = ending("hero_market_combat", "returning", 45, 30);
    baron.set("dest_name", "The Red Baron");
    syncRecord("army", "1.6", baron);
    client.advance(1.1);

    // The texts of a row are joined with nothing between them: Market fight, Back from The Red
    // Baron and 0:30 read as one string.
    const std::vector<std::string> rows = screen.childTexts("march_list");
    ASSERT_EQ(rows.size(), 6u);
    // A long name or kind reads whole, in as many lines as it takes, never cut at the panel's edge.
    EXPECT_EQ(rows[5], "Market fightBack from The Red Baron0:30");
    for (const char* part : {"march_kind", "march_target"}) {
        // A label whose content is wider than its box would be cut off. Half a pixel is allowed
        // for rounding.
        for (const Ref<rml::Element>& label : screen.find("march_list")->GetElementsByClassName(part))
            EXPECT_LE(label->GetScrollWidth(), label->GetClientWidth() + 0.5) << label->GetInnerRML().str();
    }
    // Each row reads kind, target, then the time left or what the march does now.
    EXPECT_TRUE(rows[0].starts_with("AttackBot1:")) << rows[0];
    // A busy march is past its time but has something to do there, so its activity takes the place
    // of the countdown. The march in row 4 is past its time while still advancing, which is why it
    // has a word of its own.
    EXPECT_EQ(rows[1], "Gather" + place(41) + "Gathering");
    EXPECT_EQ(rows[2], "Encamp" + place(42) + "Encamped");
    // A march on its way home names the place it comes back from, rather than the player's own city, and counts down.
    EXPECT_EQ(rows[3], "ScoutBack from " + place(43) + "0:20");
    // Past its time, a march not yet told of its arrival says so rather than counting zero.
    EXPECT_EQ(rows[4], "Attack" + place(44) + "Arrived");
    for (const std::string& row : rows)
        EXPECT_FALSE(row.ends_with("0:00")) << row;
    screen.shoot("world_marches_panel");
}

// Moves the map twice, first so that the name falls under the panel and then so that the city is
// back in the middle, and reads the name's colour after each move.
TEST_F(WorldSceneTest, ACitysNameMakesWayForTheMarchesPanelAndComesBackOnceTheMapMovesItClear) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    const Ref<WorldMapTile> city = world->getWorldTileById(1, 2, 3);
    ASSERT_TRUE(city && city->isLoaded);
    // Gives a null reference for a name that the tile has no node for, so that the assertion below
    // fails cleanly instead of the test reading past the end of the map.
    const auto child = [&](std::string_view name) {
        const auto found = city->childNodes.find(name);
        return found == city->childNodes.end() ? Ref<scenegraph::Node>() : found->second;
    };
    const Ref<scenegraph::Node> name = child("empire_name");
    const Ref<scenegraph::Node> plate = child("name_background_overlay");
    ASSERT_TRUE(name && plate);
    // Kept whole and not just its alpha, as the name must come back in exactly the colour it had.
    const ColorB colour = name->getColor();
    ASSERT_GT(colour.a, 0);

    const double now = serverTime();
    // Some march must be under way for the panel to show. This one has ten minutes left and cannot
    // end during the test.
    syncRecord("army", "1.1", march("scout", "advancing", 40, now - 10, now + 600));
    client.advance(1.1);
    ASSERT_TRUE(screen.isVisible("march_panel"));
    // The map is dragged so that the name would stand under the middle of the panel.
    const RectF panel = screen.find("march_panel")->GetRenderedBounds();
    const std::optional<Vector3f> under =
        world->getCamera()->documentToWorld({panel.left() + panel.size.w / 2, panel.top() + panel.size.h / 2});
    ASSERT_TRUE(under);
    // The way from the camera to the panel's middle. Moving the camera to the name less this
    // offset puts the name there: with the camera at x 500, the panel over 620 and the name at
    // 900, the camera goes to 780 and the name stands 120 to its right.
    const Vector3f fromCamera = *under - world->getCameraPosition();
    world->scroller->scrollTo(name->getWorldPosition() - Vector3f(fromCamera.x, fromCamera.y, 0));
    client.frames(2);
    // The name is hidden by its alpha and not by its visible flag, which the tile itself may set
    // at any time. Using the flag for both would let one overrule the other.
    EXPECT_EQ(name->getColor().a, 0) << "the name makes way for the panel";
    EXPECT_EQ(plate->getColor().a, 0);
    EXPECT_TRUE(name->isVisible()) << "whether the tile shows its name stays the tile's to say";
    screen.shoot("world_name_under_panel");

    world->moveMapToTile(1, 2, 3);
    client.frames(2);
    EXPECT_EQ(name->getColor(), colour) << "clear of the panel, the name shows again";
    EXPECT_GT(plate->getColor().a, 0);
}

// Puts a rival's city at six awkward places of the window in turn, opens its menu and checks that
// the menu ends up inside the window, between the bars and off the buttons and panels.
TEST_F(WorldSceneTest, ATilesRadialMenuMovesTheMapUntilItStandsClearOfTheScreensEdgesAndBars) {
    const Ref<WorldScene> world = enter();
    client.server()
        .next("map/get_overlay_info")
        .answer({{"chunks", Value::list({Value{{"p_id", 1},
                                               {"c_id", 2},
                                               {"tiles", Value::list({Value{{"id", 40},
                                                                            {"overlay", 1},
                                                                            {"user_id", 2},
                                                                            {"empire_id", 2},
                                                                            {"city_level", 3},
                                                                            {"empire_name", "Rival"}}})}}})}});
    client.advance(1);
    const Ref<WorldMapTile> rival = world->getWorldTileById(1, 2, 40);
    ASSERT_TRUE(rival && rival->isLoaded);
    const gfx::Window& window = gfx::Window::GetInstance();
    const SizeF points = window.getFrame().size;
    const HudHooks& hud = HudHooks::GetInstance();
    // The bar heights come in pixels, while the menu's box is measured in window points. At a
    // scale of 2, a bar 120 pixels high takes 60 points.
    const double bottomBar = hud.getBottomBarHeight() / window.getContentScale();
    const double topBar = hud.getTopBarHeight() / window.getContentScale();
    ASSERT_GT(bottomBar, 0);
    ASSERT_GT(topBar, 0);

    // The chat's preview lies over the map above the bottom bar: a tile tapped just above it opens a menu that would
    // reach under it.
    const Ref<rml::Element> chat = screen.find("chat_bar");
    ASSERT_TRUE(chat && screen.isVisible("chat_bar")) << testing::PrintToString(screen.documents());
    const RectF chatBox = chat->GetRenderedBounds();
    const double scale = window.getContentScale();
    // Turns a place in the document, in pixels with y downwards, into window points with y
    // upwards, then goes 12 points higher. With a window 800 points high, a scale of 2 and the
    // preview's top at pixel 1400, y is 800 - 700 + 12 = 112.
    const PointF aboveChat{(chatBox.left() + chatBox.size.w / 2) / scale, points.h - chatBox.top() / scale + 12};

    struct Place {
        const char* name;
        /// Where the tile is dragged to, in window points with y up.
        PointF at;
    };
    // The places at the sides lie 6 points from the edge, nearer than a menu around the tile could
    // fit, so the map has to move. The corner needs a move along both axes at once.
    for (const Place& place :
         {Place{"at the bottom", {points.w / 2, bottomBar + 8}}, Place{"at the left edge", {6, points.h / 2}},
          Place{"at the right edge", {points.w - 6, points.h / 2}},
          Place{"just below the map's buttons", {points.w - 40, points.h - 235}},
          Place{"in the bottom left corner", {6, bottomBar + 8}}, Place{"just above the chat's preview", aboveChat}}) {
        SCOPED_TRACE(place.name);
        const std::optional<Vector3f> under = world->getCamera()->windowToWorld(place.at);
        ASSERT_TRUE(under);
        // Places the tile by its offset from the camera: the camera is moved so that the tile lies
        // where this window point lay.
        const Vector3f fromCamera = *under - world->getCameraPosition();
        world->scroller->scrollTo(rival->getWorldPosition() - Vector3f(fromCamera.x, fromCamera.y, 0));
        world->scroller->setCameraPosition();
        client.frames(2);
        // Taps the tile as a player would, so the menu's own way of opening moves the map. The two
        // seconds after it leave time for that glide before the box is measured.
        tapTile(client, *rival);
        client.advance(2);
        ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
        const std::optional<RectF> menu = radialMenuBox(*world);
        ASSERT_TRUE(menu);
        // The checks against the window and the bars allow half a point for rounding.
        EXPECT_GE(menu->left(), -0.5);
        EXPECT_LE(menu->left() + menu->size.w, points.w + 0.5);
        EXPECT_GE(menu->pos.y, bottomBar - 0.5) << "above the bottom bar";
        EXPECT_LE(menu->pos.y + menu->size.h, points.h - topBar + 0.5) << "below the top bar";
        // Brings the menu's box from points with y upwards to document pixels with y downwards,
        // where the covered areas are given. A box 200 high standing at 100 in a window of 800
        // points has its top at (800 - 100 - 200) * 2 = 1000 for a scale of 2.
        const RectF inDocument{{menu->left() * scale, (points.h - menu->pos.y - menu->size.h) * scale},
                               {menu->size.w * scale, menu->size.h * scale}};
        // Asserted not to be empty, as the loop below would pass without checking anything. The
        // chat's preview is added by the test to the areas that the scene reports.
        std::vector<RectF> covered = world->coveredAreas();
        ASSERT_FALSE(covered.empty());
        covered.push_back(chat->GetRenderedBounds());
        // Two rectangles overlap when they overlap on both axes. The half pixel taken off each
        // comparison lets them touch along an edge.
        for (const RectF& area : covered)
            EXPECT_FALSE(inDocument.left() < area.right() - 0.5 && area.left() < inDocument.right() - 0.5 &&
                         inDocument.top() < area.bottom() - 0.5 && area.top() < inDocument.bottom() - 0.5)
                << "off the map's own buttons and panels";
        screen.shoot(std::string("radial_menu_") + place.name);
        // The menu is closed before the next place is tried, so that each round opens its own.
        WorldRadialMenu::CloseMenu({}, true);
        client.frames(2);
    }
}

/// The map that a tile's menu moved clear of the screen's edge glides back to where the player had it once the menu
/// closes without an act: a tap beside it or the back key. A map that the player moved meanwhile, or a button's act,
/// leaves it where it is.
TEST_F(WorldSceneTest, AMenuClosedWithoutAnActTakesTheMapBackWhereThePlayerHadIt) {
    const Ref<WorldScene> world = enter();
    client.server()
        .next("map/get_overlay_info")
        .answer({{"chunks", Value::list({Value{{"p_id", 1},
                                               {"c_id", 2},
                                               {"tiles", Value::list({Value{{"id", 40},
                                                                            {"overlay", 1},
                                                                            {"user_id", 2},
                                                                            {"empire_id", 2},
                                                                            {"city_level", 3},
                                                                            {"empire_name", "Rival"}}})}}})}});
    client.advance(1);
    const Ref<WorldMapTile> rival = world->getWorldTileById(1, 2, 40);
    ASSERT_TRUE(rival && rival->isLoaded);
    const SizeF points = gfx::Window::GetInstance().getFrame().size;
    // The rival's city at the right edge, where its menu makes the map glide left.
    const auto placeAtEdge = [&] {
        const std::optional<Vector3f> under = world->getCamera()->windowToWorld({points.w - 6, points.h / 2});
        EXPECT_TRUE(under);
        const Vector3f fromCamera = under.value_or(Vector3f()) - world->getCameraPosition();
        world->scroller->scrollTo(rival->getWorldPosition() - Vector3f(fromCamera.x, fromCamera.y, 0));
        world->scroller->setCameraPosition();
        client.frames(2);
        return world->scroller->getPosition();
    };
    const auto openMenu = [&](const Vector3f& before) {
        tapTile(client, *rival);
        client.advance(2);
        ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
        // Without a real move by the menu, being back and having stayed would be the same place
        // and the cases below would prove nothing.
        ASSERT_GT(std::abs(world->scroller->getPosition().x - before.x), 10) << "the menu moved the map";
    };
    const auto near = [](const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.5; };
    // A third of the way across, far from the menu at the right edge, so that a tap there lands
    // beside it.
    const PointF beside = ZRGraphics::windowToDevice({points.w / 3, points.h / 2});

    // Here close performs the closing and back says whether the map should then glide to where it
    // was before the menu.
    struct Close {
        const char* name;
        std::function<void()> close;
        bool back;
    };
    const Close closes[] = {
        {"a tap beside the menu", [&] { input::Input::GetInstance().tap(beside); }, true},
        {"the back key", [&] { world->onBackPressed(); }, true},
        {"a drag, then a tap",
         [&] {
             // The drag moves the map while the menu is open. From then on the place is the
             // player's own choice, so the tap that closes the menu must leave it.
             input::Input::GetInstance().drag(beside, {beside.x + 60, beside.y + 30});
             client.frames(2);
             input::Input::GetInstance().tap(beside);
         },
         false},
        {"a button's act",
         [&] {
             // The callback holds this local by reference, so the second of waiting must pass
             // inside the function for the act to run while the local still exists.
             bool acted = false;
             WorldRadialMenu::CloseMenu([&acted] { acted = true; }, false);
             client.advance(1);
             EXPECT_TRUE(acted);
         },
         false},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.name);
        // The city is put back at the edge for each way of closing, since the round before may
        // have left the map elsewhere.
        const Vector3f before = placeAtEdge();
        openMenu(before);
        const Vector3f glided = world->scroller->getPosition();
        close.close();
        client.advance(2);
        EXPECT_FALSE(WorldRadialMenu::IsMenuOpen());
        if (close.back)
            EXPECT_TRUE(near(world->scroller->getPosition(), before));
        else
            EXPECT_FALSE(near(world->scroller->getPosition(), before));
        // The stricter check fits the act alone: after a drag the map is neither at the old place
        // nor where the menu took it.
        if (std::string_view(close.name) == "a button's act")
            EXPECT_TRUE(near(world->scroller->getPosition(), glided)) << "the map stays where the menu took it";
    }
}

/// A tap on the map lets go of the march that the camera follows, so that the menu it opens stays on the tapped tile.
TEST_F(WorldSceneTest, ATapOnTheMapStopsTheCameraFollowingAMarch) {
    // Shows first that the camera moves with the march, then that it stops for a menu, whether the
    // menu came from a tap or was opened by code.
    const Ref<WorldScene> world = enter();
    client.server()
        .next("map/get_overlay_info")
        .answer({{"chunks", Value::list({Value{{"p_id", 1},
                                               {"c_id", 2},
                                               {"tiles", Value::list({Value{{"id", 40},
                                                                            {"overlay", 1},
                                                                            {"user_id", 2},
                                                                            {"empire_id", 2},
                                                                            {"city_level", 3},
                                                                            {"empire_name", "Rival"}}})}}})}});
    client.advance(1);
    const Ref<WorldMapTile> rival = world->getWorldTileById(1, 2, 40);
    ASSERT_TRUE(rival && rival->isLoaded);
    const std::string key = WorldMapArmy::generateKey(1, 1, 1, 9);
    const double now = serverTime();
    world->addMarchingArmy(key, march(WorldMapArmyGlobals::type::ATTACK, "advancing", 200, now, now + 600));
    world->follow_army_key = key;
    client.advance(2);
    ASSERT_EQ(world->follow_army_key, key);
    const Vector3f following = world->scroller->getPosition();
    client.advance(3);
    // The later check that the map stands still means something only if it was moving before.
    ASSERT_GT(
        std::hypot(world->scroller->getPosition().x - following.x, world->scroller->getPosition().y - following.y), 0.5)
        << "the camera follows the march";

    tapTile(client, *rival);
    client.advance(2);
    EXPECT_EQ(world->follow_army_key, "");
    ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
    const Vector3f opened = world->scroller->getPosition();
    // The march still has minutes to go, so a camera that followed it would leave the tapped tile
    // within these three seconds.
    client.advance(3);
    EXPECT_LT(std::hypot(world->scroller->getPosition().x - opened.x, world->scroller->getPosition().y - opened.y), 0.5)
        << "the map stays under the menu";
    WorldRadialMenu::CloseMenu({}, true);

    // A menu opened by other means than a tap holds the map too.
    world->follow_army_key = key;
    // The key is read straight after the call with no frame between, so the menu must let go of
    // the march as it loads.
    WorldRadialMenu::LoadForTile(rival);
    EXPECT_EQ(world->follow_army_key, "");
}

// A refusal must undo what sending did. The hero is free again, and because a full set of marches
// may mean that the client's list is out of date, the marches are asked for anew.
TEST_F(WorldSceneTest, AMarchLimitRefusalFreesTheHeroesAndSyncsTheMarches) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    syncRecord("hero", "1", {{"name", "Captain"}, {"level", 1}, {"status", 0}});
    WorldController* live = world->controller.get();
    live->requestMarch({.tile = live->getTileData(WorldMapLocation::IdFromParts(1, 2, 40)),
                        .army_type = std::string(WorldMapArmyGlobals::type::ATTACK),
                        .troops = {{"1", 5}},
                        .heroes = {Hero::current()}});
    client.server().next("march/attack").fail("marchcontroller_over_march_limit");
    client.frame();
    EXPECT_FALSE(Hero::isPending());
    EXPECT_EQ(client.server().count("march/sync_march"), 1);
    ASSERT_TRUE(screen.isOpen("error_popup.rml"));
    // The player reads a sentence and not the error code that the server sent.
    EXPECT_EQ(screen.text("description"), "All of your march slots are in use.");
}

// Moves the map while it is zoomed out, where the tiles are not held, and checks that coming back
// in builds the tiles of the new place and not those of the old.
TEST_F(WorldSceneTest, BackFromTheMidIconsElsewhereTheMapShowsTheTilesThereAndTheBarNamesThem) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    world->scroller->zoomTo(1.4);
    client.advance(1.5);
    ASSERT_TRUE(world->mega_zoom_mode);

    // Far out, the map moves a chunk east and one south; the bar follows though no tile there is held.
    const Vector3f at = world->getCameraPosition();
    // World y grows northwards, so a chunk south is a subtraction: the number of tile rows in a
    // chunk times the height of a tile.
    world->scroller->scrollTo(
        {at.x + WorldUtils::CHUNK_WIDTH, at.y - WorldUtils::CHUNK_TILES_HEIGHT * WorldMapTile::TILE_HEIGHT, at.z});
    client.advance(0.5);
    const Vector3f moved = world->getCameraPosition();
    ASSERT_GT(moved.x, at.x);
    // Goes from the camera's place to the grid and on to a location id, so the expected tile is
    // worked out from the land and needs no tile object there.
    const WorldMapLocation::Id centre = world->gridToLocation(world->convertWorldPosToLocation(moved));
    const LocationParts parts = WorldMapLocation::PartsFromId(centre);
    // The bar shows coordinates for the player, which are derived from the chunk and tile ids and
    // differ from them.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(parts.chunk_id, parts.tile_id);
    EXPECT_EQ(screen.text("coord_x"), std::to_string(x));
    EXPECT_EQ(screen.text("coord_y"), std::to_string(y));

    world->scroller->zoomTo(WorldSceneVariant::kCameraZoomDefault);
    client.advance(1);
    EXPECT_FALSE(world->mega_zoom_mode);
    // The tile exists as soon as the map is back in, before its chunk has been answered.
    const Ref<WorldMapTile> shown = world->getWorldTile(centre);
    ASSERT_TRUE(shown);
    // An answer without chunks says that nothing stands there. The tile must still count as loaded
    // and show its ground.
    client.server().next("map/get_overlay_info").answer({{"chunks", Value::list()}});
    client.advance(2);
    EXPECT_TRUE(shown->isLoaded);
    ASSERT_TRUE(shown->terrainNode);
    // A node is drawn only if its parents are visible as well, so the whole chain up to the root
    // is checked. A layer left hidden from the zoomed-out view would show up here.
    for (const scenegraph::Node* node = shown->terrainNode.get(); node; node = node->getParent())
        EXPECT_TRUE(node->isVisible());
}

// In the farthest zoom a tap does not pick a tile for a menu but leaves a mark, and a tap on the
// mark brings the camera back in.
TEST_F(WorldSceneTest, ATapInTheFarthestZoomOffersAMarkThatFliesBackToThatTile) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    world->scroller->zoomTo(0.5);
    client.advance(1.5);
    ASSERT_TRUE(world->mega_zoom_mode);
    const gfx::Window& window = gfx::Window::GetInstance();
    const SizeF frame = window.getFrame().size;
    input::Cursor tap;
    tap.phase = input::CursorPhase::Up;
    // A finger's place comes as the device has it, from the bottom; the mark stands where the player sees the finger.
    tap.changedLocation = window.windowToDevice({frame.w / 2, frame.h * 0.4});
    world->onCursorPress(tap);
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen("v_any_icon.rml"));
    // The mark stands where the finger was.
    const Ref<rml::Element> mark = screen.find("icon");
    ASSERT_TRUE(mark);
    // The middle of the mark is compared, its left edge plus half its width, and two pixels are
    // allowed either way.
    EXPECT_NEAR(mark->GetAbsoluteLeft() + mark->GetClientWidth() / 2, frame.w / 2, 2);
    EXPECT_NEAR(mark->GetAbsoluteTop() + mark->GetClientHeight() / 2, frame.h * 0.4, 2);
    screen.tap("icon");
    client.advance(3);
    EXPECT_FALSE(world->mega_zoom_mode);
    EXPECT_GT(world->getZoomLevel(), 0.5);
}

// Adds two icons at the same place, one shown and one held back at this zoom, shifts the
// background and checks that both took the shift once.
TEST_F(WorldSceneTest, EveryHeldIconMovesWithTheMapOnceSoAHiddenOneComesBackInPlace) {
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    IconLayerManager* icons = world->iconLayerManager();
    ASSERT_TRUE(icons);
    world->scroller->zoomTo(0.8);
    client.advance(1.5);
    // At this stage the mid level shows only what is always visible.
    const auto icon = [](int key, bool always) {
        return make<MapIconObject>(MapIconObject::Setup{.key = key,
                                                        .mesh = "wm_city_1.png",
                                                        .position = {1000, 500, 0},
                                                        .no_transition = true,
                                                        .always_visible = always});
    };
    const Ref<MapIconObject> shown = icon(901, true);
    const Ref<MapIconObject> hidden = icon(902, false);
    icons->addObjectToMidLayer(901, shown);
    icons->addObjectToMidLayer(902, hidden);
    client.frame();
    ASSERT_TRUE(icons->shownIcons(IconLayerManager::LodLevel::MID)->get("901").isPresent());
    ASSERT_FALSE(icons->shownIcons(IconLayerManager::LodLevel::MID)->get("902").isPresent());

    // Shifting the background node by 100 stands for the map moving under the icons, which keep
    // positions of their own and must be carried along.
    world->prefabBackgroundNode->setPosition(world->prefabBackgroundNode->getPosition() + Vector3f(100, 0, 0));
    client.frame();
    EXPECT_EQ(shown->position().x, 1100);
    // The hidden icon is shifted too, although nothing draws it. Were it left at 1000, it would
    // come back 100 off when its level shows it.
    EXPECT_EQ(hidden->position().x, 1100);

    world->scroller->zoomTo(1.4);
    client.advance(1.5);
    ASSERT_TRUE(icons->shownIcons(IconLayerManager::LodLevel::MID)->get("902").isPresent());
    // Still 1100 and not 1200: being shown again must not add the shift a second time.
    EXPECT_EQ(hidden->position().x, 1100);
}

/// An ambient effect follows the land that the kingdom keeps for the tile in the middle of the view, the land the map
/// draws there, and not the client's own guess at it.
TEST_F(WorldSceneTest, TheAmbientEffectFollowsTheKingdomsLandAtTheMiddleOfTheView) {
    // The sheet holds one effect, bound to water. In the format string the doubled braces stand
    // for single ones in the JSON, and the one plain pair takes the number of the land's kind.
    defineSheet("WorldEffectDef",
                fmt::format(R"([{{"id": 1, "uid": "waves", "terrain_type": {}, "prefab": "fx_waves.qdpf",
                                                    "driven_key": "loop"}}])",
                            WorldMapTile::kWater));
    const Ref<WorldScene> world = enter();
    Value answer = ownCityAnswer();
    Value chunk = answer["chunks"].at(0);
    // The land of a chunk is a string with one digit for each of its 256 tiles. Here every tile is
    // water, so the result does not depend on which one lies in the middle.
    chunk.set("terrain", std::string(256, static_cast<char>('0' + WorldMapTile::kWater)));
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(1);
    const Ref<WorldMapTile> centre = world->getCenterTile();
    ASSERT_TRUE(centre);
    // The land was given for chunk 2 alone, so the middle of the view has to lie in it for the
    // test to say anything.
    ASSERT_EQ(centre->chunk_id, 2);
    EXPECT_EQ(world->getController()->getTileTerrain(centre->locationId).kind, WorldMapTile::kWater);

    // Made by the test on a layer of its own, apart from whatever effect the scene runs, so that
    // showing and shutting down are under the test's control.
    const auto effect = make<RandomWorldEffect>(*world, make<scenegraph::Layer>());
    const WorldEffectDef* chosen = effect->chooseEffect(*centre);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->prefab(), "fx_waves.qdpf");
    effect->createRandomFX();
    EXPECT_TRUE(effect->isShowing());
    effect->shutdown();
    EXPECT_FALSE(effect->isShowing());
}

/// The empty tiles drawn before the kingdom's land has come are drawn again on that land when it comes, as they are
/// when the map is shown again later.
TEST_F(WorldSceneTest, EmptyTilesDrawnBeforeTheirLandCameAreDrawnOnItWhenItComes) {
    // Waits before answering, so that the tiles are first drawn on the client's own idea of the
    // land, and then sends land that differs from it.
    const Ref<WorldScene> world = enter();
    // Names the texture under a tile and gives an empty string if the tile, its ground node or the
    // sprite is not there, so one check covers them all.
    const auto drawn = [&](int tile) {
        const Ref<WorldMapTile> shown = world->getWorldTileById(1, 2, tile);
        return shown && shown->terrainNode && shown->terrainNode->getSprite()
                   ? shown->terrainNode->getSprite()->getTextureName()
                   : std::string();
    };
    client.advance(1);
    ASSERT_FALSE(drawn(40).empty());
    // The premise: tile 40 must not look like a mountain beforehand, or the redraw could not be
    // told from no redraw.
    ASSERT_EQ(drawn(40).find("mountain"), std::string::npos) << drawn(40);

    Value answer = ownCityAnswer();
    Value chunk = answer["chunks"].at(0);
    chunk.set("terrain", std::string(256, static_cast<char>('0' + WorldMapTile::kMountain)));
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(2);
    // The first and the last tile are included, as a string read one place off would go wrong at
    // its ends.
    for (const int tile : {1, 40, 200, 256}) {
        SCOPED_TRACE(testing::Message() << "tile " << tile);
        EXPECT_EQ(world->getController()->getTileTerrain(WorldMapLocation::IdFromParts(1, 2, tile)).kind,
                  WorldMapTile::kMountain);
        EXPECT_NE(drawn(tile).find("mountain"), std::string::npos) << drawn(tile);
    }
    const std::string first = drawn(40);

    // The same land answered again draws nothing anew.
    const Ref<WorldMapTile> kept = world->getWorldTileById(1, 2, 40);
    // Cleared by hand, so that a true flag after the next call can have come only from that call.
    kept->dirty = false;
    auto* live = dynamic_cast<PublicWorldController*>(world->getController().get());
    ASSERT_TRUE(live);
    live->updateTileCache(answer["chunks"], false);
    EXPECT_FALSE(kept->dirty);

    // Leaving for the city releases the tiles, so those compared at the end were built anew from
    // the land that was kept.
    screen.tap("nav_scene");
    client.advance(1);
    screen.tap("nav_scene");
    client.advance(2);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(drawn(40), first);
}

/// An empty tile tapped before its chunk's land has come offers nothing that the land decides: the client's guess of
/// it may be land the kingdom holds as mountain or water. Once the land comes, the popup judges by it.
TEST_F(WorldSceneTest, AnEmptyTilesPopupJudgesItsLandOnlyOnceTheKingdomHasSentIt) {
    const Ref<WorldScene> world = enter();
    client.advance(1);
    // Builds the popup's data straight from the tile, without opening anything, and gives no value
    // if the tile is not there.
    const auto popupOf = [&](int tile) {
        const Ref<WorldMapTile> shown = world->getWorldTileById(1, 2, tile);
        EXPECT_TRUE(shown) << "tile " << tile;
        return shown ? WorldMapPopupHelper::GetInstantPopupData(*shown) : std::nullopt;
    };
    const std::optional<WorldMapPopupHelper::InstantPopup> early = popupOf(40);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->view, "world_tile_popup");
    // Until the land is known, the tile is not offered for building and its kind is 0.
    EXPECT_FALSE(early->params["buildable"_k].truthy()) << "a guess of the land offered the tile to build on";
    EXPECT_EQ(early->params["terrain"_k].integer(), 0) << "a guess of the land was shown as the tile's";

    // Tile ids start at 1 and the string at 0, so tile 40 is character 39 and tile 42 is character
    // 41. Tile 41 between them stays plain, which would catch a reading that is one place off in
    // either direction.
    std::string land(256, static_cast<char>('0' + WorldMapTile::kPlain));
    land[40 - 1] = static_cast<char>('0' + WorldMapTile::kMountain);
    land[42 - 1] = static_cast<char>('0' + WorldMapTile::kWater);
    Value answer = ownCityAnswer();
    Value chunk = answer["chunks"].at(0);
    chunk.set("terrain", land);
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(2);
    const struct {
        int tile;
        int terrain;
        bool buildable;
    } cases[] = {
        {40, WorldMapTile::kMountain, false}, {41, WorldMapTile::kPlain, true}, {42, WorldMapTile::kWater, false}};
    // All three tiles are empty and differ in their land alone, so the land must be what decides
    // whether they can be built on.
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << expected.tile);
        const std::optional<WorldMapPopupHelper::InstantPopup> popup = popupOf(expected.tile);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->params["terrain"_k].integer(), expected.terrain);
        EXPECT_EQ(popup->params["buildable"_k].truthy(), expected.buildable);
    }
}

/// A tap on an empty tile before its chunk has come opens nothing until the chunk comes; one that never comes leaves
/// the popup saying that the land is not yet known, with nothing on it that the land decides.
TEST_F(WorldSceneTest, ATapOnAnEmptyTileWaitsForItsChunkBeforeOpeningItsPopup) {
    // Follows the popup through its states in one session: held back, opened without the land,
    // changed when the land comes, and opened at once when the land is known.
    const Ref<WorldScene> world = enter();
    client.advance(1);
    const Ref<WorldMapTile> shown = world->getWorldTileById(1, 2, 41);
    ASSERT_TRUE(shown);
    world->selectTile(shown);
    client.advance(1);
    EXPECT_FALSE(screen.isOpen("v_world_tile_popup.rml")) << "the popup judged the land before it came";
    // Adds up to 3.5 seconds since the tap. The wait for the chunk has to end between the first
    // second and this point, with the request still unanswered.
    client.advance(2.5);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    EXPECT_EQ(screen.text("terrain"), "Not yet known");
    // Both buttons depend on the land, so they stay hidden until it is known.
    EXPECT_FALSE(screen.isVisible("teleport_btn"));
    EXPECT_FALSE(screen.isVisible("encamp_btn"));

    // The land that comes while the popup is open changes it there and then.
    Value answer = ownCityAnswer();
    Value chunk = answer["chunks"].at(0);
    chunk.set("terrain", std::string(256, static_cast<char>('0' + WorldMapTile::kPlain)));
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(2);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    EXPECT_EQ(screen.text("terrain"), "Plains");
    EXPECT_TRUE(screen.isVisible("teleport_btn"));
    EXPECT_TRUE(screen.isVisible("encamp_btn"));
    // Exactly one document of this kind may be open: the popup with the land has to take the place
    // of the one without it.
    EXPECT_EQ(std::ranges::count(screen.documents(), "v_world_tile_popup.rml"), 1) << "the old one stays beneath";
    Popup::CloseAll();
    client.advance(1);

    // Known by then, it opens at once.
    world->selectTile(shown);
    // Half a second is less than the whole second for which the first tap opened nothing, so this
    // popup cannot have waited for an answer.
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    EXPECT_EQ(screen.text("terrain"), "Plains");
}

/// A popup that the player closed while the land was on its way stays closed when the land comes.
TEST_F(WorldSceneTest, ALandThatComesAfterItsPopupWasClosedOpensNothing) {
    // The land's arrival renews an open popup, so it has to be told apart from one that the player
    // has already dismissed.
    const Ref<WorldScene> world = enter();
    client.advance(1);
    const Ref<WorldMapTile> shown = world->getWorldTileById(1, 2, 41);
    ASSERT_TRUE(shown);
    world->selectTile(shown);
    // Long enough for the wait to run out, so that the popup opens without the land and there is
    // something to close.
    client.advance(3.5);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    Popup::CloseAll();
    client.advance(1);
    Value answer = ownCityAnswer();
    Value chunk = answer["chunks"].at(0);
    chunk.set("terrain", std::string(256, static_cast<char>('0' + WorldMapTile::kPlain)));
    client.server().next("map/get_overlay_info").answer(answer);
    client.advance(2);
    EXPECT_FALSE(screen.isOpen("v_world_tile_popup.rml"));
}

/// A tap where the map draws a tile picks that tile, at the edges of chunks as well as inside them.
TEST_F(WorldSceneTest, ATapWhereATileIsDrawnPicksThatTileAtChunkEdgesToo) {
    // Goes from tile to place and back: a tile is centred, its drawn position is turned into a
    // window point, and the pick at that point must give the same tile.
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    // The pairs include first and last tiles of chunks, such as tile 256 of chunk 1 and tile 1 of
    // chunk 4, where a pick could slip into a neighbouring chunk.
    for (const auto& [chunk, tile] : {std::pair{2, 3}, {1, 16}, {2, 1}, {1, 256}, {4, 1}, {5, 17}, {2, 256}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk << " tile " << tile);
        world->moveMapToTile(1, chunk, tile);
        client.advance(1);
        const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(1, chunk, tile);
        const PointF at = world->getCamera()->worldToWindow(world->locationToWorld(id));
        // The pick takes its place as a fraction of the window, so a point at 400 of 800 is 0.5.
        EXPECT_EQ(world->pickTile({at.x / window.w, at.y / window.h}), std::optional(id));
        // A little off its centre, still within its diamond.
        const PointF near = world->getCamera()->worldToWindow(world->locationToWorld(id) +
                                                              Vector3f(WorldMapTile::TILE_WIDTH / 5, 0, 0));
        // The second point is a fifth of a width from the centre. The diamond's tip is half a
        // width away, so the point is still inside the same tile.
        EXPECT_EQ(world->pickTile({near.x / window.w, near.y / window.h}), std::optional(id));
    }
}

/// The background and the province's frame are laid out around the middle of the province's tiles, so that the frame
/// lines run along its first and its last column, not a column inside the east edge.
TEST_F(WorldSceneTest, TheProvincesFrameStandsAroundTheMiddleOfItsTiles) {
    // Works out the middle of the province from its outermost tiles and compares it with where the
    // background stands.
    const Ref<WorldScene> world = enter();
    client.server().next("map/get_overlay_info").answer(ownCityAnswer());
    client.advance(1);
    ASSERT_TRUE(world->prefabBackgroundNode);
    // The west and east tips of the first and last columns, the top of the first row and the foot of the last.
    const Vector3f first = world->locationToWorld(WorldMapLocation::IdFromParts(1, 1, 1));
    const Vector3f last = world->locationToWorld(WorldMapLocation::IdFromParts(1, 9, 256));
    // A tile's place is its centre, so each side lies half a tile further out.
    const double west = first.x - WorldMapTile::TILE_WIDTH / 2;
    const double east = last.x + WorldMapTile::TILE_WIDTH / 2;
    const double top = first.y + WorldMapTile::TILE_HEIGHT / 2;
    const double foot = last.y - WorldMapTile::TILE_HEIGHT / 2;
    // The node's own position is shifted against the middle by a fixed offset, which has to be
    // added before comparing.
    const Vector3f middle = world->prefabBackgroundNode->getPosition() + WorldScene::MAP_OFFSET;
    EXPECT_NEAR(middle.x, (west + east) / 2, 0.01);
    EXPECT_NEAR(middle.y, (top + foot) / 2, 0.01);
}

// The index counts from 1 and a stage includes its own upper bound: exactly stages[2] gives 3, and
// 0.01 more gives 4. Beyond the last stage the index is one more than the number of stages, so
// code that uses it as a position must allow for that.
TEST(WorldIcons, EachZoomBelongsToTheSmallestStageThatHoldsIt) {
    const auto& stages = WorldSceneVariant::ZOOM_STAGES;
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages.front()), 1);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages[2]), 3);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages[2] + 0.01), 4);
    EXPECT_EQ(IconLayerManager::ZoomStageIndex(stages.back() + 1), static_cast<int>(stages.size()) + 1);
}

// Puts one object of each kind into the city's chunk, looks them up by the keys that lessons use,
// and then takes one of them through the highlight, the hand and the tap.
TEST_F(WorldSceneTest, TheTutorialFindsResourceFieldsRuinsAndCreaturesOfTheLiveMapByKindAndTapsThemAsThePlayerWould) {
    const Ref<WorldScene> world = enter();
    // The overlay number tells the kinds apart: 1 for the city, 0 for the resource field, 8 for
    // the ruin and 3 for the creature.
    const Value tiles =
        Value::list({Value{{"id", 3}, {"overlay", 1}, {"user_id", 1}, {"empire_id", 1}, {"city_level", 4}},
                     Value{{"id", 40}, {"overlay", 0}, {"object_id", 5}, {"r_level", 2}},
                     Value{{"id", 44}, {"overlay", 8}, {"ruin_type", 1}},
                     Value{{"id", 48}, {"overlay", 3}, {"object_id", 1}, {"level", 1}}});
    client.server()
        .next("map/get_overlay_info")
        .answer({{"chunks", Value::list({Value{{"p_id", 1}, {"c_id", 2}, {"tiles", tiles}}})}});
    client.advance(1);
    const auto at = [](int tile) { return WorldMapLocation::IdFromParts(1, 2, tile); };
    // An empty result in found means that the search must give nothing, rather than some near
    // match.
    struct Case {
        Value key;
        std::optional<WorldMapLocation::Id> found;
    };
    // A target can be a kind's name, the word any or a tile id written as text. The type narrows
    // it: 40 as a ruin finds nothing because that tile is a resource field, and the golem is not
    // on the map at all.
    for (const Case& test : {
             Case{Value{{"target", "any"}, {"type", "resource"}}, at(40)},
             Case{Value{{"target", "wmo_gold_mine"}, {"type", "resource"}}, at(40)},
             Case{Value{{"target", "any"}, {"type", "ruin"}}, at(44)},
             Case{Value{{"target", "44"}, {"type", "ruin"}}, at(44)},
             Case{Value{{"target", "40"}, {"type", "ruin"}}, std::nullopt},
             Case{Value{{"target", "wmo_wolf"}, {"type", "creature"}}, at(48)},
             Case{Value{{"target", "wmo_golem"}}, std::nullopt},
             Case{Value{{"target", "any"}, {"type", "city"}}, at(3)},
         }) {
        SCOPED_TRACE(json::encode(test.key));
        EXPECT_EQ(world->findTarget(test.key), test.found);
    }

    bool arrived = false;
    const Value field{{"target", "any"}, {"type", "resource"}};
    // The callback runs when the camera arrives and not when the call returns, hence the flag that
    // the next line waits for.
    ASSERT_TRUE(world->highlightTarget(field, {}, 1, false, [&arrived] { arrived = true; }));
    ASSERT_TRUE(client.advanceUntil([&arrived] { return arrived; }, 3)) << "the camera glides there";
    const Vector3f centre = world->locationToWorld(at(40));
    EXPECT_NEAR(world->getCameraPosition().x, centre.x, 1);
    EXPECT_NEAR(world->getCameraPosition().y, centre.y, 1);
    EXPECT_TRUE(world->handPointer());
    // The highlight is taken back with the same key that asked for it, and the hand must go with
    // it.
    world->cancelTargetHighlight(field);
    EXPECT_FALSE(world->handPointer());
    // The key still works after the highlight is gone, since the click looks for its target by
    // itself.
    EXPECT_TRUE(world->clickTarget(field));
    client.advance(0.5);
    EXPECT_TRUE(WorldRadialMenu::IsMenuOpen()) << "the field offers what a tap on it offers";
}

} // namespace
} // namespace veldrane
