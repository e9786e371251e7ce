/*
 * Checks the figures that move through the city: vehicle headings, a walker that can be poked, a
 * pair of soldiers and travellers on a path. Each actor is built directly on a short path without
 * a city scene, and client time drives its animation.
 */
#include "framework/engine/ZRGraphics.h"
#include "game/cityscene/actors/CityPerson.h"
#include "game/cityscene/actors/CitySoldier.h"
#include "game/cityscene/actors/CityTraveller.h"
#include "game/cityscene/actors/CityVehicle.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>
#include <numbers>

namespace veldrane {
namespace {

// Builds a flat path with unnamed nodes in the order given, which is also the walking direction.
Ref<scenegraph::Path> pathThrough(const std::vector<Vector2f>& points) {
    const auto path = make<scenegraph::Path>();
    for (const Vector2f& point : points)
        path->nodes.push_back({"", {point.x, point.y, 0}});
    return path;
}

TEST(CityActors, AVehicleHeadsAlongItsWay) {
    using std::numbers::pi;
    // Rounding can push a unit vector slightly past length 1, where an unclamped arc cosine would
    // give NaN. Straight down must still be 0.
    EXPECT_EQ(CityVehicle::HeadingAngle({0, -1.0000001, 0}), 0);
    EXPECT_DOUBLE_EQ(CityVehicle::HeadingAngle({0, 1, 0}), pi);
    // Angles are signed: left is negative.
    EXPECT_DOUBLE_EQ(CityVehicle::HeadingAngle({-1, 0, 0}), -pi / 2);
}

TEST(CityActors, AWalkerStopsForATouchAndWalksOn) {
    TestClient client;
    const auto camera = make<scenegraph::Camera>();
    const auto person = make<CityPerson>(pathThrough({{50, 50}, {250, 250}}));
    client.frame();
    EXPECT_TRUE(person->figure()->body->isFlippedHorizontally());

    const PointF spot = ZRGraphics::windowToDevice(PointF(person->node()->getPosition()));
    // Eleven units to the side is already a miss, and a miss must not stop the walker.
    person->touch(*camera, spot + Vector2f(11, 0));
    EXPECT_FALSE(person->isPoked());
    person->touch(*camera, spot);
    EXPECT_TRUE(person->figure()->body->getActiveAnimation().starts_with("touch_"));
    ASSERT_TRUE(client.advanceUntil([&] { return !person->isPoked(); }));
    EXPECT_TRUE(person->figure()->body->getActiveAnimation().starts_with("walk_"));
}

TEST(CityActors, TheSideThatIsKilledFallsAndTheOtherCheers) {
    TestClient client;
    const auto pair = make<CitySoldier>(pathThrough({{0, 0}, {10, 10}}));
    // Either side may be the soldier on top, so the lookup goes through mineOnTop() instead of
    // assuming a place.
    const auto doing = [&](bool mine) {
        return (pair->mineOnTop() == mine ? pair->topSoldier() : pair->botSoldier())->body->getActiveAnimation();
    };
    pair->kill(true);
    EXPECT_EQ(doing(false), "dead");
    EXPECT_EQ(doing(true), "cheer");
    // A new fight also has to bring the fallen soldier back to its feet.
    pair->fight();
    EXPECT_EQ(doing(false), "default");
}

TEST(CityActors, AScoutComesBackAndAMarchDoesNot) {
    TestClient client;
    const auto path = pathThrough({{0, 0}, {0, 100}});
    const auto scout = make<CityTraveller>(path, "Scout", Vector3f(), 0, "Åsa");
    const auto march = make<CityTraveller>(path, "March", Vector3f(), 0);
    // Both use the same path, but the scout is done between 1.5 and 2.5 seconds and the march only
    // between 2.5 and 4.5.
    client.advance(1.5);
    EXPECT_FALSE(scout->isFinished());
    client.advance(1);
    EXPECT_TRUE(scout->isFinished());
    EXPECT_FALSE(march->isFinished());
    client.advance(2);
    EXPECT_TRUE(march->isFinished());
    // A kind without art still makes a traveller, just one with no figure.
    EXPECT_FALSE(make<CityTraveller>(path, "Circus", Vector3f(), 0)->figure());
}

} // namespace
} // namespace veldrane
