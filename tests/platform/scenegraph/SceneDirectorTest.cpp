/*
 * Drives the scene director through frames and simulated input, then compares the callbacks that
 * ran, or pixels read back from the window, with what is expected. Scenes made by traced() append
 * "name.event" to one trace shared by the fixture, so order across scenes is checked too.
 * takeTrace() hands that list over and empties it, so an expectation covers what happened since
 * the previous take.
 */
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/SceneFixture.h"

namespace veldrane::scenegraph {
namespace {

using Trace = std::vector<std::string>;

constexpr std::string_view kButton = R"(<rml><body style="width: 100px; height: 100px; background-color: #00ff00ff;">
    </body></rml>)";

class Director : public SceneFixture {
protected:
    // A test may replace single callbacks afterwards; a replaced one writes no entry, which is why
    // "city.begin" is missing from the first trace.
    Ref<Scene> traced(const std::string& name) {
        const auto made = make<Scene>(name);
        const auto note = [this, name](const char* event) {
            return [this, entry = name + "." + event](auto&&...) { trace.push_back(entry); };
        };
        SceneCallbacks& callbacks = made->callbacks();
        // onLoad has to answer whether loading worked: the comma records the entry, then yields
        // true.
        callbacks.onLoad = [load = note("load")] { return load(), true; };
        callbacks.onUnload = note("unload");
        callbacks.onBeginScene = note("begin");
        callbacks.onEndScene = note("end");
        callbacks.onUpdate = note("update");
        callbacks.onCursorDown = note("down");
        callbacks.onCursorUp = note("up");
        callbacks.onCursorPress = note("press");
        callbacks.onCursorScroll = note("scroll");
        return made;
    }

    // The callbacks write to trace through this, so the scenes go while trace still exists.
    ~Director() override { director.removeAllScenes(); }

    Trace takeTrace() { return std::exchange(trace, {}); }

    SceneDirector& director = SceneDirector::GetInstance();
    input::Input& input = input::Input::GetInstance();
    Trace trace;
};

TEST_F(Director, RunsTheLifeCycleInOrder) {
    const auto city = traced("city");
    const auto field = traced("field");
    field->addChildScene(traced("child"));
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver(Scene::kBeginSceneNotification, [&](const Notification& note) {
            trace.push_back(note.userInfo["scene_name"].text());
        });
    city->callbacks().onBeginScene = [&] { EXPECT_TRUE(city->isActive() && director.getActiveScene() == city); };
    // Silences field's own notification but not its child's: the trace holds "child" and no
    // "field".
    field->setSuppressNotifications(true);

    director.setActiveScene(city);
    director.setActiveScene(city);
    director.setActiveScene(field);
    client.frame();
    // The new scene loads before the old one ends, parents begin and update before children, and
    // activating city twice leaves one "city.load".
    EXPECT_EQ(takeTrace(), (Trace{"city.load", "city", "field.load", "child.load", "city.end", "field.begin",
                                  "child.begin", "child", "field.update", "child.update"}));

    const auto broken = make<Scene>("broken");
    broken->callbacks().onLoad = [] { return false; };
    EXPECT_FALSE(director.setActiveScene(broken));
    director.removeScene(director.getScene("field"));
    EXPECT_EQ(takeTrace(), (Trace{"child.end", "field.end", "child.unload", "field.unload"}));
    EXPECT_FALSE(director.getActiveScene());
}

TEST_F(Director, ASceneMayRemoveItselfFromItsOwnCallback) {
    Weak<Scene> gone;
    {
        const auto cave = traced("cave");
        gone = cave;
        // A Ref captured here would make the scene own itself through its callback, so self is a
        // raw pointer.
        cave->callbacks().onUpdate = [&, self = cave.get()](double) {
            director.setActiveScene(scene);
            director.removeScene(self);
            // This clears the function that is running, so it comes last and no capture is touched
            // after it.
            self->clearCallbacks();
        };
        director.setActiveScene(cave);
    }
    client.frame();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(scene->isActive());
}

TEST_F(Director, AGestureStaysWithItsClaimantAndEndsWithTheScene) {
    const auto city = traced("city");
    const auto child = traced("child");
    child->callbacks().onClaimCursor = [](const input::Cursor& cursor) { return cursor.changedLocation.x < 50; };
    city->addChildScene(child);
    director.setActiveScene(city);
    takeTrace();

    // The claim is settled where the touch goes down: x = 10 is under 50, so child keeps the
    // gesture although it is released at 200. The tap and the scroll happen at 200 and go to the
    // parent.
    input.drag({10, 10}, {200, 200});
    input.tap({200, 200});
    input.scroll({200, 200}, {0, 1});
    EXPECT_EQ(takeTrace(), (Trace{"child.down", "child.up", "city.down", "city.up", "city.press", "city.scroll"}));

    input.touchDown({200, 200});
    // The touch is still held here. city gets its "up" before child and city end, without a press,
    // and the later touchUp adds nothing to either scene.
    director.setActiveScene(traced("field"));
    input.touchUp({200, 200});
    EXPECT_EQ(takeTrace(), (Trace{"city.down", "field.load", "city.up", "child.end", "city.end", "field.begin"}));
}

TEST_F(Director, DocumentsCoverTheSceneAndTheSplashCoversEveryScene) {
    director.removeAllScenes();
    const Ref<rml::Document> splash = director.getUIContext()->LoadDocumentFromMemory(kButton);
    const Ref<rml::Document> bar = director.getUIContext()->LoadDocumentFromMemory("<rml><body/></rml>");
    bar->SetPersistent(true);
    bar->Hide();
    const auto city = traced("city");
    city->setBackgroundColor(kRed);
    director.setActiveScene(city);
    client.frame();
    // The persistent bar is listed with the scene although hidden. The splash is not listed, yet
    // it hides the red background and takes the tap below.
    EXPECT_EQ(city->getDocuments(), std::vector{bar});
    EXPECT_EQ(colorAt(50, 520), kGreen);
    takeTrace();
    input.tap({50, 50});
    EXPECT_EQ(takeTrace(), Trace{});

    splash->Close();
    client.frame();
    takeTrace();
    input.tap({50, 50});
    EXPECT_EQ(takeTrace(), (Trace{"city.down", "city.up", "city.press"}));
    EXPECT_EQ(colorAt(50, 520), kRed);

    director.removeScene(city);
    EXPECT_EQ(director.getUIContext()->GetDocuments(), std::vector{bar});
}

TEST_F(Director, AButtonMayReplaceTheSceneThatHoldsIt) {
    const Ref<rml::Document> button = scene->loadDocumentFromMemory(kButton);
    const Connection clicked = button->AddEventListener("click", [&](rml::Event&) {
        director.setActiveScene(traced("field"));
        // The exchange gives up the fixture's reference while the click is still being handled, so
        // scene is null from here on. The trace has no "field.down": the tap is not passed on to
        // the new scene.
        director.removeScene(std::exchange(scene, {}));
    });
    client.frame();
    input.tap({50, 50});
    client.frame();
    EXPECT_EQ(takeTrace(), (Trace{"field.load", "field.begin", "field.update"}));
}

TEST_F(Director, ElementsPlayFrameAnimationsAndEffects) {
    writeImage("a.svg", "#f00");
    writeImage("b.svg", "#00f");
    // The frames name .png files while the images were written as .svg, so the colours appear only
    // if the lookup accepts the other extension.
    client.writeContent("flag.xml", "<animation><frame texture='a.png'/><frame texture='b.png'/></animation>");
    client.writeContent("glow.pex", R"({"rate": 30, "startColor": [0, 255, 0], "endColor": [0, 255, 0]})");
    const Ref<rml::Document> page = scene->loadDocumentFromMemory(R"(<rml><body style="width: 100px;">
        <img src="flag.xml" anim-speed="1" anim-loop="false" style="display: block; width: 100px; height: 100px;"/>
        <div id="chest" style="display: block; height: 100px; particle-effect-filename: glow.pex;"/></body></rml>)");
    page->GetElementById("chest")->StartParticleEffect();
    client.advance(0.5);
    EXPECT_EQ(colorAt(50, 568 - 50), kRed);
    EXPECT_EQ(colorAt(50, 568 - 150), kGreen);
    client.advance(2);
    // At one second a frame the two frames take 2 s. After 2.5 s a looping animation would be back
    // at red, so blue shows that it stopped on its last frame.
    EXPECT_EQ(colorAt(50, 568 - 50), kBlue);
}

TEST_F(Director, ImagesShowCompositesAndOtherScenes) {
    client.writeContent("emblem.xml", "<composite><part size='10 10' color='0 0 255'/></composite>");
    const Ref<rml::Document> page = scene->loadDocumentFromMemory(R"(<rml><body style="width: 100px;">
        <img src="emblem.xml" style="display: block; width: 100px; height: 100px;"/>
        <img id="view" rtt-width="64" rtt-height="64" style="display: block; width: 100px; height: 100px;"/>
        </body></rml>)");
    const auto portrait = traced("portrait");
    portrait->getCamera()->setOrthographic({40, 40});
    portrait->addLayer(make<Layer>());
    portrait->getLayer(0)->addChild(square(kRed, {0, 10, 0}));
    director.addScene(portrait);
    page->GetElementById("view")->SetRenderScene("portrait");
    client.frames(2);

    EXPECT_EQ(colorAt(50, 568 - 50), kBlue);
    // The view's 100 pixels show 40 units, 2.5 pixels each, with the origin in the middle. 25
    // pixels below its top is y = 20 - 10 = 10, the middle of the square; 75 pixels below is y =
    // -10, outside it.
    EXPECT_EQ(colorAt(50, 568 - 125), kRed);
    EXPECT_EQ(colorAt(50, 568 - 175), kBlack);
    EXPECT_TRUE(portrait->isActive());
    EXPECT_EQ(director.getActiveScene(), scene);
    // Giving the element an image ends the scene it showed, which was active without being the
    // director's active scene.
    page->GetElementById("view")->SetAttribute("src", "emblem.xml");
    client.frames(2);
    EXPECT_FALSE(portrait->isActive());
}

} // namespace
} // namespace veldrane::scenegraph
