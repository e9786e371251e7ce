/*
 * Loads creature tiles and follows them through their modes: idle, defending, dying and corpse.
 * Three creatures cover the ways of drawing one: a wolf, a golem made from a prefab and a drake
 * made from a skinned mesh. An attack starts with PlayAttack, takes effect in the following
 * updates and is ended by a timer on the tile, so the tests advance the client by amounts chosen
 * to fall on either side of each change. The last tests compare rotations, including a build hook
 * that changes the orientation of prefabs.
 */
#include "TileFixture.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "platform/app/Application.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "support/Records.h"

namespace veldrane {
namespace {

constexpr int kWolf = 1;
constexpr int kGolem = 2;
/// A creature drawn as a skinned mesh, which the sample's creatures are not.
constexpr int kDrake = 90;

class CreatureTileTest : public TileFixture {
protected:
    CreatureTileTest() {
        // The ref_uid joins this row to the combat row below. That row's "3D" format and mesh make
        // it a mesh creature, and its node_scale of 1.2 is what the scale test looks for.
        defineRow("WorldMapObjects", {{"id", kDrake},
                                      {"uid", "mesh_drake"},
                                      {"object_type", WorldMapTileObject::kObjectCreature},
                                      {"ref_uid", "c_mesh_drake"},
                                      {"name", "creature_drake_name"},
                                      {"display_name", "creature_drake_name"}});
        defineRow("WorldMapCombatObjects", {{"id", 90},
                                            {"uid", "c_mesh_drake"},
                                            {"level", 12},
                                            {"pve_type", 2},
                                            {"type", "creature_kind_drake"},
                                            {"max_health", 20000},
                                            {"anim_format", "3D"},
                                            {"mesh", "creature_drake.qdsm"},
                                            {"idle", "creature_drake_idle"},
                                            {"damage", "creature_drake_damage"},
                                            {"dead", "creature_drake_dead"},
                                            {"node_scale", 1.2},
                                            {"color", "255,235,220"}});
    }

    // Health is the field that decides the outcome of an attack: the tests use 600 of 1000 for a
    // creature that survives and 0 for one that dies.
    static Value creature(int object, double health) {
        return {{"overlay", WorldMapTileObject::kObjectCreature},
                {"object_id", object},
                {"health", health},
                {"max_health", 1000}};
    }

    static int mode(const WorldMapTile& shown) { return shown.creature["mode"_k].integer(); }

    // False covers both a hidden name and a missing one, since either way the player sees none.
    static bool nameShows(const WorldMapTile& shown) {
        const Ref<scenegraph::Node> name = WorldTileDelegate::findChild(shown, "creature_name");
        return name && name->isVisible();
    }
};

TEST_F(CreatureTileTest, AnAttackThatLeavesHealthDefendsForNineSecondsThenIdles) {
    answerTiles({{10, creature(kWolf, 600)}, {11, creature(kGolem, 600)}, {12, creature(kDrake, 600)}});
    for (const int id : {10, 11, 12}) {
        const Ref<WorldMapTile> shown = tile(id);
        ASSERT_TRUE(shown && shown->isLoaded) << id;
        EXPECT_EQ(shown->delegate, &CreatureTileDelegate::GetInstance());
        WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 0});
    }
    client.advance(0.5);
    for (const int id : {10, 11, 12})
        EXPECT_EQ(mode(*tile(id)), WorldMapTile::kCreatureDefending) << id;
    // The drake's mesh node has to be there while it defends, and not only while it is idle.
    EXPECT_TRUE(WorldTileDelegate::findChild(*tile(12), "characterMeshNode"));

    // 0.5 + 8.4 = 8.9 seconds, just inside the nine of a defence. The next half second brings it
    // to 9.4, past the end.
    client.advance(8.4);
    EXPECT_EQ(mode(*tile(10)), WorldMapTile::kCreatureDefending);
    client.advance(0.5);
    for (const int id : {10, 11, 12})
        EXPECT_EQ(mode(*tile(id)), WorldMapTile::kCreatureIdle) << id;
    EXPECT_TRUE(nameShows(*tile(10)));
}

TEST_F(CreatureTileTest, AKillingAttackDefendsThenDiesOnceAndLiesAsACorpseWithoutAName) {
    Value dead = creature(kWolf, 0);
    dead.set("death_time", 1);
    answerTiles({{10, dead}});
    client.expectLog("creature is dying, change to dying mode for wmo_wolf");
    const Ref<WorldMapTile> shown = tile(10);
    ASSERT_TRUE(shown);
    // Loaded with no health, a creature of the public map goes straight to its death.
    EXPECT_EQ(mode(*shown), WorldMapTile::kCreatureDying);
    // Loading has already sent the creature to its death, so the mode is set back to let the
    // attack start from the beginning.
    shown->creature.set("mode", 0);
    WorldTileDelegate::PlayAttack(*shown, Vector2f{0, 1});
    // The nine seconds of defending are over by now. With no health left, the creature goes on to
    // dying where a surviving one would return to idle.
    client.advance(9.5);
    EXPECT_EQ(mode(*shown), WorldMapTile::kCreatureDying);
    EXPECT_TRUE(nameShows(*shown));
    client.advance(6);
    EXPECT_EQ(mode(*shown), WorldMapTile::kCreatureCorpse);
    EXPECT_FALSE(nameShows(*shown));
    EXPECT_FALSE(WorldTileDelegate::findChild(*shown, "character"));
    // The figure and the name are gone from a corpse, but the health frame stays.
    EXPECT_TRUE(WorldTileDelegate::findChild(*shown, TileConstants::kHealthFrameOverlayName));
}

TEST_F(CreatureTileTest, AMeshCreatureStandsOnItsTileOnceAtItsOwnScaleThroughItsModes) {
    answerTiles({{12, creature(kDrake, 600)}});
    const Ref<WorldMapTile> shown = tile(12);
    ASSERT_TRUE(shown && shown->isLoaded);
    // Counts every mesh directly under the overlay. A lookup by name gives a single node and would
    // miss a second drake left behind by a redraw.
    const auto meshes = [&] {
        std::vector<Ref<scenegraph::AnimatedMeshActor>> found;
        const Ref<scenegraph::Node> overlay = WorldTileDelegate::getTileOverlayNode(*shown);
        for (const Ref<scenegraph::Node>& child :
             overlay ? overlay->getChildren() : std::vector<Ref<scenegraph::Node>>{})
            if (const auto mesh = child.as<scenegraph::AnimatedMeshActor>())
                found.push_back(mesh);
        return found;
    };
    // The checks come before the action of each round, so they see the drake as loaded, then
    // during a defence, then after a redraw in the middle of that defence.
    for (const int step : {0, 1, 2}) {
        const auto shownMeshes = meshes();
        ASSERT_EQ(shownMeshes.size(), 1u) << step;
        EXPECT_EQ(shownMeshes.front(), WorldTileDelegate::findChild(*shown, "characterMeshNode")) << step;
        EXPECT_DOUBLE_EQ(shownMeshes.front()->getScale().x, 1.2) << step;
        if (step == 0)
            WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 0});
        else
            shown->markDirty();
        client.advance(0.5);
    }
}

TEST_F(CreatureTileTest, UnloadingEndsTheModeTimerAndACorpseWithoutDeathTimeComesBack) {
    answerTiles({{10, creature(kWolf, 600)}});
    const Ref<WorldMapTile> shown = tile(10);
    // An attack may come without a direction, and it still starts a defence and its timer.
    WorldTileDelegate::PlayAttack(*shown, std::nullopt);
    client.advance(0.5);
    ASSERT_FALSE(shown->timers.empty());
    shown->delegate->unload(*shown);
    EXPECT_TRUE(shown->timers.empty());
    // Unloading stops the timer but keeps the mode, so the tile still knows that it was defending.
    EXPECT_EQ(mode(*shown), WorldMapTile::kCreatureDefending);

    // This record has no death_time, so the corpse is not kept: unloading sets the mode back to 0
    // and the next load shows a living creature.
    shown->creature.set("mode", WorldMapTile::kCreatureCorpse);
    shown->delegate->unload(*shown);
    EXPECT_EQ(mode(*shown), 0);
}

TEST_F(CreatureTileTest, APrefabCreatureOutOfViewWaitsWithoutATimerAndReplaysItsIdleWhenSeen) {
    // Beside the player's city, in the middle of the view.
    answerTiles({{5, creature(kGolem, 600)}});
    const Ref<WorldMapTile> shown = tile(5);
    ASSERT_TRUE(shown && shown->node);
    // Capturing the window after each frame makes it really draw, so the creature counts as seen.
    const auto drawnFor = [this](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            client.frame();
            gfx::Window::GetInstance().capture(1);
        }
    };
    // While the map is drawn and the creature is not, as when it lies out of view.
    const auto hiddenFor = [&](double seconds) {
        shown->node->setVisible(false);
        for (double passed = 0; passed < seconds; passed += platform::Application::GetInstance().getUpdateInterval()) {
            client.frame();
            // Tells the animator that a draw took place although the hidden creature had no part
            // in it. Without this, an unseen creature would look the same as a map that is not
            // being drawn at all.
            scenegraph::Animator::GetInstance().noteDraw();
        }
    };
    const auto waits = [&] { return shown->objects.contains("creature.anim_seq_wake"); };
    drawnFor(2);
    EXPECT_TRUE(WorldTileDelegate::hasTimer(*shown, "creature.anim_seq_loop_timer"));

    // Long enough for the idle loop's timer to run out while nobody sees the creature. A wake
    // object then takes the timer's place, and the tile does no timed work until it is drawn
    // again.
    hiddenFor(5.2);
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*shown, "creature.anim_seq_loop_timer"));
    EXPECT_TRUE(waits());
    // More time out of view must not end the wait.
    hiddenFor(0.2);
    EXPECT_TRUE(waits());

    shown->node->setVisible(true);
    drawnFor(2);
    EXPECT_FALSE(waits());
    EXPECT_TRUE(WorldTileDelegate::hasTimer(*shown, "creature.anim_seq_loop_timer"));

    // Leaving idle ends the wait as it ends the timer.
    hiddenFor(5.2);
    ASSERT_TRUE(waits());
    // The attack comes while the creature waits unseen. Its wake object has to go, or being seen
    // later would start the idle over the defence.
    WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 0});
    client.advance(0.5);
    EXPECT_FALSE(waits());
}

TEST_F(CreatureTileTest, TheStandardOrientationTiltsAndTurns) {
    const Quaternion none = CreatureTileDelegate::CharacterRotation();
    // The tilt is 0.2 * 180 = 36 degrees about x, and without a direction the turn is -45 degrees
    // about y. The order of the product matters, since rotations do not commute.
    const Quaternion expected =
        Quaternion({1, 0, 0}, 0.2 * std::numbers::pi) * Quaternion({0, 1, 0}, -0.25 * std::numbers::pi);
    EXPECT_NEAR(none.x, expected.x, 1e-9);
    EXPECT_NEAR(none.w, expected.w, 1e-9);
    // With the direction (0, 1) the tilt stays and only the turn changes, from -45 to -90 degrees.
    const Quaternion facing = CreatureTileDelegate::CharacterRotation(0, 1);
    const Quaternion turned =
        Quaternion({1, 0, 0}, 0.2 * std::numbers::pi) * Quaternion({0, 1, 0}, -0.5 * std::numbers::pi);
    EXPECT_NEAR(facing.y, turned.y, 1e-9);
}

TEST_F(CreatureTileTest, WhereTheBuildTurnsPrefabsCreaturesTurnAboutThePrefabsOwnUprightAxis) {
    // The hook gives degrees, so 30 and 45 appear below as pi / 6 and pi / 4.
    WorldSceneUtilsVariant::GetInstance().GetPrefabRotation = [] { return std::vector<double>{30, 45}; };
    const Quaternion prefab = Quaternion({1, 0, 0}, std::numbers::pi / 6) * Quaternion({0, 1, 0}, std::numbers::pi / 4);
    // A quaternion and its negative are the same rotation, so only the size of the dot product is
    // compared with 1.
    const auto near = [](const Quaternion& a, const Quaternion& b) { return std::abs(std::abs(a.dot(b)) - 1) < 1e-9; };
    // Without a direction the creature keeps the build's turn of its prefab: P times its conjugate.
    EXPECT_TRUE(near(CreatureTileDelegate::CharacterRotation(), Quaternion()));
    // The turn of -45 degrees is placed between the prefab's rotation and its conjugate, which
    // makes it a turn about the prefab's own tilted axis and not about the world's.
    const Quaternion facing = CreatureTileDelegate::CharacterRotation(1, 0);
    EXPECT_TRUE(near(facing, prefab * Quaternion({0, 1, 0}, -0.25 * std::numbers::pi) * prefab.getConjugate()));
    // The standard orientation stays as it was, for the PvE cities that use it.
    EXPECT_TRUE(near(CreatureTileDelegate::StandardRotation(),
                     Quaternion({1, 0, 0}, 0.2 * std::numbers::pi) * Quaternion({0, 1, 0}, -0.25 * std::numbers::pi)));

    // The prefab is looked up anew on each call, because changing mode may put another one in its
    // place.
    const auto golem = [this] {
        const Ref<SceneObject> overlay = WorldTileDelegate::getTerrainOverlayObject(*tile(11), "creature_golem.qdpf");
        return overlay ? overlay->getPrefab() : nullptr;
    };
    answerTiles({{11, creature(kGolem, 600)}});
    client.advance(0.5);
    ASSERT_TRUE(golem());
    EXPECT_TRUE(near(golem()->getRotation(), Quaternion()));
    WorldTileDelegate::PlayAttack(*tile(11), Vector2f{0, 1});
    client.advance(0.5);
    ASSERT_TRUE(golem());
    // The attack along {0, 1} has to turn the prefab just as CharacterRotation(1, 0) does. A
    // change to the order of either pair has to keep the two matched.
    EXPECT_TRUE(near(golem()->getRotation(), facing));

    // An empty answer is no turn at all.
    WorldSceneUtilsVariant::GetInstance().GetPrefabRotation = [] { return std::vector<double>{}; };
    EXPECT_TRUE(near(CreatureTileDelegate::CharacterRotation(), CreatureTileDelegate::StandardRotation()));
}

} // namespace
} // namespace veldrane
