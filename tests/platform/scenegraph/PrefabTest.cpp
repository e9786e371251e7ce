/*
 * Runs prefabs, their driven keys and sequences, animated meshes and faulty assets against JSON
 * and XML written by the tests themselves. The fixture builds one gate instance and adds it to the
 * layer. Tests start something on its component, move the client's clock by frames or seconds,
 * then compare the door's position and the number of completion calls with what the keys predict.
 * Requests and completions are delivered in a later frame, not inside the call that starts them,
 * so a frame must pass before they are checked.
 */
#include "base/Numbers.h"
#include "platform/app/Application.h"
#include "platform/scenegraph/SceneFixture.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"
#include "platform/scenegraph/particles/ParticleContext.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

namespace veldrane::scenegraph {
namespace {

class Prefabs : public SceneFixture {
protected:
    Prefabs() {
        // The door moves from 0 to 100 in 2 s, or 50 a second, and most expected positions below
        // follow from that. The sequence lasts 2 + 1 + 1 = 4 s. The file has to be written before
        // the manager is asked for its prototype.
        client.writeContent("gate.qdpf", R"({
            "root": {"name": "gate", "position": [100, 100], "children": [
                {"name": "door", "size": [20, 20], "color": [255, 0, 0], "children": [
                    {"name": "label", "text": "gate_title", "position": [0, 50]}]}]},
            "drivenKeys": {"open": {"tracks": [
                {"node": "door", "property": "position", "keys": [[0, [0, 0]], [2, [100, 0]]]}]}},
            "sequences": {"visit": [{"play": "open"}, {"wait": 1}, {"moveTo": "target1", "node": "door", "seconds": 1}]},
            "gameData": {"translate": {"label": "door"}}})");
        gate = manager.getPrototype("gate.qdpf")->createInstance();
        component = gate->getPrefabComponent();
        layer->addChild(gate);
    }

    // The position is relative to the gate, which stands at x 100: a door at 100 is seen and hit
    // at 200.
    double doorX() const { return gate->getChildByName("door")->getPosition().x; }

    PrefabManager& manager = PrefabManager::GetInstance();
    Ref<Node> gate;
    Ref<PrefabComponent> component;
    int calls = 0;
    // Passed as the completion callback wherever a test has to tell whether, and how often, an end
    // was reported.
    std::function<void()> count = [this] { ++calls; };
};

TEST_F(Prefabs, RequestsCompleteInTheNextFrameUnlessCancelled) {
    Ref<Node> delivered;
    manager.requestPrefabInstance([&](Ref<Node> node) { delivered = node; }, "gate.qdpf", false);
    // The inner request runs first and its result identifies what to cancel. The other request for
    // the same file must still be delivered.
    manager.cancelPrefabInstanceRequest("gate.qdpf",
                                        manager.requestPrefabInstance([&](auto) { ++calls; }, "gate.qdpf"));
    EXPECT_FALSE(delivered);
    client.frame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(delivered->getChildByName("gate")->getPosition(), Vector3f(100, 100, 0));
    // The label hangs below the door, so a search that does not go deep misses it, while the
    // default search finds it.
    EXPECT_FALSE(gate->findNamedSubNode("label", false));
    EXPECT_EQ(gate->findNamedSubNode("label").as<TextNode>()->getText(), "gate_title");
    EXPECT_EQ(component->getPrototype()->getGameData("translate")["label"].text(), "door");

    ASSERT_TRUE(component->isLoaded());
    // The component is already loaded, but the callback still waits for a frame instead of running
    // inside this call. Three frames show that it runs just once.
    component->setOnLoadedCallback(count);
    EXPECT_EQ(calls, 0);
    client.frames(3);
    EXPECT_EQ(calls, 1);

    Assets::GetInstance().setPlaceholdersEnabled(false);
    // The variable still holds the earlier instance, so finding it empty proves that the callback
    // was run with a null node and not skipped.
    manager.requestPrefabInstance([&](Ref<Node> node) { delivered = node; }, "absent.qdpf");
    client.frame();
    EXPECT_FALSE(delivered);
}

TEST_F(Prefabs, DrivenKeysMoveNodesAndEnd) {
    EXPECT_FALSE(component->playDrivenKey("shut", count));
    // A time past the end is held at the last key, so 100 s gives the same place as 2 s.
    component->setDrivenKey("open", 100);
    EXPECT_TRUE(component->hitTest({200, 100}));
    EXPECT_EQ(colorAt(200, 100), kRed);

    // A range whose start is later than its end plays backwards: from x 50 at 1 s, half a second
    // leads to 0.5 s and x 25, and another half ends it.
    component->playDrivenKeyRange("open", {1, 0}, PlayMode::Once, count);
    client.advance(0.5);
    EXPECT_NEAR(doorX(), 25, 1e-3);
    client.advance(0.5);
    EXPECT_EQ(calls, 1);

    component->setDrivenKeyTimeScale("open", 2);
    component->playDrivenKey("open", PlayMode::Loop);
    // At twice the speed, 1.25 s is 2.5 s of key time. The loop wraps at 2 s, which leaves 0.5 s
    // and x 25.
    client.advance(1.25);
    EXPECT_NEAR(doorX(), 25, 1e-3);

    component->playDrivenKey("open", count);
    // Stopping drops the pending callback, so the count stays at 1 even after the key's full
    // length has passed.
    component->stopAllDrivenKeys();
    client.advance(2);
    EXPECT_EQ(calls, 1);

    // The callback removes the very node whose key is ending. The test gives up its own references
    // first and the lambda holds a bare pointer, so the layer's reference is the last one the test
    // knows of when the node is taken out.
    component->playDrivenKey("open", [node = std::exchange(gate, {}).get()] { node->removeFromParent(); });
    component.reset();
    client.advance(2);
    EXPECT_TRUE(layer->getChildren().empty());
}

TEST_F(Prefabs, ALoopOutOfViewWaitsUntilItIsSeenWhileOneInViewMoves) {
    component->playDrivenKey("open", PlayMode::Loop);
    const auto drawnFrames = [this](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            client.frame();
            // The colour is not used. The probe is there to have the scene drawn, since drawing is
            // what shows whether the gate is in view.
            colorAt(0, 0);
        }
    };
    drawnFrames(10);
    const double inView = doorX();
    EXPECT_GT(inView, 0);

    gate->setPosition({100'000, 0, 0});
    // The loop may still move until a drawing has found the gate out of view, so two frames pass
    // before its resting place is read.
    drawnFrames(2);
    const double hidden = doorX();
    drawnFrames(5);
    EXPECT_EQ(doorX(), hidden);

    // Once it is seen again, the loop goes on from where its time has got to.
    gate->setPosition({0, 0, 0});
    drawnFrames(3);
    EXPECT_NE(doorX(), hidden);
}

// A key or an effect with a rate of its own moves on only at its steps, so that the frames between them have nothing
// of it to draw again, and each step shows it where it would be had it moved every frame.
TEST_F(Prefabs, KeysAndEffectsWithARateOfTheirOwnMoveOnlyAtTheirSteps) {
    client.writeContent("swing.qdpf", R"({"root": {"children": [{"name": "arm", "size": [10, 10]}]},
        "drivenKeys": {"steady": {"tracks": [{"node": "arm", "property": "position", "keys": [[0, [0, 0]], [4, [400, 0]]]}]},
                       "stepped": {"fps": 20, "tracks": [{"node": "arm", "property": "position",
                                   "keys": [[0, [0, 0]], [4, [400, 0]]]}]}}})");
    // A life of 10 s outlasts the second that is measured, so the first particle in the list stays
    // the same one throughout.
    client.writeContent("steady.pex", R"({"rate": 1, "burst": 1, "life": 10, "speed": 30, "angle": 0})");
    client.writeContent("stepped.pex", R"({"fps": 20, "rate": 1, "burst": 1, "life": 10, "speed": 30, "angle": 0})");
    const Ref<ParticleContext> particles = make<ParticleContext>();
    // Gives a function that starts the motion and returns another that reads its place. The two
    // stages let each case begin only when its turn comes. The key is copied because this lambda's
    // parameter is gone by then, and the reader holds the node so that it stays alive.
    const auto swinging = [&](const char* key) {
        return [&, key]() -> std::function<double()> {
            const Ref<Node> swing = manager.getPrototype("swing.qdpf")->createInstance();
            layer->addChild(swing);
            swing->getPrefabComponent()->playDrivenKey(key, PlayMode::Loop);
            return [swing] { return swing->getChildByName("arm")->getPosition().x; };
        };
    };
    const auto drifting = [&](const char* effect) {
        return [&, effect]() -> std::function<double()> {
            const int emitter = particles->createEmitter(effect);
            return [particles, emitter] { return particles->getParticles(emitter).front().x; };
        };
    };
    struct Case {
        const char* what;
        std::function<std::function<double()>()> begin;
        double speed;
        /// Steps a second; every frame without.
        double fps;
    };
    // An update interval of 1/60 s, for example, gives 60 frames.
    const int framesInASecond = toInt(1 / platform::Application::GetInstance().getUpdateInterval());
    for (const Case& test : std::vector<Case>{{"a key", swinging("steady"), 100, 0},
                                              {"a key at 20 a second", swinging("stepped"), 100, 20},
                                              {"an effect", drifting("steady.pex"), 30, 0},
                                              {"an effect at 20 a second", drifting("stepped.pex"), 30, 20}}) {
        SCOPED_TRACE(test.what);
        const std::function<double()> place = test.begin();
        client.frames(2);
        const double start = place();
        const double startTime = Animator::GetInstance().getTime();
        int changes = 0;
        double last = start;
        for (int frame = 0; frame < framesInASecond; ++frame) {
            client.frame();
            changes += place() != last ? 1 : 0;
            last = place();
        }
        // The window can open or close right beside a step, so one change more or fewer is
        // accepted.
        EXPECT_NEAR(changes, test.fps > 0 ? test.fps : framesInASecond, 1);
        // A step shows it where it has got to by then, as if it had moved every frame.
        const double elapsed = Animator::GetInstance().getTime() - startTime;
        // At 20 steps a second a place can be 0.05 s old, which is 5 units for the key and 1.5 for
        // the effect. The start may lag as much as the end, so the distance covered can be too
        // short or too long by that amount.
        const double behind = test.fps > 0 ? 1 / test.fps : 0;
        EXPECT_GE(place() - start, test.speed * (elapsed - behind) - 1e-6);
        EXPECT_LE(place() - start, test.speed * (elapsed + behind) + 1e-6);
    }
}

TEST_F(Prefabs, SequencesRunTheirStepsInTurn) {
    const auto target = make<Node>();
    // The target is in world terms. With the gate at x 100, the door has to reach 300 in its own,
    // so halfway through the move from 100 it is at 200.
    target->setPosition({400, 100, 0});
    ASSERT_TRUE(component->runActionSequence("visit", {{"target1", target}}, count));
    // Two seconds of the key and one of waiting: the door is at the key's end and the move is
    // about to begin.
    client.advance(3);
    EXPECT_NEAR(doorX(), 100, 1e-3);
    client.advance(0.5);
    EXPECT_NEAR(doorX(), 200, 1e-3);
    EXPECT_EQ(calls, 0);
    client.advance(0.5);
    EXPECT_EQ(calls, 1);

    component->runActionSequence("visit", {}, count);
    // A reset ends the sequence without calling back and puts the door back at its start. It comes
    // before any step that would need the target, which is not given this time.
    component->resetSequence();
    client.advance(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doorX(), 0);
}

TEST_F(Prefabs, EverythingOfAMissingPrefabEndsInTheNextFrame) {
    const Ref<Node> absent = manager.getPrototype("absent.qdpf")->createInstance();
    const Ref<PrefabComponent> parts = absent->getPrefabComponent();
    // A placeholder accepts any key or sequence name. What is started from within a completion
    // ends one frame later, not in the same frame, so the chain takes two frames.
    parts->playDrivenKey("fire", [&] { parts->runActionSequence("attack", {}, count); });
    client.frame();
    EXPECT_EQ(calls, 0);
    client.frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(Prefabs, ACameraNodeCarriesTheCameraOfItsScene) {
    // The track names neither node nor property and moves the position of the root. A turn of 90
    // degrees about y swings the forward direction from -z to -x.
    client.writeContent("rig.qdpf", R"({"root": {"fieldOfView": 30, "rotation": [0, 90, 0]}, "drivenKeys":
        {"camera": {"tracks": [{"keys": [[0, [0, 0, 0]], [1, [500, 0, 0]]]}]}}})");
    const Ref<Node> rig = manager.getPrototype("rig.qdpf")->createInstance();
    rig->getPrefabComponent()->setDrivenKey("camera", 1);
    layer->addChild(rig);
    // The camera is never set by the test itself. The node hands over its position and direction
    // during this frame.
    client.frame();
    EXPECT_TRUE(isNear(camera.getPosition(), {500, 0, 0}));
    EXPECT_TRUE(isNear(camera.getForward(), {-1, 0, 0}));
}

TEST_F(Prefabs, MeshesAreShadedPosedAndHit) {
    client.writeContent("crane.qddm", R"({"joints": [{"name": "arm"}],
        "parts": [{"joint": "arm", "box": [0, -5, -5, 50, 5, 5], "color": [0, 200, 0]}]})");
    client.writeContent(
        "lift.qdsk",
        R"({"tracks": [{"node": "arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]}]})");
    const auto crane = make<AnimatedMeshActor>("crane", "crane.qddm");
    crane->setPosition({100, 300, 0});
    layer->addChild(crane);
    const auto light = make<Light>();
    // Half light on a green of 200 gives the 100 expected below.
    light->diffuse = {0.5, 0.5, 0.5};
    scene->addLight(light, 1);
    EXPECT_EQ(colorAt(140, 300), ColorB(0, 100, 0));

    std::vector<std::string> ended;
    const Connection listener = crane->onAnimationFinished.connect([&](const auto& name) { ended.push_back(name); });
    crane->addAnimation("idle", "lift.qdsk");
    crane->addAnimation("lift", "lift.qdsk");
    crane->play("idle");
    // Queued, the lift waits for the looping idle to complete its pass of one second, which is why
    // nothing has ended at 1.2 s. By 1.6 s it is already upright, so at this rate it runs faster
    // than its key times.
    crane->play("lift", {.loop = false, .framesPerSecond = 60, .queued = true});
    client.advance(1.2);
    EXPECT_TRUE(ended.empty());
    client.advance(0.4);
    // Turned by 90 degrees, the arm reaches from y 300 up to 350 and is 10 wide. It now covers y
    // 340 and has left x 140, where it was seen before.
    EXPECT_TRUE(crane->hitTest(camera, {100, 340}));
    EXPECT_FALSE(crane->hitTest(camera, {140, 300}));

    // Nothing was registered under a name here, so the end is reported with the file name. The
    // idle loop is absent from the list because it was replaced and did not end by itself.
    crane->playSkeleton("absent.qdsk", {.loop = false});
    client.frame();
    EXPECT_EQ(ended, (std::vector<std::string>{"lift", "absent.qdsk"}));
}

TEST_F(Prefabs, AMeshLoopOutOfViewRestsAndTakesUpTheTimeItMissedWhenSeen) {
    client.writeContent("crane.qddm", R"({"joints": [{"name": "arm"}],
        "parts": [{"joint": "arm", "box": [0, -5, -5, 50, 5, 5], "color": [0, 200, 0]}]})");
    client.writeContent(
        "lift.qdsk",
        R"({"tracks": [{"node": "arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]}]})");
    struct Crane {
        Ref<AnimatedMeshActor> actor;
        Ref<Node> tip = make<Node>();

        // Measured from the actor, so that cranes standing in different places can be compared. It
        // runs from (50, 0, 0) with the arm level to (0, 50, 0) with it upright.
        Vector3f tipOffset() const { return tip->getWorldMatrix().translation() - actor->getPosition(); }
    };
    const auto build = [&](const Vector3f& at) {
        Crane crane{make<AnimatedMeshActor>("crane", "crane.qddm")};
        crane.actor->setPosition(at);
        crane.tip->setPosition({50, 0, 0});
        // The tip follows the joint, which makes the pose of the arm readable through an ordinary
        // node.
        crane.actor->attachToJoint(crane.tip, "arm");
        crane.actor->addAnimation("lift", "lift.qdsk");
        layer->addChild(crane.actor);
        crane.actor->play("lift", {.framesPerSecond = 20});
        return crane;
    };
    const Crane seen = build({100, 300, 0});
    // Both are built before any frame passes, so their loops start together and any later
    // difference comes from being out of view.
    const Crane away = build({100, 200, 0});
    const auto drawnFrames = [this](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            client.frame();
            colorAt(0, 0);
        }
    };
    drawnFrames(5);
    EXPECT_TRUE(isNear(seen.tipOffset(), away.tipOffset()));

    away.actor->setPosition({100'000, 0, 0});
    // The pose may still change until drawing has found the crane out of view, so it is read only
    // after three frames.
    drawnFrames(3);
    const Vector3f resting = away.tipOffset();
    drawnFrames(7);
    EXPECT_TRUE(isNear(away.tipOffset(), resting));
    EXPECT_FALSE(isNear(seen.tipOffset(), resting));

    away.actor->setPosition({100, 200, 0});
    drawnFrames(2);
    // Equal to the crane that never stopped: the missed time is made up at once and the loop does
    // not go on from the resting pose.
    EXPECT_TRUE(isNear(away.tipOffset(), seen.tipOffset()));
}

TEST_F(Prefabs, AMalformedAssetIsOneErrorWithItsName) {
    const struct {
        std::string file, contents, complaint;
    } cases[] = {
        {"a.qdpf", "[1]", "it does not hold a JSON object"},
        {"b.qdpf", R"({"root": {"position": [1]}})", "'position' must be 2 to 3 numbers"},
        {"c.qdpf", R"({"sequences": {"go": [{"play": "x"}]}})", "'play' must name a driven key"},
        {"d.qdpf", R"({"drivenKeys": {"k": {"tracks": [{"keys": []}]}}})", "'keys' must not be empty"},
        {"e.qdsm", R"({"parts": [{"triangles": [[0, 1, 2]]}]})", "'triangles' names a vertex that is not there"},
        {"f.qdsm", R"({"joints": [{"name": "a", "parent": "a"}]})", "'parent' must name a joint declared before it"},
        {"g.xml", "<composite/>", "its root element must be <map>"},
        {"h.xml", "<map extents='0 0 1 1e30'/>", "'extents' must be a number"},
    };
    for (const auto& [file, contents, complaint] : cases) {
        client.writeContent(file, contents);
        // The expected message has to be announced before the load that logs it, and must match
        // word for word, file name included.
        client.expectLog("Malformed asset '" + file + "': " + complaint);
        // The second attempt must succeed like the first but add no further message, as the count
        // below checks.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The file's ending chooses the loader, and anything that is neither of the two
            // endings goes to the tile map, so a case with a new kind of file needs a branch of
            // its own. Each loader still yields something usable from the faulty file.
            if (file.ends_with(".qdpf"))
                EXPECT_TRUE(manager.getPrototype(file)->isPlaceholder());
            else if (file.ends_with(".qdsm"))
                EXPECT_TRUE(make<MeshActor>("", file)->hasMesh());
            else
                EXPECT_TRUE(make<TileMap>(file)->load());
        }
        EXPECT_EQ(client.countLogged(file), 1);
    }
}

} // namespace
} // namespace veldrane::scenegraph
