/*
 * Drives a StreamTransition through adds, removes and updates and reads the outcome from the sink
 * behind it, then checks the arithmetic and the tint of Blinker. An object reaches the sink on
 * add, changes by one step when an update gets to it, and leaves the sink only after its last step
 * out.
 */
#include "SceneTestFixture.h"
#include "framework/data/streams/Sink.h"
#include "framework/scene/Blinker.h"
#include "framework/scene/StreamTransition.h"
#include "platform/scenegraph/graph/Sprite.h"

namespace veldrane {
namespace {

/// Icons grow to size 2 and shrink to 0, one step at a time.
class StreamTransitionTest : public SceneTestFixture {
protected:
    void build(int groups) {
        const auto process = [](const Value& datum, const Value& existing, bool) {
            const Value icon = existing ? existing : Value{{"key", datum["key"]}, {"size", 0}};
            return StreamTransition::Processed{icon, datum["skip"].truthy()};
        };
        const auto stepTo = [](int goal, int by) {
            // Answers true while steps remain. The comparison is for equality, so the steps must
            // land exactly on the goal. The icon comes by value, yet its size changes in the sink,
            // because copies of a Value share one table.
            return [=](Value icon) {
                icon.set("size", icon["size"].integer() + by);
                return icon["size"] != goal;
            };
        };
        stage = make<StreamTransition>(process, stepTo(2, 1), stepTo(0, -1), [](Value d) { return d["key"]; }, groups);
        stage->connect(sink);
    }

    Value sizeOf(Key key) const { return sink->getStorage()->get(key)["size"]; }

    Ref<StreamTransition> stage;
    Ref<KeySink> sink = make<KeySink>();
};

TEST_F(StreamTransitionTest, AnObjectStaysUntilItIsOutAndCanTurnBack) {
    build(1);
    const Value datum = {{"key", "a"}};
    stage->add(datum);
    EXPECT_EQ(sizeOf("a"), 0);
    for (int update = 0; update < 3; ++update)
        stage->onUpdate();
    EXPECT_EQ(sizeOf("a"), 2);

    stage->remove(datum);
    stage->onUpdate();
    // The icon is still in the sink at size 1, so process reuses it and growth goes on to 2
    // instead of starting from 0.
    stage->add(datum);
    stage->onUpdate();
    EXPECT_EQ(sizeOf("a"), 2);

    stage->remove(datum);
    stage->onUpdate();
    EXPECT_EQ(sizeOf("a"), 1);
    stage->onUpdate();
    EXPECT_TRUE(sink->isEmpty());
}

TEST_F(StreamTransitionTest, StepsOneGroupAtATimeAndSkipsOnRequest) {
    build(2);
    stage->add({{"key", "still"}, {"skip", true}});
    stage->add({{"key", "a"}});
    stage->add({{"key", "b"}});
    stage->onUpdate();
    EXPECT_EQ(sizeOf("a"), 1);
    EXPECT_EQ(sizeOf("b"), 0);
    stage->onUpdate();
    EXPECT_EQ(sizeOf("b"), 1);
    EXPECT_EQ(sizeOf("still"), 0);
}

using BlinkerTest = SceneTestFixture;

TEST_F(BlinkerTest, BouncesBetweenTheEndsAndTintsByTheShare) {
    // Overshoot is reflected at the ends: 0.9 + 0.3 = 1.2 becomes 0.8 and turns downwards. A step
    // of 5 from 0.5 would reflect to -3.5 and is held at 0.
    const std::tuple<double, int, double, double, int> cases[] = {
        {0.2, 1, 0.3, 0.5, 1}, {0.9, 1, 0.3, 0.8, -1}, {0.1, -1, 0.3, 0.2, 1}, {0.5, 1, 5, 0, -1}};
    for (const auto& [value, direction, step, nextValue, nextDirection] : cases) {
        const Blinker::Oscillation next = Blinker::processOscillateBlink(step, value, direction, 1);
        EXPECT_NEAR(next.value, nextValue, 1e-9);
        EXPECT_EQ(next.direction, nextDirection);
    }

    const auto scene = make<SceneBase>("City");
    const std::vector sprites{make<scenegraph::Sprite>()};
    Blinker(*scene).onDraw(*scene->getCamera(), {}, sprites, {255, 128, 0, 9}, 0.5);
    // 255 * 0.5 is cut to 127. The alpha of 9 is ignored and the tint stays opaque.
    EXPECT_EQ(sprites[0]->getTint(), ColorB(127, 64, 0, 255));
}

} // namespace
} // namespace veldrane
