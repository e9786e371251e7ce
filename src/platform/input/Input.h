#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "platform/app/ZRTimer.h"
#include "platform/input/Events.h"
#include "platform/input/Layer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace veldrane::input {

/// Each handler answers whether it took the event, which then goes no further. Any may be left empty.
struct Receiver {
    /// Only `Down`, `Hover`, `Scroll` and `Magnify` can be taken. Every receiver that was offered a `Down` gets the
    /// rest of that gesture, and no other does.
    std::function<bool(const Cursor&)> cursor;
    std::function<bool(const KeyPress&)> key;
    std::function<bool(std::string_view text)> text;
};

/// Turns fingers, mouse and keys into events and hands them down the layers. The window feeds it, and so do tests.
/// Events are delivered inside the call that feeds them.
class Input final : public Singleton<Input> {
public:
    using TouchId = std::int64_t;

    /// Within a layer, the receiver added first is asked first.
    [[nodiscard]] Connection addReceiver(Layer layer, Receiver receiver);

    /// The mouse is finger 0. Locations are device coordinates. Each finger that comes down posts "global_touch".
    void touchDown(PointF location, TouchId id = 0);
    void touchMove(PointF location, TouchId id = 0);
    void touchUp(PointF location, TouchId id = 0);
    void hover(PointF location);
    void scroll(PointF location, Vector2f steps);
    void magnify(PointF location, double delta);
    /// An Escape that nobody takes is the Back button: it posts "kOnBackPressed".
    void pressKey(Key key, bool shift = false);
    void typeText(std::string_view text);

    /// Whole gestures that take no time.
    void tap(PointF location);
    void drag(PointF from, PointF to, int steps = 4);

    /// Ends the running gesture with `Cancel`; its fingers are ignored until they come down again.
    void cancelCursors();
    bool isCursorDown() const { return !_touches.empty(); }

    void setTouchRadius(double points) { _touchRadius = points; }
    double getLongPressDuration() const { return _longPressDuration; }
    void setLongPressDuration(double seconds) { _longPressDuration = seconds; }

private:
    using ReceiverId = std::uint64_t;

    struct Touch {
        TouchId id;
        PointF location;
        PointF previous;
        PointF start;
    };

    /// One event on its way down the layers.
    struct Offer {
        std::function<bool(ReceiverId, const Receiver&)> handle;
        bool canBeTaken = true;
        bool taken = false;
    };

    /// What is known of the gesture that runs.
    struct Gesture {
        std::uint64_t number = 0;
        std::vector<ReceiverId> audience;
        bool mayPress = true;
        bool dragging = false;
    };

    bool offer(Offer event);
    void offerCursor(const Cursor& cursor);
    void beginGesture(const Touch& touch);
    /// False when a receiver has cancelled the gesture meanwhile.
    bool continueGesture(CursorPhase phase, Touch touch);
    void tell(std::vector<ReceiverId> audience, const Cursor& cursor);
    void forbidPress();
    Cursor cursorFor(CursorPhase phase, const Touch& touch) const;
    Cursor cursorAt(CursorPhase phase, PointF location) const;
    Touch* findTouch(TouchId id);

    std::array<Signal<Offer&>, kLayerCount> _layers;
    ReceiverId _lastReceiverId = 0;
    std::vector<Touch> _touches;
    Gesture _gesture;
    ScopedTimer _longPress;
    double _touchRadius = 5;
    double _longPressDuration = 0.5;
};

} // namespace veldrane::input
