/*
 * Loads one small map from text and checks both what its layers draw and how a mover carries a
 * node along its paths.
 */
#include "platform/scenegraph/map/TileMap.h"

#include "platform/scenegraph/SceneFixture.h"
#include "platform/scenegraph/map/PathMover.h"

namespace veldrane::scenegraph {
namespace {

class TileMaps : public SceneFixture {
protected:
    TileMaps() {
        // Origin is the middle of the first cell and rows run downwards: the second "g" is one
        // cell right and one down, at (20 + 40, 300 - 40) = (60, 260).
        client.writeContent("town.xml", R"(<map extents="0 0 400 600">
            <layer><grid cell="40 40" origin="20 300"><tile symbol="g" color="0 255 0"/>
                <row tiles="g."/><row tiles=".g"/></grid></layer>
            <layer><image position="20 300" size="10 10" color="255 0 0"/></layer>
            <object name="note"/>
            <object position="5 6" layer="2" target="true"><property name="slot" value="12"/></object>
            <path name="road"><node position="0 0"/><node name="dot" position="10 0"/><node position="10 10"/></path>
            <path name="spot"><node position="3 3"/></path></map>)");
        map->load();
    }

    Ref<TileMap> map = make<TileMap>("town.xml");
};

TEST_F(TileMaps, DrawSingleLayersAndTellWhatIsMarkedOnThem) {
    int shown = 0;
    // shown is captured by reference, so changing it picks the layer for the next capture.
    scene->callbacks().onDraw = [&](Camera& view) { map->drawLayer(view, shown); };
    EXPECT_EQ(colorAt(20, 300), kGreen);
    EXPECT_EQ(colorAt(60, 300), kBlack);
    EXPECT_EQ(colorAt(60, 260), kGreen);
    shown = 1;
    EXPECT_EQ(colorAt(20, 300), kRed);

    ASSERT_EQ(map->getTargets().size(), 1u);
    const MapObject& object = *map->findObject(map->getTargets()[0].objectId);
    EXPECT_EQ(object.getProperty("slot"), "12");
    EXPECT_EQ(object.layerId, 2);
    EXPECT_EQ(map->getPath("road")->nodes[1].name, "dot");
    EXPECT_FALSE(map->getPath("river"));
    map->unload();
    EXPECT_EQ(colorAt(20, 300), kBlack);
}

TEST_F(TileMaps, AMoverGoesThereAndBackAndReportsEachTurn) {
    const auto mover = make<PathMover>(map->getPath("road"), 3);
    std::vector<Vector3f> turns;
    const Connection listener = mover->onVelocityChanged.connect([&] { turns.push_back(mover->getVelocity()); });
    const auto walker = make<Node>();
    walker->follow(mover);
    mover->setProgress(0.5);
    mover->start(10);
    // Starting alone sets no direction yet; the velocity changes with the first step.
    EXPECT_EQ(mover->getVelocity(), Vector3f(1, 1, 1));

    client.advance(2);
    // Progress 0.5 is halfway along the first leg, at (5, 0). Two seconds at speed 10 cover 20
    // units: 5 to the corner, 10 up to the end and 5 back, which gives (10, 5).
    EXPECT_TRUE(isNear(walker->getPosition(), {10, 5, 0}));
    EXPECT_EQ(turns, (std::vector<Vector3f>{{10, 0, 0}, {0, 10, 0}, {0, -10, 0}}));
    mover->stop();
    client.advance(1);
    EXPECT_TRUE(isNear(walker->getPosition(), {10, 5, 0}));

    const auto stuck = make<PathMover>(map->getPath("spot"), 0);
    walker->follow(stuck);
    stuck->start(10);
    // A path of one node has no length to use up, so even a huge time step must finish and leave
    // the walker on that node.
    client.skip(86400);
    EXPECT_EQ(walker->getPosition(), Vector3f(3, 3, 0));
}

} // namespace
} // namespace veldrane::scenegraph
