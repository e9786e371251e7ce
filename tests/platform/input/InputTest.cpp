/*
 * Feeds raw touches, keys and scrolls into Input and checks what its receivers hear. Input turns
 * the touches into phases of one gesture and offers each to the layers from the top down, until a
 * receiver answers that it takes it. Time matters as well as distance, so the tests advance the
 * client's clock between touches. Some happenings are also announced through the notification
 * center.
 */
#include "platform/input/Input.h"
#include "base/Errors.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/SoftKeyboard.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::input {
namespace {

using enum CursorPhase;
using Phases = std::vector<CursorPhase>;

class InputTest : public testing::Test {
protected:
    /// Notes the phases that a layer hears; `takes` gives its answer.
    void listen(Layer layer, Phases& heard, std::function<bool(const Cursor&)> takes = {}) {
        // The phase is noted before the answer is given, so a list includes what its layer took.
        // Without `takes` the answer is false and the event goes on to the layer below.
        connections += input.addReceiver(layer, {.cursor = [&heard, takes](const Cursor& cursor) {
                                             heard.push_back(cursor.phase);
                                             return takes && takes(cursor);
                                         }});
    }

    TestClient client;
    Input& input = Input::GetInstance();
    Connections connections;
    Phases scene;
    Phases document;
};

TEST_F(InputTest, AGestureIsAPressADragOrALongPress) {
    listen(Layer::Scenes, scene);
    // Three units are too little for a drag, so the gesture still ends in a press.
    input.drag({10, 10}, {13, 10}, 1);
    EXPECT_EQ(std::exchange(scene, {}), (Phases{Down, Move, Up, Press}));

    input.touchDown({10, 10});
    input.touchMove({30, 10});
    client.advance(1);
    // The finger is back where it began, but a gesture that has become a drag gives no press any
    // more. The second spent away from the start gave no long press either.
    input.touchUp({10, 10});
    EXPECT_EQ(std::exchange(scene, {}), (Phases{Down, Move, Drag, Move, Drag, Up}));

    input.touchDown({10, 10});
    client.advance(2);
    input.touchUp({10, 10});
    // A long press replaces the press, and comes once however long the finger stays.
    EXPECT_EQ(scene, (Phases{Down, LongPress, Up}));
}

TEST_F(InputTest, FurtherFingersJoinTheGesture) {
    std::vector<std::size_t> fingers;
    listen(Layer::Scenes, scene,
           [&](const Cursor& cursor) { return fingers.push_back(cursor.locations.size()), true; });
    input.touchDown({10, 10}, 1);
    input.touchDown({50, 50}, 2);
    // Long enough for a long press with one finger, but a second finger rules that out, and the
    // press at the end too.
    client.advance(1);
    input.touchUp({10, 10}, 1);
    input.touchUp({50, 50}, 2);
    EXPECT_EQ(scene, (Phases{Down, Add, Remove, Up}));
    // The locations are those after the change: a lifted finger is already gone, so the last phase
    // has none.
    EXPECT_EQ(fingers, (std::vector<std::size_t>{1, 2, 1, 0}));
}

TEST_F(InputTest, AGestureBelongsToThoseWhoSawItBegin) {
    listen(Layer::Scenes, scene);
    listen(Layer::Documents, document, [](const Cursor& cursor) { return cursor.changedLocation.x < 100; });
    // The document takes the touch at x = 10 and so owns the gesture, even where it passes x = 100
    // and the document answers false.
    input.drag({10, 10}, {200, 10}, 1);
    input.scroll({10, 10}, {0, 1});
    EXPECT_TRUE(scene.empty());

    // The other way round, the scene heard the start at x = 200. It keeps the gesture to its end,
    // although the finger finishes where the document would take a touch.
    input.drag({200, 10}, {10, 10}, 1);
    EXPECT_EQ(scene, (Phases{Down, Move, Drag, Up}));
}

TEST_F(InputTest, AReceiverMayCancelOrThrow) {
    listen(Layer::Scenes, scene);
    listen(Layer::Documents, document, [this](const Cursor& cursor) {
        if (cursor.phase == Move)
            input.cancelCursors();
        if (cursor.phase == Down && cursor.changedLocation.x == 0)
            throw ScriptError("bad handler");
        return false;
    });
    input.drag({10, 10}, {90, 10});
    client.advance(1);
    EXPECT_EQ(std::exchange(scene, {}), (Phases{Down, Cancel}));
    EXPECT_FALSE(input.isCursorDown());

    client.expectLog("bad handler");
    // A receiver that throws on the first touch keeps the gesture from the layers below, just as
    // if it had taken it.
    input.tap({0, 0});
    EXPECT_TRUE(scene.empty());
}

TEST_F(InputTest, AnEscapeThatNobodyTakesIsTheBackButton) {
    int presses = 0;
    connections += ZRNotificationCenter::GetInstance().addObserver("kOnBackPressed", [&] { ++presses; });
    input.pressKey(Key::Enter);
    input.pressKey(Key::Escape);
    // From here on a receiver takes the keys, so the second Escape is no longer a back press.
    connections += input.addReceiver(Layer::Documents, {.key = [](const KeyPress&) { return true; }});
    input.pressKey(Key::Escape);
    EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, EachFingerThatComesDownIsAGlobalTouchEvenWhenADocumentTakesIt) {
    int touches = 0;
    connections += ZRNotificationCenter::GetInstance().addObserver("global_touch", [&] { ++touches; });
    listen(Layer::Documents, document, [](const Cursor& cursor) { return cursor.phase == Down; });
    input.touchDown({10, 10});
    input.touchMove({40, 10});
    // This finger joins a gesture and isn't a new one, yet it counts as a touch of its own.
    // Moving, lifting, hovering and scrolling don't count.
    input.touchDown({50, 50}, 1);
    input.touchUp({50, 50}, 1);
    input.touchUp({40, 10});
    EXPECT_EQ(touches, 2);
    input.hover({5, 5});
    input.scroll({5, 5}, {0, 1});
    EXPECT_EQ(touches, 2);
}

TEST_F(InputTest, TheSoftKeyboardIsAnnouncedWithoutAHeight) {
    std::vector<std::string> heard;
    for (const std::string_view name : {SoftKeyboard::kActivated, SoftKeyboard::kDeactivated}) {
        connections += ZRNotificationCenter::GetInstance().addObserver(name, [&](const Notification& note) {
            heard.push_back(note.name + " " + note.userInfo["element_id"].text());
        });
    }
    SoftKeyboard& keyboard = SoftKeyboard::GetInstance();
    keyboard.show("name");
    EXPECT_TRUE(keyboard.isActive());
    EXPECT_EQ(keyboard.getHeight(), 0);
    keyboard.hide();
    // Hiding a keyboard that is already hidden announces nothing.
    keyboard.hide();
    EXPECT_EQ(heard, (std::vector<std::string>{"keyboard_activated name", "keyboard_deactivated name"}));
}

} // namespace
} // namespace veldrane::input
