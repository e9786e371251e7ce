/*
 * Drives sprite cross-fades frame by frame and checks the alpha left on each node, then the
 * manager that runs named animators at an interval. Nodes are added first, transitOnce starts a
 * fade to the next node, and onDraw moves it one frame on until isTransiting turns false. Frame
 * counts are exact, so a changed fade step shows up here at once.
 */
#include "game/world/scene/SpriteTransition.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

std::vector<int> alphas(const std::vector<Ref<scenegraph::SpriteNode>>& nodes) {
    std::vector<int> result;
    for (const auto& node : nodes)
        result.push_back(node->getColor().a);
    return result;
}

TEST(SpriteTransitions, ThreeNodesTakeTurnsAndAFadeTakesSixteenFrames) {
    TestClient client;
    SpriteTransition transition("1.2.3");
    const std::vector nodes{make<scenegraph::SpriteNode>(), make<scenegraph::SpriteNode>(),
                            make<scenegraph::SpriteNode>()};
    for (const auto& node : nodes)
        transition.addNode(node);
    EXPECT_EQ(alphas(nodes), (std::vector{255, 0, 0}));
    for (int pass = 0; pass < 3; ++pass) {
        transition.effect().transitOnce();
        int frames = 0;
        while (transition.effect().isTransiting()) {
            transition.onDraw();
            ++frames;
        }
        // Alpha moves 16 a frame, so a full 255 takes 255 / 16, rounded up to 16 frames.
        EXPECT_EQ(frames, 16);
    }
    EXPECT_EQ(alphas(nodes), (std::vector{255, 0, 0}));
    // Positions count from 1: after three passes over three nodes the first is shown again and
    // current() is 1, not 0.
    EXPECT_EQ(transition.effect().current(), 1u);
}

TEST(SpriteTransitions, ATransitionWithoutNodesPassesToNothing) {
    TestClient client;
    SpriteTransition transition("1.2.5");
    EXPECT_EQ(transition.effect().nextIndex(), 1u);
    EXPECT_EQ(transition.effect().nextNode(), nullptr);
    transition.effect().transitOnce();
    transition.onDraw();
    transition.effect().onTransitDone();
    EXPECT_FALSE(transition.effect().isTransiting());
    EXPECT_EQ(transition.effect().currentNode(), nullptr);
}

TEST(SpriteTransitions, AFadeFromAPartAlphaFollowsTheShownNode) {
    TestClient client;
    SpriteTransition transition("1.2.4");
    const std::vector nodes{make<scenegraph::SpriteNode>(), make<scenegraph::SpriteNode>()};
    nodes[0]->setColor({255, 255, 255, 150});
    transition.addNode(nodes[0]);
    transition.addNode(nodes[1]);
    transition.effect().transitOnce();
    transition.onDraw();
    // The shown node drops from 150 to 134, and the next one gets the rest of full alpha, 255 -
    // 134 = 121. From 150 the fade takes 10 frames, the one drawn here included.
    EXPECT_EQ(alphas(nodes), (std::vector{134, 121}));
    int frames = 1;
    while (transition.effect().isTransiting()) {
        transition.onDraw();
        ++frames;
    }
    EXPECT_EQ(frames, 10);

    SpriteTransition single("1.2.5");
    const auto alone = make<scenegraph::SpriteNode>();
    single.addNode(alone);
    single.effect().transitOnce();
    single.onDraw();
    EXPECT_EQ(alphas({alone}), std::vector<int>{255});
}

TEST(SpriteTransitions, APassCallsEachAnimatorOnceAndGoesOnPastOnesRemoved) {
    TestClient client;
    SpriteTransitionManager& manager = SpriteTransitionManager::GetInstance();
    std::vector<std::string> called;
    for (const char* key : {"a", "b", "c"})
        manager.addAnimator(key, [&called, key] { called.push_back(key); });
    // Adding under a key already in use replaces that animator, so "b" still runs once per pass.
    // It removes "c" during the pass, before the turn of "c" comes.
    manager.addAnimator("b", [&] {
        called.push_back("b");
        manager.removeAnimator("c");
    });
    platform::Clock::GetInstance().advance(SpriteTransitionManager::kPassInterval);
    manager.runOnce();
    EXPECT_EQ(called, (std::vector<std::string>{"a", "b"}));
    // No time has passed since the last pass, so this call runs no animator.
    manager.runOnce();
    EXPECT_EQ(called.size(), 2u);
    platform::Clock::GetInstance().advance(SpriteTransitionManager::kPassInterval);
    manager.runOnce();
    EXPECT_EQ(called.size(), 4u);
}

} // namespace
} // namespace veldrane
