/*
 * Turns touches, mouse actions and keys into events and offers them to receivers, from the last
 * layer to the first, until one takes them. The first finger down begins a gesture, and the
 * receivers that its `Down` reaches become the audience, which alone hears the rest. Handlers may
 * cancel or begin gestures while they are being told, so each gesture has its own number, and a
 * changed number after a delivery means that the old gesture is over.
 */
#include "platform/input/Input.h"

#include "base/Errors.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane::input {

// The id is drawn once, on connecting, and goes with every offer, so that `tell` can recognise the
// members of an audience.
Connection Input::addReceiver(Layer layer, Receiver receiver) {
    return _layers[static_cast<std::size_t>(layer)].connect(
        [id = ++_lastReceiverId, receiver = std::move(receiver)](Offer& offer) {
            // A handler that throws has acted on the event, so it must not fall through to the layers below.
            if (!offer.taken && !protect([&] { offer.taken = offer.handle(id, receiver); }))
                offer.taken = offer.canBeTaken;
        });
}

void Input::touchDown(PointF location, TouchId id) {
    ZRNotificationCenter::GetInstance().post(platform::notifications::kGlobalTouch);
    // The last lift of this finger never arrived.
    if (findTouch(id))
        cancelCursors();
    const Touch touch{.id = id, .location = location, .previous = location, .start = location};
    _touches.push_back(touch);
    // Cancelling empties the list, so a finger whose last lift was missed begins a new gesture
    // here, even if others were down.
    if (_touches.size() == 1)
        return beginGesture(touch);
    forbidPress();
    continueGesture(CursorPhase::Add, touch);
}

void Input::touchMove(PointF location, TouchId id) {
    Touch* found = findTouch(id);
    if (!found || found->location == location)
        return;
    found->previous = std::exchange(found->location, location);
    // A copy, since handlers may change `_touches` and leave `found` dangling.
    const Touch touch = *found;
    // Measured from where the finger came down, and never unset within a gesture: with a radius of
    // 10, a finger that goes 12 away and comes back to 3 still drags.
    if ((location - touch.start).getLength() > _touchRadius) {
        _gesture.dragging = true;
        forbidPress();
    }
    if (continueGesture(CursorPhase::Move, touch) && _gesture.dragging)
        continueGesture(CursorPhase::Drag, touch);
}

void Input::touchUp(PointF location, TouchId id) {
    // The last stretch counts as a move, so a finger that lifts far from its start drags rather
    // than presses. Handlers of that move may cancel the gesture, so the touch is looked up only
    // afterwards.
    touchMove(location, id);
    const Touch* found = findTouch(id);
    if (!found)
        return;
    const Touch touch = *found;
    std::erase_if(_touches, [=](const Touch& other) { return other.id == id; });
    _longPress.cancel();
    if (!_touches.empty())
        continueGesture(CursorPhase::Remove, touch);
    else if (continueGesture(CursorPhase::Up, touch) && _gesture.mayPress)
        continueGesture(CursorPhase::Press, touch);
}

void Input::hover(PointF location) {
    offerCursor(cursorAt(CursorPhase::Hover, location));
}

void Input::scroll(PointF location, Vector2f steps) {
    Cursor cursor = cursorAt(CursorPhase::Scroll, location);
    cursor.wheelDelta = steps;
    offerCursor(cursor);
}

void Input::magnify(PointF location, double delta) {
    Cursor cursor = cursorAt(CursorPhase::Magnify, location);
    cursor.magnifyDelta = delta;
    offerCursor(cursor);
}

void Input::pressKey(Key key, bool shift) {
    const bool taken = offer(
        {.handle = [&](ReceiverId, const Receiver& receiver) { return receiver.key && receiver.key({key, shift}); }});
    if (!taken && key == Key::Escape)
        ZRNotificationCenter::GetInstance().post(platform::notifications::kOnBackPressed);
    if (!taken && key == Key::Enter)
        ZRNotificationCenter::GetInstance().post(platform::notifications::kOnReturnPressed);
}

void Input::typeText(std::string_view text) {
    offer({.handle = [&](ReceiverId, const Receiver& receiver) { return receiver.text && receiver.text(text); }});
}

void Input::tap(PointF location) {
    touchDown(location);
    touchUp(location);
}

void Input::drag(PointF from, PointF to, int steps) {
    touchDown(from);
    // From 0 to 100 in 4 steps this moves to 25, 50 and 75; `touchUp` makes the last move, to 100.
    for (int step = 1; step < steps; ++step)
        touchMove(from + (to - from) * step / steps);
    touchUp(to);
}

void Input::cancelCursors() {
    // The state is replaced before anyone is told, so a handler of `Cancel` that begins a new
    // gesture does not have it wiped out afterwards.
    const std::vector<Touch> touches = std::exchange(_touches, {});
    const Gesture cancelled = std::exchange(_gesture, {.number = _gesture.number + 1});
    _longPress.cancel();
    if (!touches.empty())
        tell(cancelled.audience, cursorFor(CursorPhase::Cancel, touches.front()));
}

bool Input::offer(Offer event) {
    // Receivers are still called once the event is taken, but skip it themselves.
    for (auto layer = _layers.rbegin(); layer != _layers.rend(); ++layer)
        layer->emit(event);
    return event.taken;
}

void Input::offerCursor(const Cursor& cursor) {
    offer({.handle = [&](ReceiverId, const Receiver& receiver) { return receiver.cursor && receiver.cursor(cursor); }});
}

void Input::beginGesture(const Touch& touch) {
    const std::uint64_t number = _gesture.number + 1;
    _gesture = {.number = number};
    // Started before `Down` is offered, so that a handler that cancels the gesture stops the timer
    // too. Every lift, cancel or further finger also stops it, so one finger is down when it
    // fires.
    _longPress = make<ZRTimer>(_longPressDuration, [this] {
        _gesture.mayPress = false;
        continueGesture(CursorPhase::LongPress, _touches.front());
    });

    const Cursor cursor = cursorFor(CursorPhase::Down, touch);
    offer({.handle = [&](ReceiverId id, const Receiver& receiver) {
        if (!receiver.cursor)
            return false;
        // Recorded before the call, so that a receiver that cancels the gesture from within its
        // own `Down` still hears `Cancel`.
        _gesture.audience.push_back(id);
        // A gesture that ended during the call counts as taken, which keeps its `Down` from the
        // receivers below.
        return receiver.cursor(cursor) || _gesture.number != number;
    }});
}

bool Input::continueGesture(CursorPhase phase, Touch touch) {
    const std::uint64_t number = _gesture.number;
    tell(_gesture.audience, cursorFor(phase, touch));
    return _gesture.number == number;
}

// The audience is a copy, because a handler may replace `_gesture` while the list is being read.
void Input::tell(std::vector<ReceiverId> audience, const Cursor& cursor) {
    // Everyone must hear the end of a gesture, even of one that is cancelled on the way.
    const bool isEnd = cursor.phase == CursorPhase::Up || cursor.phase == CursorPhase::Cancel;
    const std::uint64_t number = _gesture.number;
    const auto deliver = [&](ReceiverId id, const Receiver& receiver) {
        if ((isEnd || _gesture.number == number) && std::find(audience.begin(), audience.end(), id) != audience.end())
            receiver.cursor(cursor);
        return false;
    };
    // Never taken, so that the whole audience hears it, even after one of its handlers throws.
    offer({.handle = deliver, .canBeTaken = false});
}

void Input::forbidPress() {
    _gesture.mayPress = false;
    _longPress.cancel();
}

Cursor Input::cursorFor(CursorPhase phase, const Touch& touch) const {
    Cursor cursor{.phase = phase,
                  .changedLocation = touch.location,
                  .previousLocation = touch.previous,
                  .startLocation = touch.start,
                  .timestamp = systemTime()};
    // Read from `_touches` as it is now, so a finger already erased is left out.
    for (const Touch& down : _touches)
        cursor.locations.push_back(down.location);
    return cursor;
}

Cursor Input::cursorAt(CursorPhase phase, PointF location) const {
    return cursorFor(phase, {.location = location, .previous = location, .start = location});
}

Input::Touch* Input::findTouch(TouchId id) {
    const auto found =
        std::find_if(_touches.begin(), _touches.end(), [=](const Touch& touch) { return touch.id == id; });
    return found == _touches.end() ? nullptr : &*found;
}

} // namespace veldrane::input
