/*
 * The test drives one HandBob over a sprite node for 20 frames and keeps the extremes of its y
 * position, so that a swing that overshoots a bound or falls short of it fails.
 */
#include "game/scene/HandBob.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

TEST(HandBobTest, TheHandSwingsBetweenItsBoundsAndBack) {
    const auto sprite = make<scenegraph::Sprite>();
    scenegraph::SpriteNode hand(sprite);
    HandBob bob(0.5, 2);
    double lowest = 0;
    double highest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        bob.advance(hand);
        lowest = std::min(lowest, sprite->getPosition().y);
        highest = std::max(highest, sprite->getPosition().y);
    }
    EXPECT_DOUBLE_EQ(highest, 2);
    EXPECT_DOUBLE_EQ(lowest, -2);
    EXPECT_EQ(sprite->getPosition().x, 0);
}

} // namespace
} // namespace veldrane
